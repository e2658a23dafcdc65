/*
 * Checks the X11 platform calls against a live X server, each with a real window on the desktop.
 * Server time must be above zero and never go back, and it is 0 for a component without a native
 * window. For activateWindow and completeStartup, the monitor is pumped inside pumpMessagesUntil
 * until the expected message appears. The test then checks the fields of the latest matching
 * message.
 */
#include "support/MessagePump.h"
#include "support/RootMessageMonitor.h"
#include "view/X11Platform.h"

#include <gtest/gtest.h>

namespace
{
    /** A plain window on the desktop, as the program's main window is. */
    struct DesktopWindow
    {
        // Bounds, a place on the desktop and visibility give the component a mapped native window,
        // which every platform call here needs.
        DesktopWindow()
        {
            component.setBounds (100, 100, 200, 80);
            component.addToDesktop (0);
            component.setVisible (true);
        }

        ~DesktopWindow() { component.removeFromDesktop(); }

        juce::Component component;
    };

    // Keeps the last match rather than the first, so a repeated request is judged by its newest
    // copy; null when no message has the type.
    const RootMessageMonitor::Message* lastOfType (const RootMessageMonitor& monitor, const juce::String& type)
    {
        const RootMessageMonitor::Message* found = nullptr;
        for (const auto& message : monitor.messages())
            if (message.type == type)
                found = &message;
        return found;
    }
} // namespace

TEST (X11Activation, TheServerTimeComesFromTheServerAndMovesOn)
{
    DesktopWindow window;
    const auto first = X11Platform::serverTime (window.component);
    juce::Thread::sleep (30);
    const auto second = X11Platform::serverTime (window.component);

    // (The server brings its clock up to date only now and then: it may not have moved.)
    EXPECT_GT (first, 0u);
    EXPECT_GE (second, first);

    juce::Component notOnDesktop;
    // This component was never added to the desktop, so it has no native window and serverTime
    // answers 0.
    EXPECT_EQ (X11Platform::serverTime (notOnDesktop), 0u);
}

TEST (X11Activation, AnActivationIsAnApplicationsRequestWithTheTimeItWasGiven)
{
    DesktopWindow window;
    RootMessageMonitor monitor;
    constexpr std::uint32_t requestTime = 4242;

    ASSERT_TRUE (X11Platform::activateWindow (window.component, requestTime));
    ASSERT_TRUE (pumpMessagesUntil (
        [&]
        {
            monitor.pump();
            return lastOfType (monitor, "_NET_ACTIVE_WINDOW") != nullptr;
        }));

    const auto& request = *lastOfType (monitor, "_NET_ACTIVE_WINDOW");
    EXPECT_EQ (request.window, X11Platform::nativeWindowId (window.component));
    EXPECT_EQ (request.format, 32);
    EXPECT_EQ (request.longs[0], 1) << "source indication: an application";
    EXPECT_EQ (request.longs[1], (long) requestTime);
}

TEST (X11Activation, TheStartupNotificationIsRemovedByItsQuotedId)
{
    DesktopWindow window;
    RootMessageMonitor monitor;
    // The id holds double quotes, a backslash and non-ASCII characters, so the check below covers
    // escaping and UTF-8 together.
    const auto id = juce::String::fromUTF8 ("launcher/orvelle-7-\"h\\st\"-\xc3\xa9t\xc3\xa9_TIME12345");

    ASSERT_TRUE (X11Platform::completeStartup (window.component, id));
    ASSERT_TRUE (pumpMessagesUntil (
        [&]
        {
            monitor.pump();
            return monitor.lastStartupMessage().isNotEmpty();
        }));

    // Each quote and backslash in the id gains a backslash, and the whole id is wrapped in quotes.
    EXPECT_EQ (
        monitor.lastStartupMessage(),
        juce::String::fromUTF8 ("remove: ID=\"launcher/orvelle-7-\\\"h\\\\st\\\"-\xc3\xa9t\xc3\xa9_TIME12345\""));
    EXPECT_FALSE (X11Platform::completeStartup (window.component, {}));
}

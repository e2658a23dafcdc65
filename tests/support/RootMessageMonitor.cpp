/*
 * Keeps its own X connection with root-window events selected, so client messages that other
 * clients send to the root window land in its queue. pump() drains that queue into a list, keeping
 * only ClientMessage events with their type name, window, format and data. lastStartupMessage()
 * then rebuilds startup-notification text from that list. Without a display, every call does
 * nothing and the list stays empty.
 */
#include "support/RootMessageMonitor.h"

#include <X11/Xlib.h>

#include <cstring>
#include <string>

namespace
{
    ::Display* asDisplay (void* d) { return static_cast<::Display*> (d); }
} // namespace

RootMessageMonitor::RootMessageMonitor()
{
    auto* d = XOpenDisplay (nullptr);
    display = d;

    if (d != nullptr)
    {
        // Client messages sent to the root window with these masks, as window-manager requests are
        // sent, reach every client selecting them. This connection therefore receives them.
        XSelectInput (d, DefaultRootWindow (d), SubstructureNotifyMask | PropertyChangeMask);
        // The round trip makes sure the selection is in force before a test starts sending
        // messages.
        XSync (d, False);
    }
}

RootMessageMonitor::~RootMessageMonitor()
{
    if (display != nullptr)
        XCloseDisplay (asDisplay (display));
}

void RootMessageMonitor::pump()
{
    auto* d = asDisplay (display);

    if (d == nullptr)
        return;

    // Waits until the server has handled everything, so events it has already queued for this
    // connection are read now rather than on a later pump.
    XSync (d, False);

    while (XPending (d) > 0)
    {
        XEvent event {};
        XNextEvent (d, &event);

        if (event.type != ClientMessage)
            continue;

        Message message;
        char* name = XGetAtomName (d, event.xclient.message_type);
        message.type = name != nullptr ? juce::String (name) : juce::String();
        if (name != nullptr)
            XFree (name);

        message.window = (std::uint64_t) event.xclient.window;
        message.format = event.xclient.format;
        // Both views of the 20-byte data are kept whatever the format, so callers choose how to
        // read it.
        for (size_t i = 0; i < message.longs.size(); ++i)
            message.longs[i] = event.xclient.data.l[i];
        std::memcpy (message.bytes.data(), event.xclient.data.b, message.bytes.size());
        received.push_back (message);
    }
}

juce::String RootMessageMonitor::lastStartupMessage() const
{
    juce::String last;
    std::string text;
    bool collecting = false;

    for (const auto& message : received)
    {
        if (message.type == "_NET_STARTUP_INFO_BEGIN")
        {
            // A new BEGIN drops any message still being gathered, even one that never reached its
            // NUL.
            text.clear();
            collecting = true;
        }
        else if (message.type != "_NET_STARTUP_INFO" || ! collecting)
        {
            continue;
        }

        // A message ends at the first NUL in a 20-byte block. A block without one means more
        // continuation blocks follow; for example, 45 characters take a BEGIN, an INFO, and an
        // INFO holding 5 bytes and the NUL.
        const auto* end = static_cast<const char*> (std::memchr (message.bytes.data(), 0, message.bytes.size()));
        text.append (message.bytes.data(),
                     end != nullptr ? (size_t) (end - message.bytes.data()) : message.bytes.size());

        if (end != nullptr)
        {
            last = juce::String::fromUTF8 (text.c_str());
            collecting = false;
        }
    }

    return last;
}

#include "AppTestSupport.h"

#include "support/MessagePump.h"
#include "support/SyntheticKeyboard.h"
#include "view/WindowClickThrough.h"
#include "view/X11Platform.h"

#include <gtest/gtest.h>

namespace
{
    struct DesktopWindow : public juce::Component
    {
        DesktopWindow()
        {
            setBounds (100, 100, 300, 200);
            setOpaque (true);
            addToDesktop (0);
            setVisible (true);
        }

        ~DesktopWindow() override { removeFromDesktop(); }

        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::red); }
    };
} // namespace

TEST (WindowClickThrough, EmptiesAndRestoresTheInputRegion)
{
    DesktopWindow window;
    ASSERT_NE (X11Platform::nativeWindowId (window), 0u);

    EXPECT_EQ (X11Platform::inputRegionRectangleCount (window), 1);
    WindowClickThrough::setIgnoresMouseEvents (window, true);
    EXPECT_EQ (X11Platform::inputRegionRectangleCount (window), 0);
    WindowClickThrough::setIgnoresMouseEvents (window, true); // again: no further effect
    EXPECT_EQ (X11Platform::inputRegionRectangleCount (window), 0);
    WindowClickThrough::setIgnoresMouseEvents (window, false);
    EXPECT_EQ (X11Platform::inputRegionRectangleCount (window), 1);

    juce::Component notOnDesktop; // nothing to do, nothing breaks
    WindowClickThrough::setIgnoresMouseEvents (notOnDesktop, true);
    EXPECT_EQ (X11Platform::inputRegionRectangleCount (notOnDesktop), -1);
}

// A per-pixel skin: the X server itself sends clicks on the window's non-interactive pixels
// to the windows beneath, and only those, on every native window JUCE makes for it, without
// anything watching the pointer.
TEST (WindowClickThrough, PerPixelSkinCutsTheInputRegionToItsInteractivePartsOnEveryNewWindow)
{
    auto recipe = TestSkinRecipe {};
    recipe.perPixel = true;
    recipe.interactive = [] (juce::Point<float> p) { return p.x < 580.0f; }; // left half of the design
    recipe.controls = { { SkinControlAction::quit, { 1000, 20, 100, 40 }, false, false } };
    auto opaque = TestSkinRecipe {};
    opaque.id = SkinId::kal;
    MainComponent host (SkinId::punkDog, StubCapture::running(), makeTestSkinFactory ({ recipe, opaque }));
    host.setTopLeftPosition (0, 0);
    host.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    host.setVisible (true);

    const auto takesClicksAt = [&host] (juce::Point<int> point)
    {
        for (const auto& rectangle : X11Platform::inputRegion (host))
            if (rectangle.contains (point))
                return true;

        return false;
    };
    const struct
    {
        juce::Point<int> point;
        bool takesClicks;
        const char* where;
    } points[] = {
        { { 100, 100 }, true, "on the skin's left half" },
        { { 289, 100 }, true, "design x 578" },
        { { 291, 100 }, false, "design x 582: transparent" },
        { { 400, 200 }, false, "transparent" },
        { { 520, 20 }, true, "on the control" },
        { { 572, 232 }, true, "on the resize grip" },
    };
    const auto regionIsCut = [&]
    {
        for (const auto& p : points)
            if (takesClicksAt (p.point) != p.takesClicks)
                return false;

        return true;
    };

    ASSERT_TRUE (pumpMessagesUntil (regionIsCut));
    EXPECT_TRUE (host.passesClicksThroughTransparentParts());
    for (const auto& p : points)
        EXPECT_EQ (takesClicksAt (p.point), p.takesClicks) << p.where;

    // JUCE replaces the native window: the new one is cut again.
    const auto firstWindow = X11Platform::nativeWindowId (host);
    host.setAlwaysOnTop (true);
    ASSERT_NE (X11Platform::nativeWindowId (host), firstWindow);
    EXPECT_TRUE (pumpMessagesUntil (regionIsCut));

    // A skin without per-pixel hit testing takes clicks on the whole window.
    host.setSkin (SkinId::kal);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return X11Platform::inputRegionRectangleCount (host) == 1; }));
    EXPECT_TRUE (takesClicksAt ({ 400, 50 }));
    EXPECT_FALSE (host.passesClicksThroughTransparentParts());
    host.removeFromDesktop();
}

// JUCE reads its display connection only when the socket is readable. A query made while JUCE
// handles an X event (a key or mouse handler, where the window makes all of its queries) may
// read the next events into Xlib's queue; JUCE's handler empties that queue before it
// returns, so they are handled at once although the server sends nothing more.
TEST (X11Platform, EventsReadByAQueryInAnEventHandlerAreHandled)
{
    constexpr int arrivalMs = 300;

    SyntheticKeyboard keyboard;
    ASSERT_TRUE (keyboard.isOpen());

    struct KeyWindow : public DesktopWindow
    {
        bool keyPressed (const juce::KeyPress& key) override
        {
            pressed.add (key);
            if (pressed.size() == 1 && onFirstKey != nullptr)
                onFirstKey();
            return true;
        }
        juce::Array<juce::KeyPress> pressed;
        std::function<void()> onFirstKey;
    } window;
    pumpMessagesFor (500); // mapped, painted, quiet

    const auto windowId = X11Platform::nativeWindowId (window);
    window.onFirstKey = [&]
    {
        keyboard.send (windowId, SyntheticKeyboard::escapeKey, true, false);
        juce::Thread::sleep (arrivalMs);
        ASSERT_TRUE (X11Platform::windowPositionOnScreen (window).has_value());
    };

    keyboard.send (windowId, SyntheticKeyboard::escapeKey, true, false);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return window.pressed.size() == 2; }, 1500));
}

// The main window's tick asks the X server nothing: a key that reached the program's socket
// just before a tick is handled at once. (A round trip in the tick would read it into Xlib's
// queue, where JUCE does not look until the server sends something else.) The ticking window
// stays off the screen: its own painting would make the server send something and hide the
// fault.
TEST (X11Platform, TheMainWindowsTickLeavesKeysWhereJuceSeesThem)
{
    constexpr int arrivalMs = 300;
    constexpr int handledWithinMs = 1500;

    SyntheticKeyboard keyboard;
    ASSERT_TRUE (keyboard.isOpen());

    auto recipe = TestSkinRecipe {};
    recipe.perPixel = true;
    MainComponent host (SkinId::punkDog, StubCapture::running(), makeTestSkinFactory ({ recipe }));

    struct KeyWindow : public DesktopWindow
    {
        bool keyPressed (const juce::KeyPress& key) override
        {
            pressed.add (key);
            return true;
        }
        juce::Array<juce::KeyPress> pressed;
    } window;
    pumpMessagesFor (500); // mapped, painted, quiet

    keyboard.send (X11Platform::nativeWindowId (window), SyntheticKeyboard::escapeKey, true, false);
    juce::Thread::sleep (arrivalMs);
    for (int tick = 0; tick < MainComponent::viewTicksEvery; ++tick)
        host.timerCallback();

    EXPECT_TRUE (pumpMessagesUntil ([&] { return window.pressed.size() == 1; }, handledWithinMs));
}

// JUCE's own timers make round trips on its connection (whether a window is showing, where
// the pointer is). One that runs just after a key reached the program's socket reads the key
// into Xlib's queue; on a still screen nothing else arrives, and without the main window's
// tick handing it on, the key would wait there indefinitely (seen as a right-click answered
// half a minute late).
TEST (X11Platform, AKeyThatJucesOwnRoundTripLeftInTheQueueIsHandledOnTheNextTick)
{
    constexpr int arrivalMs = 300;
    constexpr int handledWithinMs = 1500;

    SyntheticKeyboard keyboard;
    ASSERT_TRUE (keyboard.isOpen());

    struct KeyWindow : public DesktopWindow
    {
        bool keyPressed (const juce::KeyPress& key) override
        {
            pressed.add (key);
            return true;
        }
        juce::Array<juce::KeyPress> pressed;
    } window;
    pumpMessagesFor (500); // mapped, painted, quiet

    keyboard.send (X11Platform::nativeWindowId (window), SyntheticKeyboard::escapeKey, true, false);
    juce::Thread::sleep (arrivalMs);
    ASSERT_TRUE (window.isShowing()); // JUCE asks the server: the key is read into the queue
    EXPECT_TRUE (window.pressed.isEmpty());

    auto recipe = TestSkinRecipe {};
    MainComponent host (SkinId::punkDog, StubCapture::running(), makeTestSkinFactory ({ recipe }));
    EXPECT_TRUE (pumpMessagesUntil ([&] { return window.pressed.size() == 1; }, handledWithinMs));
}

TEST (X11Platform, OpaqueRunsFollowTheAlphaThreshold)
{
    juce::Image image (juce::Image::ARGB, 6, 2, true);
    const juce::uint8 alphas[2][6] = { { 0, 128, 255, 127, 200, 0 }, { 255, 255, 255, 255, 255, 255 } };

    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 6; ++x)
            image.setPixelAt (x, y, juce::Colours::white.withAlpha (alphas[y][x]));

    const auto runs = X11Platform::opaqueRuns (image);
    const std::vector<juce::Rectangle<int>> expected { { 1, 0, 2, 1 }, { 4, 0, 1, 1 }, { 0, 1, 6, 1 } };
    EXPECT_EQ (runs, expected);
    EXPECT_TRUE (X11Platform::opaqueRuns (juce::Image()).empty());
}

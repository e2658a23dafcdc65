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

TEST (WindowClickThrough, PerPixelSkinLetsTheWindowIgnoreTheMouseAndReappliesOnANewWindow)
{
    auto recipe = TestSkinRecipe {};
    recipe.perPixel = true;
    recipe.interactive = [] (juce::Point<float>) { return false; }; // all transparent but the grip
    MainComponent host (SkinId::punkDog, StubCapture::running(), makeTestSkinFactory ({ recipe }));
    host.setTopLeftPosition (0, 0);
    host.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    host.setVisible (true);

    juce::Desktop::setMousePosition ({ 100, 100 }); // over a transparent part of the window
    ASSERT_TRUE (pumpMessagesUntil ([&] { return X11Platform::inputRegionRectangleCount (host) == 0; }));
    EXPECT_TRUE (host.isIgnoringMouseEvents());

    // JUCE replaces the native window: the new one is made click-through again.
    const auto firstWindow = X11Platform::nativeWindowId (host);
    host.setAlwaysOnTop (true);
    ASSERT_NE (X11Platform::nativeWindowId (host), firstWindow);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return X11Platform::inputRegionRectangleCount (host) == 0; }));

    juce::Desktop::setMousePosition ({ 572, 232 }); // over the resize grip: interactive
    EXPECT_TRUE (pumpMessagesUntil ([&] { return X11Platform::inputRegionRectangleCount (host) == 1; }));
    EXPECT_FALSE (host.isIgnoringMouseEvents());
    host.removeFromDesktop();
}

// A key that reached the program's socket and was read into the connection's queue by a
// query made outside JUCE's event handling (as the window's tick makes them) is handled,
// although the server sends nothing more that would wake the message loop.
TEST (X11Platform, EventsReadByAQueryAreHandedOverToJuce)
{
    constexpr int arrivalMs = 300;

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

    SyntheticKeyboard keyboard;
    ASSERT_TRUE (keyboard.isOpen());
    keyboard.send (X11Platform::nativeWindowId (window), SyntheticKeyboard::escapeKey, true, false);
    juce::Thread::sleep (arrivalMs);
    ASSERT_TRUE (X11Platform::windowPositionOnScreen (window).has_value());

    X11Platform::handOverQueuedEvents();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return window.pressed.size() == 1; }, 1500));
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

// Google Test first: the X headers define macros (None, Bool, ...) that clash with it.
#include <gtest/gtest.h>

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <X11/extensions/shape.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "support/XvfbServer.h"
#include "view/SkinWindowShape.h"
#include "view/X11Platform.h"

// A skin with a transparent background on a real X server: without a compositor the
// window is cut to its painted pixels, follows size changes, and gets its rectangle
// back for an opaque skin or once a compositor runs.

namespace
{
    /** A window that paints an opaque disc on transparency, like a skin around its art. */
    struct DiscWindow : public juce::Component
    {
        DiscWindow()
        {
            setOpaque (false);
            setBounds (50, 50, 200, 100);
            addToDesktop (0);
            setVisible (true);
        }

        ~DiscWindow() override { removeFromDesktop(); }

        void paint (juce::Graphics& g) override
        {
            g.setColour (juce::Colours::hotpink);
            g.fillEllipse (getLocalBounds().toFloat().reduced (10.0f));
        }
    };

    /** The window's bounding region as X reports it. */
    std::vector<juce::Rectangle<int>> boundingRectangles (juce::Component& component)
    {
        auto* display = juce::XWindowSystem::getInstance()->getDisplay();
        const auto window = (::Window) X11Platform::nativeWindowId (component);
        std::vector<juce::Rectangle<int>> result;
        if (display == nullptr || window == 0)
            return result;

        juce::XWindowSystemUtilities::ScopedXLock lock;
        XSync (display, False);
        int count = 0, ordering = 0;
        if (auto* rectangles = XShapeGetRectangles (display, window, ShapeBounding, &count, &ordering))
        {
            for (int i = 0; i < count; ++i)
                result.emplace_back (rectangles[i].x, rectangles[i].y, rectangles[i].width, rectangles[i].height);
            XFree (rectangles);
        }
        return result;
    }

    bool regionContains (const std::vector<juce::Rectangle<int>>& region, juce::Point<int> p)
    {
        for (auto& r : region)
            if (r.contains (p))
                return true;
        return false;
    }

    /** One private X server for the tests here: JUCE keeps its first display connection
        for the life of the process. Stopped at exit. */
    bool startXServer()
    {
        static XvfbServer server;
        return server.isRunning();
    }

    /** This test program sets JUCE up before its X server exists, so JUCE's X error
        handler is not in place; without one any X error (a window property whose atom a
        bare server lacks) would end the process. */
    void ignoreXErrors()
    {
        XSetErrorHandler ([] (::Display*, XErrorEvent*) { return 0; });
    }

    void settle()
    {
        for (int i = 0; i < 10; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }
}

TEST (SkinWindowShape, CutsTheWindowToThePaintedPixelsWithoutACompositor)
{
    ASSERT_TRUE (startXServer());
    ignoreXErrors();

    DiscWindow window;
    settle();
    ASSERT_NE (X11Platform::nativeWindowId (window), 0u);
    ASSERT_FALSE (X11Platform::isCompositorRunning());

    SkinWindowShape shape;
    shape.update (window, true);
    EXPECT_TRUE (shape.isShaped());
    auto region = boundingRectangles (window);
    EXPECT_GT (region.size(), 10u) << "one run per row of the disc";
    EXPECT_TRUE (regionContains (region, { 100, 50 })) << "disc centre";
    EXPECT_FALSE (regionContains (region, { 2, 2 })) << "transparent corner";

    // Twice the width: the shape follows on the next update.
    window.setSize (400, 100);
    settle();
    shape.update (window, true);
    region = boundingRectangles (window);
    EXPECT_TRUE (regionContains (region, { 300, 50 }));
    EXPECT_FALSE (regionContains (region, { 2, 2 }));

    // A handle drawn with thin lines stays grabbable: its area is kept inside the shape.
    shape.update (window, true, { 370, 80, 20, 20 });
    region = boundingRectangles (window);
    EXPECT_TRUE (regionContains (region, { 372, 82 }));
    EXPECT_TRUE (regionContains (region, { 389, 99 }));
    EXPECT_FALSE (regionContains (region, { 2, 2 }));

    // An opaque skin gets the whole rectangle back.
    shape.update (window, false);
    EXPECT_FALSE (shape.isShaped());
    region = boundingRectangles (window);
    ASSERT_EQ (region.size(), 1u);
    EXPECT_EQ (region[0], window.getLocalBounds());
}

TEST (SkinWindowShape, DropsTheCutOnceACompositorRuns)
{
    ASSERT_TRUE (startXServer());
    ignoreXErrors();

    DiscWindow window;
    settle();
    SkinWindowShape shape;
    shape.update (window, true);
    ASSERT_TRUE (shape.isShaped());

    juce::ChildProcess compositor;
    ASSERT_TRUE (compositor.start ("xcompmgr", 0)) << "xcompmgr is needed";
    bool dropped = false;
    for (int i = 0; i < 40 * SkinWindowShape::compositorPollInterval && ! dropped; ++i)
    {
        shape.update (window, true);
        dropped = ! shape.isShaped();
        if (! dropped && i % SkinWindowShape::compositorPollInterval == 0)
            juce::Thread::sleep (100);
    }
    compositor.kill();
    EXPECT_TRUE (dropped);
    EXPECT_EQ (boundingRectangles (window).size(), 1u);
}

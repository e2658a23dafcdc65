// Window arithmetic of the waveform view: visible span, pan range, zoom about a point,
// zoom cycling, expiry, hover time, display scale and the mouse wheel.

#include "support/ViewTestSupport.h"
#include "view/ReplayWaveformComponent.h"

#include <gtest/gtest.h>

namespace
{
    constexpr int64_t capacity = 2880000;
    constexpr int plotWidthPixels = 1000;

    struct ViewFixture
    {
        // The engine is declared before the view so that it exists when the view takes a reference
        // to it; members are built in declaration order.
        std::unique_ptr<AudioCaptureEngine> engine = viewtest::makeEngine();
        ReplayWaveformComponent view { *engine };

        explicit ViewFixture (int64_t framesCaptured, bool features = true)
        {
            view.setSize (plotWidthPixels, 100);
            view.featureControlsEnabled = features;
            // Every sample is a constant 0.25, so the fixture controls only how many frames have
            // been captured.
            viewtest::feedConstant (*engine, framesCaptured, 0.25f);
        }

        void wheel (int x, float dx, float dy, juce::ModifierKeys mods = {}, bool reversed = false,
                    bool inertial = false)
        {
            // The arguments fill JUCE's deltaX, deltaY, isReversed, isSmooth and isInertial, with
            // isSmooth always false.
            juce::MouseWheelDetails details { dx, dy, reversed, false, inertial };
            view.mouseWheelMove (viewtest::mouseEventAt (view, x, 50, mods), details);
        }
    };
}

TEST (WaveformWindow, VisibleFramesAndMaximumPanFollowZoomAndHistory)
{
    struct Case
    {
        int64_t total;
        int zoom;
        int visible;
        int64_t maximumPan;
    };
    // The maximum pan is max(0, min(total, capacity) - visible). For example, with capacity +
    // 500000 frames at 6x, only 2880000 frames are stored, which gives 2880000 - 480000 = 2400000.
    // With 1000000 frames at 3x, it is 1000000 - 960000 = 40000.
    const Case cases[] = {
        { capacity, 1, 2880000, 0 },
        { capacity, 3, 960000, 1920000 },
        { capacity, 6, 480000, 2400000 },
        { capacity + 500000, 6, 480000, 2400000 }, // never past the oldest stored frame
        { 1000000, 3, 960000, 40000 },             // never past frame 0
        { 100000, 6, 480000, 0 },
    };

    for (const auto& c : cases)
    {
        ViewFixture f (c.total);
        f.view.setZoomFactorAt (c.zoom, 0);
        EXPECT_EQ (f.view.visibleFrames(), c.visible) << c.total << " x" << c.zoom;
        EXPECT_EQ (f.view.maximumPanFrames(), c.maximumPan) << c.total << " x" << c.zoom;
    }
}

TEST (WaveformWindow, FramesAndPixelsMapBothWays)
{
    // At 1x, 1000 columns share 2880000 frames, so each column is 2880 frames. Column 500 is frame
    // 1440000, and frame capacity + 2880 maps to column 1001.
    ViewFixture f (capacity);
    EXPECT_EQ (f.view.currentWindowStart(), 0);
    EXPECT_EQ (f.view.currentWindowEnd(), capacity);
    EXPECT_EQ (f.view.xToFrame (0), 0);
    EXPECT_EQ (f.view.xToFrame (plotWidthPixels), capacity);      // the right column is the window end
    EXPECT_EQ (f.view.xToFrame (plotWidthPixels + 50), capacity); // clamped
    EXPECT_EQ (f.view.xToFrame (500), 1440000);
    EXPECT_EQ (f.view.frameToX (1440000), 500);
    EXPECT_EQ (f.view.frameToX (capacity + 2880), plotWidthPixels + 1); // not clamped

    // With only 48000 frames, the 2880000-frame window reaches back before frame 0, but xToFrame
    // clamps at 0.
    ViewFixture young (48000); // less than one window: the start is negative
    EXPECT_EQ (young.view.currentWindowStart(), 48000 - capacity);
    EXPECT_EQ (young.view.xToFrame (0), 0);
}

TEST (WaveformWindow, ZoomAboutAPointKeepsTheFrameUnderThePointer)
{
    struct Case
    {
        int64_t total;
        int fromZoom;
        int64_t fromPan;
        int factor;
        int x;
        int64_t expectedPan;
        bool frameKept;
    };
    // Take the second row as a worked case. At 1x, column 500 shows frame 1440000. At 3x the
    // window is 960000 frames, so keeping that frame at the middle needs a start of 960000 and an
    // end of 1920000, which is a pan of 2880000 - 1920000 = 960000. In the last two rows the pan
    // limits win, so the frame moves.
    const Case cases[] = {
        { capacity, 1, 0, 3, plotWidthPixels, 0, true },          // right edge: stays live
        { capacity, 1, 0, 3, plotWidthPixels / 2, 960000, true }, // thirty seconds back stays under the pointer
        { capacity, 3, 960000, 6, 250, 1320000, true },
        { capacity, 6, 1320000, 3, 250, 960000, true },
        { capacity, 3, 0, 1, 500, 0, false },             // zooming out near the live edge shifts
        { capacity, 6, 2400000, 3, 100, 1920000, false }, // ... and near the oldest frame
    };

    for (const auto& c : cases)
    {
        ViewFixture f (c.total);
        f.view.setZoomFactorAt (c.fromZoom, plotWidthPixels);
        // A horizontal wheel pans 0.18 of the visible frames per unit, and a negative delta pans
        // into the past. Dividing the wanted pan by that amount reaches fromPan in a single event.
        f.wheel (500, -(float) c.fromPan / (0.18f * (float) f.view.visibleFrames()), 0.0f); // pan by wheel
        ASSERT_NEAR ((double) f.view.getPanFrames(), (double) c.fromPan, 2.0);
        const auto before = f.view.xToFrame (c.x);

        f.view.setZoomFactorAt (c.factor, c.x);

        EXPECT_EQ (f.view.getZoomFactor(), c.factor);
        EXPECT_NEAR ((double) f.view.getPanFrames(), (double) c.expectedPan, 2.0)
            << "x" << c.fromZoom << "->" << c.factor;
        if (c.frameKept)
        {
            // The tolerance is one column's worth of frames plus 2.
            EXPECT_NEAR ((double) f.view.xToFrame (c.x), (double) before,
                         f.view.visibleFrames() / (double) plotWidthPixels + 2);
        }
    }
}

TEST (WaveformWindow, CyclingZoomStaysLiveOrKeepsTheCentreFrame)
{
    ViewFixture live (capacity);
    // The zoom cycles 1, 3, 6 and back to 1. At the live edge the pan stays 0 at each step.
    EXPECT_EQ (live.view.cycleHorizontalZoom(), 3);
    EXPECT_EQ (live.view.getPanFrames(), 0);
    EXPECT_EQ (live.view.cycleHorizontalZoom(), 6);
    EXPECT_EQ (live.view.getPanFrames(), 0);
    EXPECT_EQ (live.view.cycleHorizontalZoom(), 1);

    ViewFixture panned (capacity);
    // Zooming 3x about the middle column keeps frame 1440000 there, which needs a pan of 960000.
    panned.view.setZoomFactorAt (3, plotWidthPixels / 2); // pan 960000
    const auto centre = panned.view.xToFrame (plotWidthPixels / 2);
    EXPECT_EQ (panned.view.cycleHorizontalZoom(), 6);
    EXPECT_NEAR ((double) panned.view.xToFrame (plotWidthPixels / 2), (double) centre, 500.0);
    EXPECT_GT (panned.view.getPanFrames(), 0);

    ViewFixture locked (capacity, false);
    // With feature controls off the zoom stays at 1.
    EXPECT_EQ (locked.view.cycleHorizontalZoom(), 1);
}

TEST (WaveformWindow, MaximumPanStartsAtTheOldestFrameAndTheTickClampsPan)
{
    // 123456 frames beyond the capacity have been overwritten, so the oldest stored frame is
    // 123456.
    ViewFixture f (capacity + 123456);
    f.view.setZoomFactorAt (6, 0);
    f.wheel (500, -100.0f, 0.0f); // far into the past: clamped to the maximum
    // At 6x the visible span is 480000 frames, so the deepest pan is 2880000 - 480000 = 2400000.
    // The window then starts at 3003456 - 2400000 - 480000 = 123456.
    EXPECT_EQ (f.view.getPanFrames(), capacity - 480000);
    EXPECT_EQ (f.view.currentWindowStart(), 123456);

    // At 1x the maximum pan is 0, so after the refresh the earlier pan must come back to the live
    // edge.
    f.view.setZoomFactorAt (1, 0);
    f.view.refreshFromCapture();
    EXPECT_EQ (f.view.getPanFrames(), 0);
    EXPECT_TRUE (f.view.buildRenderState().atLiveEdge);
}

TEST (WaveformWindow, SelectionExpiresWhenItsEndReachesTheOldestFrame)
{
    for (const int64_t endOffset : { 0, 1 })
    {
        ViewFixture f (capacity);
        int changes = 0;
        f.view.onSelectionChanged = [&changes] { ++changes; };
        f.view.selection.setRange (0, 1000);
        // The buffer is already full, so the oldest frame moves forward by every new frame. It
        // lands exactly on the selection end when endOffset is 0, which expires the selection and
        // fires onSelectionChanged once. It lands one frame short when endOffset is 1, which keeps
        // the selection and fires nothing.
        viewtest::feedConstant (*f.engine, 1000 - endOffset, 0.1f); // oldest = 1000 - endOffset

        f.view.refreshFromCapture();

        EXPECT_EQ (f.view.hasSelection(), endOffset == 1) << endOffset;
        EXPECT_EQ (changes, endOffset == 1 ? 0 : 1);
    }
}

TEST (WaveformWindow, HoverSecondsCountFromTheWindowStart)
{
    ViewFixture f (capacity);
    struct Case
    {
        int x;
        double seconds;
    };
    // At 1x each column is 0.06 s, so column 250 is 15 s and column 1000 is 60 s. Column -1 is
    // clamped to 0 s.
    for (const auto& c : { Case { 250, 15.0 }, Case { 0, 0.0 }, Case { plotWidthPixels, 60.0 }, Case { -1, 0.0 } })
    {
        f.view.mouseMove (viewtest::mouseEventAt (f.view, c.x, 50, {}));
        EXPECT_DOUBLE_EQ (f.view.buildRenderState().hoverSeconds, c.seconds) << c.x;
    }

    // Leaving the view clears the hover to -1, and its seconds to 0, wherever the exit point lies.
    f.view.mouseExit (viewtest::mouseEventAt (f.view, 2000, 50, {}));
    EXPECT_EQ (f.view.buildRenderState().hoverX, -1);
    EXPECT_EQ (f.view.buildRenderState().hoverSeconds, 0.0);
}

TEST (WaveformWindow, DisplayScaleStepsAndWheel)
{
    ViewFixture f (capacity);
    // Cycling steps through the powers of two and wraps from 16 back to 1.
    for (const int expected : { 2, 4, 8, 16, 1 })
        EXPECT_EQ (f.view.cycleWaveformDisplayScale(), expected);

    struct WheelCase
    {
        float deltaY;
        bool reversed;
        bool inertial;
        int expected;
    };
    // Each wheel unit moves the scale by 3 between 1 and 16. The scale is held as a fraction, and
    // the returned whole value rounds it down.
    const WheelCase wheelCases[] = {
        { 1.5f, false, false, 5 },   // 1 + 4.5 = 5.5
        { 1.0f, false, true, 5 },    // inertial: ignored
        { 1.0f, true, false, 2 },    // reversed: 5.5 - 3
        { -5.0f, false, false, 1 },  // floor
        { 10.0f, false, false, 16 }, // ceiling
    };
    for (const auto& c : wheelCases)
        EXPECT_EQ (f.view.adjustWaveformDisplayScaleFromWheel ({ 0.0f, c.deltaY, c.reversed, false, c.inertial }),
                   c.expected);

    f.view.adjustWaveformDisplayScaleFromWheel ({ 0.0f, -10.0f, false, false, false });
    f.view.adjustWaveformDisplayScaleFromWheel ({ 0.0f, 1.5f, false, false, false }); // 5.5
    // From 5.5, cycling goes to the next power of two above, which is 8.
    EXPECT_EQ (f.view.cycleWaveformDisplayScale(), 8);                                // fractional goes up

    // A vertical wheel over the plot changes the gain the same way.
    f.wheel (500, 0.0f, 1.0f);
    // This is 8 + 3. The plain vertical wheel adds the same 3 per unit as the direct call.
    EXPECT_EQ (f.view.getWaveformScale(), 11.0f);

    ViewFixture locked (capacity, false);
    // With feature controls locked, cycling, direct wheel adjustment and the plotted wheel all
    // leave the scale at 1.
    EXPECT_EQ (locked.view.cycleWaveformDisplayScale(), 1);
    EXPECT_EQ (locked.view.adjustWaveformDisplayScaleFromWheel ({ 0.0f, 2.0f, false, false, false }), 1);
    locked.wheel (500, 0.0f, 2.0f);
    EXPECT_EQ (locked.view.getWaveformScale(), 1.0f);
}

TEST (WaveformWindow, CommandWheelZoomsInQuarterSteps)
{
    ViewFixture f (capacity);
    const auto command = juce::ModifierKeys (juce::ModifierKeys::commandModifier);

    // A command-wheel zoom step needs 0.25 of accumulated delta in one direction. After these two
    // events the total is 0.1875, which is still short of a step.
    f.wheel (500, 0.0f, 0.125f, command);
    f.wheel (500, 0.0f, 0.0625f, command);
    EXPECT_EQ (f.view.getZoomFactor(), 1);
    f.wheel (500, 0.0f, 0.125f, command); // 0.3125: one step, 0.0625 left
    EXPECT_EQ (f.view.getZoomFactor(), 3);
    f.wheel (500, 0.0f, 0.1875f, command); // 0.25: another step
    EXPECT_EQ (f.view.getZoomFactor(), 6);
    // At 6x there is no higher step, so the large delta only clears the accumulator.
    f.wheel (500, 0.0f, 5.0f, command); // already at 6: nothing, accumulator reset
    EXPECT_EQ (f.view.getZoomFactor(), 6);
    f.wheel (500, 0.0f, -0.125f, command); // direction change restarts from 0
    EXPECT_EQ (f.view.getZoomFactor(), 6);
    f.wheel (500, 0.0f, -0.625f, command, false, true); // inertial: reset, nothing
    EXPECT_EQ (f.view.getZoomFactor(), 6);
    // The inertial event cleared the accumulator, so -0.5 counts fresh as two steps, 6 to 3 to 1.
    // The display scale is left alone.
    f.wheel (500, 0.0f, -0.5f, command); // two steps down
    EXPECT_EQ (f.view.getZoomFactor(), 1);
    EXPECT_EQ (f.view.getWaveformScale(), 1.0f);
}

TEST (WaveformWindow, HorizontalWheelPansOnlyWhenZoomed)
{
    ViewFixture f (capacity);
    f.wheel (500, -1.0f, 0.0f);
    EXPECT_EQ (f.view.getPanFrames(), 0); // zoom 1: nothing to pan

    f.view.setZoomFactorAt (3, plotWidthPixels);
    f.wheel (500, -1.0f, 0.0f);
    // At 3x a unit of horizontal wheel pans 0.18 × 960000 = 172800 frames.
    EXPECT_EQ (f.view.getPanFrames(), 172800); // 18 % of 960000 into the past
    f.wheel (500, -1.0f, 0.0f, {}, true);      // reversed: back
    EXPECT_EQ (f.view.getPanFrames(), 0);
    // A positive delta pans toward now, and the pan cannot go below 0.
    f.wheel (500, 0.5f, 0.0f); // toward now, clamped at live
    EXPECT_EQ (f.view.getPanFrames(), 0);
    EXPECT_TRUE (f.view.buildRenderState().atLiveEdge);
}

// The same arithmetic as a plain value, without a view or an engine.
TEST (WaveformWindowArithmetic, ColumnsFramesAndSecondsAtTheEdges)
{
    struct Case
    {
        const char* what;
        // The braces fill, in order, the frames captured, the capacity, the zoom, the pan, and the
        // plot's left and right columns.
        WaveformWindow window;
        int visible;
        int64_t start, maximumPan, frameAtMiddle; // maximumPan: the furthest pan allowed
        int columnOfStart;
    };
    // In the panned case, the window starts at 2880000 - 960000 - 960000 = 960000, and the middle
    // column adds half of 960000 to give 1440000. In the young case, frame 0 lies (2880000 -
    // 48000) × 1000 / 2880000 = 983 columns in. In the tiny case, the visible span is 96000 frames
    // even though 48000 / 6 would be 8000.
    const Case cases[] = {
        { "full buffer, live", { capacity, (int) capacity, 1, 0, 100, 1100 }, 2880000, 0, 0, 1440000, 100 },
        { "zoomed and panned",
          { capacity, (int) capacity, 3, 960000, 100, 1100 },
          960000,
          960000,
          1920000,
          1440000,
          100 },
        { "pan beyond history clamps",
          { capacity, (int) capacity, 6, 9999999, 0, 1000 },
          480000,
          0,
          2400000,
          240000,
          0 },
        { "young buffer starts before frame 0",
          { 48000, (int) capacity, 1, 0, 0, 1000 },
          2880000,
          48000 - capacity,
          0,
          0,
          (int) ((capacity - 48000) * 1000 / capacity) },
        { "no plot columns counts as one", { capacity, (int) capacity, 1, 0, 50, 50 }, 2880000, 0, 0, 0, 50 },
        { "tiny buffer keeps two seconds", { 96000, 48000, 6, 0, 0, 1000 }, 96000, 0, 0, 48000, 0 },
    };

    for (const auto& c : cases)
    {
        const auto& w = c.window;
        EXPECT_EQ (w.visibleFrames(), c.visible) << c.what;
        EXPECT_EQ (w.windowStart(), c.start) << c.what;
        EXPECT_EQ (w.windowEnd() - w.windowStart(), c.visible) << c.what;
        // Asking for ten capacities of pan shows the furthest pan the window allows.
        EXPECT_EQ (w.clampPan (capacity * 10), c.maximumPan) << c.what;
        EXPECT_EQ (w.xToFrame ((w.plotLeft + w.plotRight) / 2), c.frameAtMiddle) << c.what;
        // A column left of the plot maps to the window start, or to frame 0 when the start is
        // negative.
        EXPECT_EQ (w.xToFrame (w.plotLeft - 100), std::max<int64_t> (c.start, 0)) << c.what; // clamped, never negative
        EXPECT_EQ (w.frameToX (std::max<int64_t> (c.start, 0)), c.columnOfStart) << c.what;
    }
}

TEST (WaveformWindowArithmetic, PanKeepsTheAnchorUnderTheColumnAndSecondsCountFromTheLeftEdge)
{
    WaveformWindow w { capacity, (int) capacity, 3, 0, 0, 1000 };
    // At 3x over 1000 columns each column is 960 frames, and negative columns give negative frame
    // counts.
    EXPECT_EQ (w.columnsToFrames (10), 9600);
    EXPECT_EQ (w.columnsToFrames (-10), -9600);

    // The frame 30 s back placed under the middle column: the window ends 15 s later.
    const int64_t anchor = capacity - 30 * 48000;
    // The anchor is frame 1440000. Putting it under column 500 needs a window of 960000..1920000,
    // which is a pan of 960000.
    w.panFrames = w.panKeepingFrameAt (anchor, 500);
    EXPECT_EQ (w.panFrames, 960000);
    EXPECT_EQ (w.xToFrame (500), anchor);
    // Asking to keep a frame that would need a pan into the future stays live.
    EXPECT_EQ (w.panKeepingFrameAt (capacity, 0), 0);

    // These figures mean 48000 frames per second: 72000 frames is 1.5 s and 24000 frames is 0.5 s.
    EXPECT_DOUBLE_EQ (WaveformWindow::framesToSeconds (72000), 1.5);
    EXPECT_DOUBLE_EQ (w.secondsFromWindowStart (w.windowStart() + 24000), 0.5);
    EXPECT_EQ (w.oldestStoredFrame(), 0);
    // With 5 frames beyond the capacity, the first 5 have been overwritten.
    EXPECT_EQ ((WaveformWindow { capacity + 5, (int) capacity, 1, 0, 0, 1 }).oldestStoredFrame(), 5);
}

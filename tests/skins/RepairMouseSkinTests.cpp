#include "skins/RepairMouseSkin.h"
#include "skins/SkinRegistry.h"
#include "support/SkinTestScene.h"

#include <gtest/gtest.h>

#include <cmath>

// The Repair Mouse skin renders into an image here, from made-up pictures whose colours
// tell the layers apart, and its pixels are checked where the behaviour shows: the tube,
// the gauge needle, the blink, the sparks, the selection and the labels.

namespace
{
    constexpr int designWidth = 1160;
    constexpr int designHeight = 447;

    const juce::Colour baseGrey { 0xFF505050 };
    const juce::Colour tailRed { 0xFFC00000 };
    const juce::Colour blinkGreen { 0xFF00C000 };
    const juce::Colour needleRed { 0xFF9C281D };
    const juce::Colour gaugeFace { 0xFFE9D8AD };
    const juce::Colour brassDark { 0xFF3C2714 };

    juce::Image solid (int width, int height, juce::Colour colour, juce::Rectangle<int> area)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        image.clear (area, colour);
        return image;
    }

    /** The base covers the left half of the frame, the tail all of it: where the base is
        transparent the tail shows through. The blink is solid green. */
    const RepairMouseAssets& testImages()
    {
        static const RepairMouseAssets assets { solid (2021, 778, baseGrey, { 0, 0, 1010, 778 }),
                                                solid (2021, 778, tailRed, { 0, 0, 2021, 778 }),
                                                solid (146, 83, blinkGreen, { 0, 0, 146, 83 }) };
        return assets;
    }

    const RepairMouseAssets& noImages()
    {
        static const RepairMouseAssets assets { juce::Image(), juce::Image(), juce::Image() };
        return assets;
    }

    /** The renderer at a width with its clock standing `seconds` in; by default between two
        sparks, with the eyes open. */
    struct Scene : skintest::SkinScene<RepairMouseWaveformRenderer>
    {
        explicit Scene (const RepairMouseAssets& assets = testImages(), int width = designWidth)
            : skintest::SkinScene<RepairMouseWaveformRenderer> ({ designWidth, designHeight }, width, assets)
        {
            setSeconds (6.2 * 1000.0 + 1.0);
        }

        void setSeconds (double t) { now = t * 1000.0; }

        void select (int startX, int endX)
        {
            skintest::SkinScene<RepairMouseWaveformRenderer>::select (startX, endX, false);
            state.selectionStartSeconds = 12.5;
            state.selectionEndSeconds = 14.25;
            state.selectionDurationSeconds = 1.75;
        }
    };

    /** Colour channels within `tolerance`, alpha ignored. */
    bool rgbNear (juce::Colour a, juce::Colour b, int tolerance)
    {
        return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
            && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
    }

    using skintest::countPixels;

    // The gauge at scale 1.
    const juce::Point<float> gauge { 101.7f, 161.7f };

    juce::Colour pixelOnNeedle (const juce::Image& image, float angle)
    {
        const auto p = gauge + juce::Point<float> (std::cos (angle), std::sin (angle)) * 16.0f;
        return image.getPixelAt ((int) std::floor (p.x), (int) std::floor (p.y));
    }
}

//==============================================================================
TEST (RepairMouseSkin, IsCreatedByIdButNotOffered)
{
    const auto skin = SkinRegistry::create (SkinId::repairMouse);
    ASSERT_NE (skin, nullptr);
    EXPECT_EQ (skin->id(), SkinId::repairMouse);
    EXPECT_EQ (skin->displayName(), "REPAIR MOUSE");
    EXPECT_EQ (skin->designSize(), juce::Point<int> (designWidth, designHeight));
    EXPECT_EQ (SkinRegistry::stableKey (SkinId::repairMouse), "repairmouse");
    EXPECT_EQ (SkinRegistry::availableSkins(), (std::vector<SkinId> { SkinId::kal, SkinId::punkDog }));
    EXPECT_EQ (SkinRegistry::fromStableKey ("repairmouse", SkinId::kal), SkinId::kal);

    const auto limits = skin->resizeLimits();
    EXPECT_FLOAT_EQ (limits.minimumScale, 1.0f / 3.0f);
    EXPECT_FLOAT_EQ (limits.maximumScale, 1.0f);
    EXPECT_FLOAT_EQ (limits.initialScale, 0.5f);
    EXPECT_FALSE (skin->usesPerPixelWindowHitTest());
    EXPECT_TRUE (skin->isInteractiveAtDesignPoint ({ 5.0f, 5.0f }));

    const auto layout = skin->layout();
    EXPECT_EQ (layout.waveformBounds, juce::Rectangle<int> (0, 0, 1160, 447));
    EXPECT_EQ (layout.decorationBounds, juce::Rectangle<int> (0, 0, 1, 1));
    EXPECT_EQ (layout.dragHandleBounds, juce::Rectangle<int> (842, 70, 256, 156));
    EXPECT_EQ (layout.resizeHandleBounds, juce::Rectangle<int> (1128, 413, 24, 24));

    // One control: the sketch book exports, and only while a selection exists.
    const auto controls = skin->controlRegions();
    ASSERT_EQ (controls.size(), 1u);
    EXPECT_EQ (controls[0].action, SkinControlAction::exportSelection);
    EXPECT_EQ (controls[0].bounds, juce::Rectangle<int> (565, 337, 181, 84));
    EXPECT_TRUE (controls[0].requiresSelection);
    EXPECT_FALSE (controls[0].suppressPressedLook);

    const auto decoration = skin->createDecoration();
    ASSERT_NE (decoration, nullptr);
    bool takesClicks = true, childrenTakeClicks = true;
    decoration->getInterceptsMouseClicks (takesClicks, childrenTakeClicks);
    EXPECT_FALSE (takesClicks);
    EXPECT_FALSE (childrenTakeClicks);

    // The status area stays untouched.
    juce::Image status (juce::Image::ARGB, 200, 40, true);
    {
        juce::Graphics g (status);
        skin->paintStatus (g, status.getBounds(), "ALWAYS LISTENING", true);
    }
    EXPECT_EQ (countPixels (status, status.getBounds(), [] (juce::Colour c) { return c.getAlpha() != 0; }), 0);
}

TEST (RepairMouseSkin, GeometryScalesTheTubeAndRoundsColumnsHalfToEven)
{
    struct Case
    {
        juce::Rectangle<int> passed;
        int plotLeft, plotRight;
        juce::Rectangle<float> bounds, plotArea;
    };
    const Case cases[] = {
        { { 0, 0, 1160, 447 }, 229, 742, { 0.0f, 0.0f, 1160.0f, 447.0f }, { 218.0f, 177.0f, 535.0f, 130.0f } },
        { { 0, 0, 580, 224 }, 114, 371, { 0.0f, 0.0f, 580.0f, 223.5f }, { 109.0f, 88.5f, 267.5f, 65.0f } },
        // The passed origin and height are not used.
        { { 30, 40, 580, 999 }, 114, 371, { 0.0f, 0.0f, 580.0f, 223.5f }, { 109.0f, 88.5f, 267.5f, 65.0f } },
        { { 0, 0, 387, 149 },
          76,
          248,
          { 0.0f, 0.0f, 387.0f, 149.12845f },
          { 72.72931f, 59.05086f, 178.48707f, 43.37069f } },
    };
    const RepairMouseWaveformRenderer renderer (testImages());
    for (const auto& c : cases)
    {
        const auto geometry = renderer.geometryFor (c.passed);
        EXPECT_EQ (geometry.plotLeft, c.plotLeft) << c.passed.toString();
        EXPECT_EQ (geometry.plotRight, c.plotRight) << c.passed.toString();
        EXPECT_NEAR (geometry.bounds.getWidth(), c.bounds.getWidth(), 1e-3f);
        EXPECT_NEAR (geometry.bounds.getHeight(), c.bounds.getHeight(), 1e-3f) << c.passed.toString();
        EXPECT_EQ (geometry.bounds.getPosition(), c.bounds.getPosition());
        EXPECT_NEAR (geometry.plotArea.getX(), c.plotArea.getX(), 1e-3f);
        EXPECT_NEAR (geometry.plotArea.getY(), c.plotArea.getY(), 1e-3f);
        EXPECT_NEAR (geometry.plotArea.getWidth(), c.plotArea.getWidth(), 1e-3f);
        EXPECT_NEAR (geometry.plotArea.getHeight(), c.plotArea.getHeight(), 1e-3f);
        EXPECT_FALSE (geometry.restrictToPlotArea);
    }
}

TEST (RepairMouseSkin, ArtworkTailBehindBaseAndGaugeFaceOverTheDial)
{
    Scene scene;
    const auto image = scene.render();

    // Left half: the base hides the tail; right half (outside the tube): the tail shows.
    EXPECT_TRUE (rgbNear (image.getPixelAt (40, 400), baseGrey, 2));
    EXPECT_TRUE (rgbNear (image.getPixelAt (1100, 40), tailRed, 2));
    // The gauge face covers the dial, the hub sits in its middle.
    EXPECT_TRUE (rgbNear (image.getPixelAt (112, 172), gaugeFace, 2));
    EXPECT_TRUE (rgbNear (image.getPixelAt (101, 161), brassDark, 30));
    // Glass over the tube: darker than the bare base next to it, clipped to the rounded tube.
    const auto glassPixel = image.getPixelAt (300, 185);
    EXPECT_LT (glassPixel.getBrightness(), baseGrey.getBrightness());
    EXPECT_TRUE (rgbNear (image.getPixelAt (219, 178), baseGrey, 2)) << "outside the rounded corner";
}

TEST (RepairMouseSkin, NeedleRestsWhilePausedAndSwaysWhileCapturing)
{
    for (double t : { 0.0, 1.1466, 777.7 })
        EXPECT_FLOAT_EQ (RepairMouseWaveformRenderer::needleAngle (t, true), -1.58f) << t;
    EXPECT_FLOAT_EQ (RepairMouseWaveformRenderer::needleAngle (0.0, false), -1.58f);
    // At the top of the slow sway the quick wobble pulls back a little: about 16 degrees right of up.
    EXPECT_NEAR (RepairMouseWaveformRenderer::needleAngle (1.1466, false), -1.2930f, 0.002f);

    float lowest = 0.0f, highest = -4.0f;
    for (int i = 0; i < 20000; ++i)
    {
        const auto a = RepairMouseWaveformRenderer::needleAngle (i * 0.01, false);
        lowest = juce::jmin (lowest, a);
        highest = juce::jmax (highest, a);
    }
    EXPECT_GT (highest + 1.58f, juce::degreesToRadians (22.0f));
    EXPECT_LT (highest + 1.58f, juce::degreesToRadians (25.0f));
    EXPECT_LT (lowest + 1.58f, -juce::degreesToRadians (22.0f));

    // Drawn: paused it points (almost) straight up whatever the time; running it leans.
    Scene scene;
    scene.setSeconds (1.1466);
    scene.state.capturePaused = true;
    auto image = scene.render();
    EXPECT_TRUE (rgbNear (pixelOnNeedle (image, -1.58f), needleRed, 40));
    EXPECT_FALSE (rgbNear (pixelOnNeedle (image, -1.2930f), needleRed, 60));

    scene.state.capturePaused = false;
    image = scene.render();
    EXPECT_TRUE (rgbNear (pixelOnNeedle (image, -1.2930f), needleRed, 40));
    EXPECT_FALSE (rgbNear (pixelOnNeedle (image, -1.58f), needleRed, 60));
}

TEST (RepairMouseSkin, EyesCloseForAThirdOfASecondEveryFivePointSevenSeconds)
{
    struct Case
    {
        double t;
        bool paused;
        bool closed;
    };
    const Case cases[] = {
        { 0.0, false, false },                                                 // 0.65 into the cycle
        { 5.05, false, true },                                                 // the cycle starts
        { 5.36, false, true }, { 5.40, false, false }, { 10.80, false, true }, // the next cycle
        { 5.2, true, false },                                                  // paused: no blink
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (RepairMouseWaveformRenderer::isBlinking (c.t, c.paused), c.closed) << c.t;

        Scene scene;
        scene.setSeconds (c.t);
        scene.state.capturePaused = c.paused;
        const auto image = scene.render();
        // The blink rectangle (854.07, 184.82, 83.80, 47.64) is covered exactly.
        const auto covered =
            countPixels (image, { 855, 186, 82, 46 }, [] (juce::Colour p) { return rgbNear (p, blinkGreen, 2); });
        EXPECT_EQ (covered, c.closed ? 82 * 46 : 0) << c.t;
        EXPECT_FALSE (rgbNear (image.getPixelAt (853, 200), blinkGreen, 60)) << c.t;
        EXPECT_FALSE (rgbNear (image.getPixelAt (939, 200), blinkGreen, 60)) << c.t;
    }
}

TEST (RepairMouseSkin, SparksVisitThreePointsInStagesAndStopWhilePaused)
{
    struct Case
    {
        double t;
        bool paused;
        int point;
        int stage;
    };
    const Case cases[] = {
        { 0.1, false, 0, 0 },           { 6.3, false, 1, 0 },    { 12.6, false, 2, 1 },  { 18.9, false, 0, 2 },
        { 6.2 * 4 + 0.2, false, 1, 1 }, { 0.48, false, -1, -1 }, { 3.0, false, -1, -1 }, { 0.1, true, -1, -1 },
    };
    for (const auto& c : cases)
    {
        const auto spark = RepairMouseWaveformRenderer::sparkAt (c.t, c.paused);
        ASSERT_EQ (spark.has_value(), c.point >= 0) << c.t;
        if (spark.has_value())
        {
            EXPECT_EQ (spark->point, c.point) << c.t;
            EXPECT_EQ (spark->stage, c.stage) << c.t;
        }
    }

    // Drawn: a bright brass flash at the first point, nothing there after the embers.
    const auto brightAt = [] (double t, bool paused, juce::Point<int> p)
    {
        Scene scene;
        scene.setSeconds (t);
        scene.state.capturePaused = paused;
        // The red tail shows behind the welding points: a yellow spark adds green.
        return countPixels (scene.render(), juce::Rectangle<int> (p.x - 5, p.y - 5, 10, 10),
                            [] (juce::Colour c) { return c.getGreen() > 90; })
            >= 3;
    };
    const juce::Point<int> firstPoint { 807, 180 }, thirdPoint { 359, 141 };
    EXPECT_TRUE (brightAt (0.1, false, firstPoint));
    EXPECT_FALSE (brightAt (0.48, false, firstPoint));
    EXPECT_FALSE (brightAt (0.1, true, firstPoint));
    EXPECT_TRUE (brightAt (12.6, false, thirdPoint));
    EXPECT_FALSE (brightAt (12.6, false, firstPoint));
}

TEST (RepairMouseSkin, SelectionBandHandlesAndReadout)
{
    struct Case
    {
        const char* what;
        bool selected;
        int startX, endX;
        bool handles;
        bool readout;
    };
    const Case cases[] = {
        { "no selection", false, 0, 0, false, false },
        { "narrower than a column", true, 400, 400, false, true },
        { "wide", true, 400, 600, true, true },
    };
    for (const auto& c : cases)
    {
        Scene scene;
        if (c.selected)
            scene.select (c.startX, c.endX);
        const auto image = scene.render();

        // A brass handle reaches 9 design pixels above the tube at the start column.
        const auto handlePixel = image.getPixelAt (400, 171);
        EXPECT_EQ (! rgbNear (handlePixel, baseGrey, 3), c.handles) << c.what;
        // The band lights the glass between the handles.
        const auto bandPixel = image.getPixelAt (500, 190);
        EXPECT_EQ (bandPixel.getBlue() > 77, c.handles) << c.what;
        // The readout box darkens the floor below the tube.
        const auto boxPixel = image.getPixelAt (424, 330);
        EXPECT_EQ (boxPixel.getBrightness() < baseGrey.getBrightness() * 0.5f, c.readout) << c.what;
    }

    ReplayWaveformRenderState state;
    state.selectionStartSeconds = 12.5;
    state.selectionEndSeconds = 14.25;
    state.selectionDurationSeconds = 1.75;
    EXPECT_EQ (RepairMouseWaveformRenderer::selectionReadout (state), "12.50s  -  14.25s    1.75s");
}

TEST (RepairMouseSkin, WaveformRunsCyanToPinkAndSelectedColumnsAreWhite)
{
    Scene scene;
    scene.select (500, 560);
    const auto image = scene.render();
    const auto y = 242 - 30; // inside the peaks, above the centre line

    const auto oldest = image.getPixelAt (232, y);
    EXPECT_GT (oldest.getGreen(), 180);
    EXPECT_LT (oldest.getRed(), 150);
    const auto newest = image.getPixelAt (738, y);
    EXPECT_GT (newest.getRed(), 200);
    EXPECT_LT (newest.getGreen(), 140);
    const auto selected = image.getPixelAt (530, y);
    EXPECT_GT (juce::jmin (selected.getRed(), selected.getGreen(), selected.getBlue()), 220);

    // Columns without audio stay dark glass (a line at column x also covers half of x - 1).
    for (size_t i = 300; i < 305; ++i)
        scene.peaks[i] = { 1.0f, -1.0f, false };
    scene.state.hasSelection = false;
    const auto gap = scene.render().getPixelAt (229 + 302, y);
    EXPECT_LT (gap.getBrightness(), 0.4f);
}

TEST (RepairMouseSkin, LabelsFollowTheLiveEdgeAndTheWarningShowsOnFailure)
{
    const auto paperPixels = [] (const juce::Image& image, juce::Rectangle<int> area)
    { return countPixels (image, area, [] (juce::Colour c) { return c.getGreen() > 90; }); };

    Scene scene;
    auto image = scene.render();
    EXPECT_GT (paperPixels (image, { 218, 309, 30, 16 }), 10) << "-60s";
    EXPECT_GT (paperPixels (image, { 730, 309, 22, 16 }), 10) << "NOW";
    EXPECT_EQ (paperPixels (image, { 700, 309, 28, 16 }), 0) << "NOW is short";

    scene.state.atLiveEdge = false;
    scene.state.zoomFactor = 6;
    image = scene.render();
    EXPECT_GT (paperPixels (image, { 700, 309, 28, 16 }), 10) << "HISTORY";
    EXPECT_GT (paperPixels (image, { 218, 309, 30, 16 }), 10) << "-60s whatever the zoom";

    const auto pinkPixels = [] (const juce::Image& i)
    {
        return countPixels (i, { 390, 142, 280, 22 },
                            [] (juce::Colour c) { return c.getRed() > 200 && c.getBlue() > 90 && c.getGreen() < 150; });
    };
    EXPECT_EQ (pinkPixels (image), 0);
    scene.state.captureFailed = true;
    EXPECT_GT (pinkPixels (scene.render()), 50);
}

TEST (RepairMouseSkin, WithoutImagesOrPeaksTheTubeAndLabelsStillDraw)
{
    Scene scene (noImages(), 580);
    scene.state.peaks = nullptr;
    scene.setSeconds (5.2); // mid-blink: the missing blink picture is skipped
    const auto image = scene.render();
    EXPECT_EQ (image.getPixelAt (20, 20).getAlpha(), 0);
    EXPECT_GT (image.getPixelAt (150, 100).getAlpha(), 0) << "glass";
    EXPECT_TRUE (rgbNear (image.getPixelAt (56, 86), gaugeFace, 2)) << "gauge face";
    EXPECT_GT (countPixels (image, { 109, 154, 25, 8 }, [] (juce::Colour c) { return c.getAlpha() > 100; }), 5)
        << "-60s";
}

TEST (RepairMouseSkin, ResizeGripIsABrassDiscWithThreeStrokes)
{
    const RepairMouseSkin skin (testImages());
    juce::Image image (juce::Image::ARGB, 48, 48, true);
    {
        juce::Graphics g (image);
        skin.paintResizeHandle (g, { 0.0f, 0.0f, 48.0f, 48.0f }, 2.0f);
    }
    // Disc from (22, 22) to (44, 44); the longest stroke from (28, 46) to (46, 28).
    EXPECT_TRUE (rgbNear (image.getPixelAt (30, 30), brassDark, 6));
    EXPECT_GT (image.getPixelAt (30, 30).getAlpha(), 200);
    EXPECT_GT (image.getPixelAt (37, 37).getGreen(), 120) << "a light stroke crosses the disc";
    EXPECT_EQ (image.getPixelAt (10, 10).getAlpha(), 0);
}

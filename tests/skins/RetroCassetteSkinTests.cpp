#include "skins/RetroCassetteSkin.h"
#include "skins/SkinRegistry.h"
#include "support/SkinTestScene.h"

#include <gtest/gtest.h>

#include <cmath>

// The cassette renders into an image here, from plain single-colour pictures so that each
// layer can be told apart, and its pixels are checked where the skin's behaviour shows:
// reels over the plot ends, the pressed play button, the lamps, the label text. The reels'
// motion is checked against a test clock.

namespace
{
    constexpr int designWidth = 1160;
    constexpr int designHeight = 542;

    const juce::Colour waveform { 0xFFBEC55B };
    const juce::Colour amber { 0xFFFFA516 };
    const juce::Colour pausedLight { 0xFF744A29 };
    const juce::Colour errorLight { 0xFFB43E2B };

    juce::Image solid (juce::Colour colour, int w = 40, int h = 40)
    {
        juce::Image image (juce::Image::ARGB, w, h, true);
        image.clear (image.getBounds(), colour);
        return image;
    }

    /** Every part a different flat colour on a black body. */
    const CassetteAssets& flatImages()
    {
        static const CassetteAssets assets = []
        {
            CassetteAssets a;
            a.chassis = solid (juce::Colours::black, 116, 54);
            a.reel = solid (juce::Colour (0xFF0000FF));
            a.recordButton = solid (juce::Colour (0xFFFF0000));
            a.playButton = solid (juce::Colour (0xFF00FF00));
            a.exportButton = solid (juce::Colour (0xFF00FFFF));
            a.closeButton = solid (juce::Colour (0xFFFF00FF));
            a.selectionHandle = solid (juce::Colour (0xFF808080));
            a.boundaryCap = solid (juce::Colour (0xFF404040));
            a.statusStrip = solid (juce::Colour (0xFF101010));
            a.knob = solid (juce::Colour (0xFFFFFF00));
            return a;
        }();
        return assets;
    }

    /** No picture decodes: the skin must still draw its lines, lamps and texts. */
    const CassetteAssets& noImages()
    {
        static const CassetteAssets assets;
        return assets;
    }

    /** The cassette at a width, drawing from a test image set, its clock at scene.now. */
    struct Scene : skintest::SkinScene<CassetteWaveformRenderer>
    {
        explicit Scene (const CassetteAssets& assets, int width = designWidth)
            : skintest::SkinScene<CassetteWaveformRenderer> ({ designWidth, designHeight }, width,
                                                             SkinAssetSource<CassetteAssets> (assets))
        {
        }

        /** Paints once at the current time, then moves the clock on. */
        void paintAfter (double milliseconds)
        {
            render();
            now += milliseconds;
        }
    };

    bool near (juce::Colour a, juce::Colour b, int tolerance)
    {
        return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
            && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
    }

    using skintest::countPixels;
}

TEST (RetroCassetteSkin, DescribesTheCassetteAndItsFourButtons)
{
    const auto skin = SkinRegistry::create (SkinId::retroCassette);
    ASSERT_NE (skin, nullptr);
    EXPECT_EQ (skin->id(), SkinId::retroCassette);
    EXPECT_EQ (skin->displayName(), "RETRO CASSETTE");
    EXPECT_EQ (skin->designSize(), juce::Point<int> (1160, 542));
    EXPECT_FALSE (skin->usesPerPixelWindowHitTest());

    const auto layout = skin->layout();
    EXPECT_EQ (layout.waveformBounds, juce::Rectangle<int> (0, 0, 1160, 542));
    EXPECT_EQ (layout.decorationBounds, juce::Rectangle<int> (0, 0, 1, 1));
    EXPECT_EQ (layout.dragHandleBounds, juce::Rectangle<int> (66, 62, 820, 70));
    EXPECT_EQ (layout.resizeHandleBounds, juce::Rectangle<int> (1090, 476, 28, 28));

    const struct
    {
        SkinControlAction action;
        juce::Rectangle<int> bounds;
    } expected[] = {
        { SkinControlAction::exportSelection, { 918, 73, 70, 68 } },
        { SkinControlAction::quit, { 992, 73, 70, 68 } },
        { SkinControlAction::togglePause, { 173, 400, 80, 78 } },
        { SkinControlAction::preview, { 907, 400, 80, 78 } },
    };
    const auto regions = skin->controlRegions();
    ASSERT_EQ (regions.size(), std::size (expected));
    for (size_t i = 0; i < regions.size(); ++i)
    {
        EXPECT_EQ (regions[i].action, expected[i].action) << i;
        EXPECT_EQ (regions[i].bounds, expected[i].bounds) << i;
        EXPECT_FALSE (regions[i].requiresSelection) << i;
        EXPECT_FALSE (regions[i].suppressPressedLook) << i;
    }

    // The decoration is empty and lets clicks through; the status goes on the label, not here.
    const auto decoration = skin->createDecoration();
    ASSERT_NE (decoration, nullptr);
    bool takesClicks = true, childrenTakeClicks = true;
    decoration->getInterceptsMouseClicks (takesClicks, childrenTakeClicks);
    EXPECT_FALSE (takesClicks);
    juce::Image host (juce::Image::ARGB, 200, 100, true);
    {
        juce::Graphics g (host);
        skin->paintStatus (g, host.getBounds(), "ALWAYS LISTENING", false);
    }
    EXPECT_EQ (countPixels (host, host.getBounds(), [] (juce::Colour c) { return c.getAlpha() != 0; }), 0);

    // Offered skins stay KAL and Punk Dog.
    EXPECT_EQ (SkinRegistry::availableSkins(), (std::vector<SkinId> { SkinId::kal, SkinId::punkDog }));
    EXPECT_EQ (SkinRegistry::fromStableKey ("cassette", SkinId::kal), SkinId::kal);
}

TEST (RetroCassetteSkin, GeometryScalesWithTheWidthAndIgnoresTheOrigin)
{
    CassetteWaveformRenderer renderer;
    const auto half = renderer.geometryFor ({ 10, 20, 580, 271 });
    EXPECT_EQ (half.bounds, juce::Rectangle<float> (0.0f, 0.0f, 580.0f, 271.0f));
    EXPECT_EQ (half.plotArea, juce::Rectangle<float> (123.5f, 95.0f, 329.5f, 72.5f));
    EXPECT_EQ (half.plotLeft, 124); // 123.5 goes to the even neighbour
    EXPECT_EQ (half.plotRight, 453);
    EXPECT_FALSE (half.restrictToPlotArea);

    const auto full = renderer.geometryFor ({ 0, 0, 1160, 542 });
    EXPECT_EQ (full.plotArea, juce::Rectangle<float> (247.0f, 190.0f, 659.0f, 145.0f));
    EXPECT_EQ (full.plotLeft, 247);
    EXPECT_EQ (full.plotRight, 906);
}

TEST (RetroCassetteSkin, ReelsTurnWithTheClockAndStopWhilePausedOrFailed)
{
    Scene scene (flatImages(), 580);
    auto& r = scene.renderer;
    EXPECT_DOUBLE_EQ (r.leftReelAngle(), 0.0);
    EXPECT_DOUBLE_EQ (r.rightReelAngle(), 0.34);

    // The first paint only records the time; a second later the step is capped at 0.25 s.
    scene.paintAfter (1000.0);
    EXPECT_DOUBLE_EQ (r.leftReelAngle(), 0.0);
    scene.paintAfter (100.0);
    EXPECT_NEAR (r.leftReelAngle(), -0.355, 1e-9);
    EXPECT_NEAR (r.rightReelAngle(), 0.34 - 0.44, 1e-9);

    // While paused (or failed) they hold still; after resuming they move only by the time
    // since the paint before.
    for (auto stop : { &ReplayWaveformRenderState::capturePaused, &ReplayWaveformRenderState::captureFailed })
    {
        const auto left = r.leftReelAngle(), right = r.rightReelAngle();
        scene.state.*stop = true;
        scene.paintAfter (100.0);
        scene.paintAfter (5000.0);
        EXPECT_DOUBLE_EQ (r.leftReelAngle(), left);
        EXPECT_DOUBLE_EQ (r.rightReelAngle(), right);
        scene.state.*stop = false;
        scene.paintAfter (100.0);
        EXPECT_NEAR (r.leftReelAngle(), left - 1.42 * 0.25, 1e-9) << "the gap is capped";
        scene.paintAfter (100.0);
        EXPECT_NEAR (r.leftReelAngle(), left - 1.42 * 0.35, 1e-9);
        EXPECT_NEAR (r.rightReelAngle(), right - 1.76 * 0.35, 1e-9);
    }

    // Many turns later the angles stay within one turn below zero.
    for (int i = 0; i < 200; ++i)
        scene.paintAfter (250.0);
    EXPECT_LE (r.leftReelAngle(), 0.0);
    EXPECT_GT (r.leftReelAngle(), -juce::MathConstants<double>::twoPi);
    EXPECT_GT (r.rightReelAngle(), -juce::MathConstants<double>::twoPi);

    // The reel is drawn in whole-degree steps, halves rounding away from zero.
    const struct
    {
        double degrees, drawn;
    } steps[] = { { 0.4, 0.0 }, { 0.5, 1.0 }, { -0.5, -1.0 }, { -20.34, -20.0 }, { 359.6, 360.0 } };
    for (auto step : steps)
        EXPECT_NEAR (CassetteWaveformRenderer::wholeDegreeAngle (juce::degreesToRadians (step.degrees)),
                     juce::degreesToRadians (step.drawn), 1e-12)
            << step.degrees;
}

TEST (RetroCassetteSkin, ReelsCoverTheEndsOfThePlotAndTurnOnScreen)
{
    Scene scene (flatImages());
    const auto image = scene.render();
    const auto centreY = (int) scene.state.geometry.plotArea.getCentreY();
    // Column 250 lies under the left reel, column 600 in the open window.
    EXPECT_TRUE (near (image.getPixelAt (250, centreY), juce::Colour (0xFF0000FF), 2));
    // (A column line straddles two pixels, so its colour is blended with its neighbour's.)
    EXPECT_TRUE (near (image.getPixelAt (600, centreY), waveform, 40));

    // A square test reel shows its rotation: a corner of the unturned square is covered
    // at angle 0 and uncovered once the reel has turned by about 45 degrees (0.75 s).
    const juce::Point<int> corner { 191 - 100, 256 - 100 };
    EXPECT_TRUE (near (image.getPixelAt (corner.x, corner.y), juce::Colour (0xFF0000FF), 2));
    for (int i = 0; i < 3; ++i)
        scene.paintAfter (250.0);
    const auto turned = scene.render();
    EXPECT_NEAR (scene.renderer.leftReelAngle(), -1.42 * 0.75, 1e-9);
    EXPECT_FALSE (near (turned.getPixelAt (corner.x, corner.y), juce::Colour (0xFF0000FF), 2));
}

TEST (RetroCassetteSkin, PressedPlayButtonSinksAndDims)
{
    const juce::Colour red (0xFFFF0000);
    for (auto pressed : { false, true })
    {
        Scene scene (flatImages());
        if (pressed)
            scene.state.pressedControl = SkinControlAction::preview;
        const auto image = scene.render();

        // The play plate (912, 405, 70, 68): pressed it leaves its top rows to the hole, moves
        // down 2 px and is 1.2 px smaller on each side, at 88 % opacity over the black body.
        const auto top = image.getPixelAt (947, 406), middle = image.getPixelAt (947, 440);
        const auto leftEdge = image.getPixelAt (912, 440);
        if (pressed)
        {
            EXPECT_EQ (top.getGreen(), 0);
            EXPECT_NEAR (middle.getGreen(), 224, 3);
            EXPECT_LT (leftEdge.getGreen(), 224);
            EXPECT_GT (image.getPixelAt (947, 473).getGreen(), 120) << "2 px lower, past the plate's last row";
        }
        else
        {
            EXPECT_EQ (top.getGreen(), 255);
            EXPECT_EQ (middle.getGreen(), 255);
            EXPECT_EQ (leftEdge.getGreen(), 255);
            EXPECT_EQ (image.getPixelAt (947, 473).getGreen(), 0);
        }
        // The other buttons stay up.
        EXPECT_TRUE (near (image.getPixelAt (179, 406), red, 0)) << pressed;
        EXPECT_TRUE (near (image.getPixelAt (924, 79), juce::Colour (0xFF00FFFF), 0)) << pressed;
        EXPECT_TRUE (near (image.getPixelAt (998, 79), juce::Colour (0xFFFF00FF), 0)) << pressed;
    }
}

TEST (RetroCassetteSkin, LampsShowTheCaptureState)
{
    const auto dark = errorLight.darker (0.65f);
    const struct
    {
        const char* name;
        bool paused, failed;
        juce::Colour lamps[5];
    } cases[] = {
        { "running", false, false, { waveform, waveform, waveform, waveform, dark } },
        { "paused", true, false, { amber, pausedLight, pausedLight, pausedLight, pausedLight } },
        { "failed", false, true, { pausedLight, pausedLight, pausedLight, pausedLight, errorLight } },
        { "failed while paused", true, true, { pausedLight, pausedLight, pausedLight, pausedLight, errorLight } },
    };
    const float lampX[] = { 499.0f, 539.1f, 579.2f, 619.3f, 659.4f };
    for (auto& c : cases)
    {
        Scene scene (flatImages());
        scene.state.capturePaused = c.paused;
        scene.state.captureFailed = c.failed;
        const auto image = scene.render();
        for (int lamp = 0; lamp < 5; ++lamp)
            EXPECT_TRUE (near (image.getPixelAt ((int) (lampX[lamp] + 3.5f), 445), c.lamps[lamp], 2))
                << c.name << " lamp " << lamp + 1 << " is "
                << image.getPixelAt ((int) (lampX[lamp] + 3.5f), 445).toDisplayString (true);
    }
}

TEST (RetroCassetteSkin, LabelSaysStatusOrSelectionTimes)
{
    ReplayWaveformRenderState state;
    EXPECT_EQ (CassetteWaveformRenderer::labelText (state), "TAPE IS ROLLING");
    state.hasSelection = true;
    state.selectionStartSeconds = 2.25;
    state.selectionEndSeconds = 3.75;
    state.selectionDurationSeconds = 1.5;
    EXPECT_EQ (CassetteWaveformRenderer::labelText (state), "2.25s - 3.75s    1.50s");
    state.capturePaused = true;
    EXPECT_EQ (CassetteWaveformRenderer::labelText (state), "PAUSED");
    state.captureFailed = true;
    EXPECT_EQ (CassetteWaveformRenderer::labelText (state), "SYSTEM AUDIO PERMISSION");

    // On screen: cream on the label, red when capture failed.
    const juce::Rectangle<int> label { 470, 92, 440, 24 };
    const auto reddish = [] (juce::Colour c) { return c.getRed() > 150 && c.getRed() > c.getGreen() + 60; };
    const auto cream = [] (juce::Colour c) { return c.getRed() > 150 && c.getGreen() > 130 && c.getBlue() > 90; };
    Scene rolling (flatImages());
    const auto rollingImage = rolling.render();
    EXPECT_GT (countPixels (rollingImage, label, cream), 40);
    EXPECT_EQ (countPixels (rollingImage, label, reddish), 0);
    Scene failed (flatImages());
    failed.state.captureFailed = true;
    const auto failedImage = failed.render();
    EXPECT_GT (countPixels (failedImage, label, reddish), 40);
}

TEST (RetroCassetteSkin, TimeLabelsFollowTheWindowLength)
{
    const struct
    {
        double seconds;
        const char* labels;
    } cases[] = {
        { 60.0, "-60s -50s -40s -30s -20s -10s NOW" },
        { 20.0, "-20s -15s -10s -5s NOW" },
        { 10.0, "-10s -9s -8s -7s -6s -5s -4s -3s -2s -1s NOW" },
        { 12.5, "-12s -7s -2s" }, // NOW only when the whole seconds fall on a step
        { 2.0, "-2s -1s NOW" },
        { 0.0, "" },
    };
    for (auto& c : cases)
        EXPECT_EQ (CassetteWaveformRenderer::timeLabelTexts (c.seconds).joinIntoString (" "), c.labels) << c.seconds;

    // They sit just inside the bottom of the tape window, one per grid line.
    Scene scene (noImages());
    scene.peaks.clear();
    const auto image = scene.render();
    const auto ink = [] (juce::Colour c) { return c.getAlpha() > 0 && c.getRed() > 120; };
    EXPECT_GT (countPixels (image, { 247 - 20, 320, 40, 13 }, ink), 10) << "-60s at the left end";
    EXPECT_GT (countPixels (image, { 906 - 20, 320, 40, 13 }, ink), 10) << "NOW at the right end";
    EXPECT_EQ (countPixels (image, { 700, 320, 50, 13 }, ink), 0) << "nothing between grid lines";
}

TEST (RetroCassetteSkin, SelectionBandAndMarkersAndHover)
{
    Scene scene (flatImages());
    scene.state.hasSelection = true;
    scene.state.selectionStartX = 400;
    scene.state.selectionEndX = 600;
    scene.state.hoverX = 700;
    scene.state.hoverSeconds = 41.256;
    const auto image = scene.render();

    // The hot trace is taller than the plain one: at the band's top it is hot inside, black outside.
    // Band: y 195..330, centre 262.5, hot amplitude 0.34 * 135 * 0.8 = 36.7; plain 0.3 * 145 * 0.8 = 34.8.
    EXPECT_TRUE (near (image.getPixelAt (500, 262 - 36), juce::Colour (0xFFFFC55A), 40));
    EXPECT_FALSE (near (image.getPixelAt (650, 262 - 36), waveform, 40));
    // Caps over both boundaries, handles at both ends of each.
    for (int x : { 400, 600 })
    {
        EXPECT_TRUE (near (image.getPixelAt (x, 262), juce::Colour (0xFF404040), 0)) << x;
        EXPECT_TRUE (near (image.getPixelAt (x, 195), juce::Colour (0xFF808080), 0)) << x;
        EXPECT_TRUE (near (image.getPixelAt (x, 330), juce::Colour (0xFF808080), 0)) << x;
    }
    // The hover box above the window, outlined in amber.
    EXPECT_TRUE (near (image.getPixelAt (700 - 34, 174), amber, 2));
    EXPECT_GT (
        countPixels (image, { 670, 166, 60, 16 }, [] (juce::Colour c) { return c.getRed() > 200 && c.getBlue() < 80; }),
        20);
}

TEST (RetroCassetteSkin, DrawsLinesLampsAndTextsWithoutImages)
{
    Scene scene (noImages(), 580);
    scene.state.hasSelection = true;
    scene.state.selectionStartX = 200;
    scene.state.selectionEndX = 300;
    const auto image = scene.render();
    EXPECT_TRUE (near (image.getPixelAt (150, 131), waveform, 2)) << "a column";
    EXPECT_TRUE (near (image.getPixelAt ((int) (499.0f * 0.5f + 1.75f), 222), waveform, 20)) << "lamp 1";

    // The grip is the knob stretched into the handle; nothing without it.
    juce::Image grip (juce::Image::ARGB, 40, 40, true);
    {
        juce::Graphics g (grip);
        RetroCassetteSkin (flatImages()).paintResizeHandle (g, { 5.0f, 5.0f, 28.0f, 28.0f }, 1.0f);
        RetroCassetteSkin (noImages()).paintResizeHandle (g, { 0.0f, 0.0f, 4.0f, 4.0f }, 1.0f);
    }
    EXPECT_TRUE (near (grip.getPixelAt (19, 19), juce::Colour (0xFFFFFF00), 0));
    EXPECT_EQ (grip.getPixelAt (1, 1).getAlpha(), 0);
    EXPECT_EQ (grip.getPixelAt (34, 34).getAlpha(), 0);
}

TEST (RetroCassetteSkin, EmbeddedChassisIsSolidWithClearRoundedCorners)
{
    // The body is copied from an opaque copy except in its corners: the corners must still
    // let the desktop through and the edges next to them must stay solid.
    for (int width : { 1160, 580, 387 })
    {
        skintest::SkinScene<CassetteWaveformRenderer> scene ({ designWidth, designHeight }, width);
        const auto image = scene.render();
        const auto w = image.getWidth(), h = image.getHeight();
        for (auto corner : { juce::Point<int> (0, 0), juce::Point<int> (w - 1, 0), juce::Point<int> (0, h - 1),
                             juce::Point<int> (w - 1, h - 1) })
            EXPECT_EQ (image.getPixelAt (corner.x, corner.y).getAlpha(), 0) << width << " " << corner.toString();
        for (auto edge : { juce::Point<int> (w / 2, 1), juce::Point<int> (2, h / 2), juce::Point<int> (w - 3, h / 2),
                           juce::Point<int> (w / 2, h - 2), juce::Point<int> (w / 10, h / 10) })
            EXPECT_EQ (image.getPixelAt (edge.x, edge.y).getAlpha(), 255) << width << " " << edge.toString();
        // Cream plastic just inside the top edge, beside the corner square.
        const auto beside = image.getPixelAt (juce::roundToInt (40.0f * (float) width / 1160.0f), 5 * width / 580);
        EXPECT_GT (beside.getBrightness(), 0.5f) << width;
    }
}

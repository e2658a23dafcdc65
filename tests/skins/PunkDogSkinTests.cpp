/*
 * Tests the Punk Dog skin by rendering it through skintest::SkinScene at design or double width
 * and probing pixels. Most scenes use noImages, so only the code-drawn layers appear. Scenes that
 * need the shell or claw pictures use PunkDogAssets::shared(). isPinkish, isGreenish and
 * countPixels classify pixels by channel margins, so most checks use thresholds. Exact
 * expectations are used only where a test rebuilds the skin's colour arithmetic itself.
 */
#include "skins/PunkDogSkin.h"
#include "skins/SkinRegistry.h"
#include "support/SkinTestScene.h"

#include <gtest/gtest.h>

// The Punk Dog skin renders into an image here and its pixels are checked where the
// skin's behaviour shows: the per-pixel hit test, the bar gap, the snapped colours, the
// plates and their pressed look.

namespace
{
    // The design size that Scene and the hit-test edges are measured against.
    constexpr int designWidth = 1160;
    constexpr int designHeight = 475;

    // These colours are combined below to rebuild the expected band and claw colours, so they have
    // to agree with the skin's palette for those checks to pass.
    const juce::Colour acidGreen { 0xFFA7F432 };
    const juce::Colour punkPink { 0xFFE4428F };
    const juce::Colour leatherBlack { 0xFF0A0908 };

    /** Images that are all invalid: the skin must still work and draw without them. */
    const PunkDogAssets& noImages()
    {
        // The static instance lives for the whole run, so the returned reference stays valid for
        // every scene that holds it.
        static const PunkDogAssets assets { juce::Image(), juce::Image() };
        return assets;
    }

    // The width parameter sets the render width at the fixed design size; passing twice the design
    // width renders at scale 2.
    struct Scene : skintest::SkinScene<PunkDogWaveformRenderer>
    {
        explicit Scene (const PunkDogAssets& assets, int width = designWidth)
            : SkinScene ({ designWidth, designHeight }, width, assets)
        {
        }
    };

    using skintest::colourNear;
    using skintest::countPixels;

    // Alpha above 0 excludes transparent pixels; the colour must lean by a clear margin, 40 for
    // pink and 30 for green, so that greys do not count.
    bool isPinkish (juce::Colour c) { return c.getAlpha() > 0 && c.getRed() > c.getGreen() + 40; }
    bool isGreenish (juce::Colour c) { return c.getAlpha() > 0 && c.getGreen() > c.getRed() + 30; }
}

//==============================================================================
TEST (PunkDogSkin, IsTheSecondOfferedSkin)
{
    // Exactly two skins are offered, and Punk Dog is the second.
    ASSERT_EQ (SkinRegistry::availableSkins().size(), 2u);
    EXPECT_EQ (SkinRegistry::availableSkins()[1], SkinId::punkDog);
    // The key is accepted with surrounding spaces and mixed case; the second argument is the
    // result when nothing matches.
    EXPECT_EQ (SkinRegistry::fromStableKey (" PunkDog ", SkinId::kal), SkinId::punkDog);
    const auto skin = SkinRegistry::create (SkinId::punkDog);
    ASSERT_NE (skin, nullptr);
    EXPECT_EQ (skin->displayName(), "PUNK DOG");
    EXPECT_EQ (skin->designSize(), juce::Point<int> (designWidth, designHeight));
    EXPECT_TRUE (skin->usesPerPixelWindowHitTest());

    // At the half width of 580, the bounds height is 237.5, which is 475 / 2 rather than the
    // passed 238. The height therefore follows the design aspect ratio, not the given rectangle.
    const auto geometry = skin->createWaveformRenderer()->geometryFor ({ 0, 0, 580, 238 });
    EXPECT_EQ (geometry.plotLeft, 102);
    EXPECT_EQ (geometry.plotRight, 486);
    EXPECT_EQ (geometry.bounds, juce::Rectangle<float> (0.0f, 0.0f, 580.0f, 237.5f));
    EXPECT_TRUE (geometry.restrictToPlotArea);
}

TEST (PunkDogSkin, HitTestFollowsTheShellsAlpha)
{
    const PunkDogSkin skin;
    struct Case
    {
        juce::Point<float> point;
        bool interactive;
        const char* what;
    };
    // The design rectangle is half-open: x 1160 and y 475 are outside, as are negative
    // coordinates.
    const Case cases[] = {
        { { 2.0f, 2.0f }, false, "transparent corner" },
        { { 1150.0f, 100.0f }, false, "transparent space right of the head" },
        { { 685.0f, 425.0f }, false, "under the selection-time plate" },
        { { 231.0f, 144.0f }, true, "hyena's head" },
        { { 500.0f, 336.0f }, true, "collar window" },
        { { 1075.0f, 340.0f }, true, "name tag" },
        { { -0.5f, 300.0f }, false, "left of the design" },
        { { 500.0f, -1.0f }, false, "above the design" },
        { { 1160.0f, 300.0f }, false, "right edge (exclusive)" },
        { { 500.0f, 475.0f }, false, "bottom edge (exclusive)" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (skin.isInteractiveAtDesignPoint (c.point), c.interactive) << c.what;
}

TEST (PunkDogSkin, HitTestThresholdIsAlphaSixteen)
{
    juce::Image shell (juce::Image::ARGB, designWidth, designHeight, true);
    // Alpha 15 and 16 sit on either side of the threshold. A point at 100.5 falls in pixel 100 and
    // a point at 101.5 in pixel 101.
    shell.setPixelAt (100, 100, juce::Colours::white.withAlpha ((juce::uint8) 15));
    shell.setPixelAt (101, 100, juce::Colours::white.withAlpha ((juce::uint8) 16));
    const PunkDogAssets assets { shell, juce::Image() };
    const PunkDogSkin skin (assets);
    EXPECT_FALSE (skin.isInteractiveAtDesignPoint ({ 100.5f, 100.5f }));
    EXPECT_TRUE (skin.isInteractiveAtDesignPoint ({ 101.5f, 100.5f }));
}

TEST (PunkDogSkin, WithoutImagesEverythingInsideIsInteractiveAndStillDrawn)
{
    // With no shell image, every point in [0, 1160) x [0, 475) counts as interactive.
    const PunkDogSkin skin (noImages());
    EXPECT_TRUE (skin.isInteractiveAtDesignPoint ({ 0.0f, 0.0f }));
    EXPECT_TRUE (skin.isInteractiveAtDesignPoint ({ 1159.9f, 474.9f }));
    EXPECT_FALSE (skin.isInteractiveAtDesignPoint ({ 1160.0f, 10.0f }));

    Scene scene (noImages());
    scene.state.audioReceived = false; // "ALWAYS LISTENING..." in its panel
    scene.select (400, 500, true);     // claws cannot be drawn: no crash, no claws
    const auto image = scene.render();

    // Pixel (5, 5) would be shell, so alpha 0 shows that the missing picture is skipped.
    EXPECT_EQ (image.getPixelAt (5, 5).getAlpha(), 0) << "no shell drawn";
    EXPECT_GT (countPixels (image, { 300, 405, 110, 40 }, [] (juce::Colour c) { return c.getAlpha() > 200; }), 3000)
        << "snap plate drawn";
    EXPECT_GT (countPixels (image, { 405, 316, 360, 34 }, isGreenish), 50) << "status text drawn";
    EXPECT_GT (countPixels (image, { 203, 300, 200, 72 }, isGreenish), 1000) << "waveform drawn";
}

TEST (PunkDogSkin, ColumnsUnderTheBarShowOnlyTheSelection)
{
    Scene plain (noImages());
    const auto without = plain.render();
    // 20 pixels above the plot centre lies inside the test peaks.
    const int y = juce::roundToInt (plain.plotCentreY()) - 20;
    // Columns 636 to 670, under the bar, draw no waveform, while 600 and 700 beside it do.
    EXPECT_EQ (without.getPixelAt (650, y).getAlpha(), 0) << "waveform under the bar";
    EXPECT_EQ (without.getPixelAt (636, y).getAlpha(), 0);
    EXPECT_EQ (without.getPixelAt (670, y).getAlpha(), 0);
    EXPECT_GT (without.getPixelAt (600, y).getAlpha(), 200) << "waveform beside the bar";
    EXPECT_GT (without.getPixelAt (700, y).getAlpha(), 200);

    Scene selected (noImages());
    // The selection 560–760 spans the bar, so the selected waveform is drawn in the columns that
    // are empty without one.
    selected.select (560, 760, false);
    const auto with = selected.render();
    EXPECT_TRUE (isPinkish (with.getPixelAt (650, y))) << "selection waveform under the bar";
    EXPECT_GT (with.getPixelAt (650, y).getAlpha(), 200);

    // With the real shell the bar lies over the waveform again.
    Scene shell (PunkDogAssets::shared());
    shell.select (560, 760, false);
    const auto barOnTop = shell.render();
    // x 652 is on the bar. Brightness above 0.45 with red and blue within 40 of each other means
    // grey metal, not the pink selection.
    const auto metal = barOnTop.getPixelAt (652, y);
    EXPECT_GT (metal.getBrightness(), 0.45f);
    EXPECT_LT (std::abs (metal.getRed() - metal.getBlue()), 40) << "grey steel, not pink";
}

TEST (PunkDogSkin, SnappingTurnsBandWaveformAndClawsGreen)
{
    const int y = 305; // near the top of the plot, above the waveform
    for (bool snapped : { false, true })
    {
        Scene scene (noImages());
        scene.select (400, 700, snapped);
        const auto image = scene.render();
        const auto band = image.getPixelAt (550, y);
        // Snapped, the band is leather black at 0.88 with acid green at 0.3 laid over it;
        // otherwise it is pink at 0.3. A tolerance of 3 allows for blending.
        const auto expectedBand = snapped ? leatherBlack.withAlpha (0.88f).overlaidWith (acidGreen.withAlpha (0.3f))
                                          : punkPink.withAlpha (0.3f);
        EXPECT_TRUE (colourNear (band, expectedBand, 3))
            << "band " << band.toDisplayString (true) << " expected " << expectedBand.toDisplayString (true);

        // At twice the design size the selection waveform's strokes cover whole pixels.
        Scene doubled (noImages(), 2 * designWidth);
        doubled.select (800, 1400, snapped);
        // At double width, 40 pixels above the centre matches the 20 design pixels used above.
        const auto wave = doubled.render().getPixelAt (1100, juce::roundToInt (doubled.plotCentreY()) - 40);
        EXPECT_TRUE (colourNear (wave, snapped ? acidGreen.brighter (0.28f) : juce::Colour (0xFFFF7FBD), 2))
            << "selection waveform " << wave.toDisplayString (true);

        Scene drawn (PunkDogAssets::shared());
        drawn.select (400, 700, snapped);
        const auto withClaws = drawn.render();
        const auto cy = juce::roundToInt (drawn.plotCentreY());
        // Each 16 x 106 box is centred on a selection edge and the plot centre, where a claw
        // should be drawn in the matching colour.
        for (int edge : { 400, 700 })
        {
            const auto clawPixels =
                countPixels (withClaws, { edge - 8, cy - 53, 16, 106 }, snapped ? isGreenish : isPinkish);
            EXPECT_GT (clawPixels, 150) << "claw at " << edge << (snapped ? " green" : " pink");
        }
    }
}

TEST (PunkDogSkin, GreenClawKeepsTheGlowAndAlpha)
{
    // An invalid sheet yields an invalid claw instead of failing.
    EXPECT_FALSE (PunkDogAssets::makeGreenClaw (juce::Image(), PunkDogAssets::leftClawArea).isValid());

    // The 4 x 2 sheet is cut at (1, 0, 2, 2), so claw pixel (0, 0) is the pink sheet pixel and (1,
    // 0) is the half-alpha white one.
    juce::Image sheet (juce::Image::ARGB, 4, 2, true);
    sheet.setPixelAt (1, 0, juce::Colour (0xFFE4428F));
    sheet.setPixelAt (2, 0, juce::Colour (0x80FFFFFF));
    const auto claw = PunkDogAssets::makeGreenClaw (sheet, { 1, 0, 2, 2 });
    ASSERT_EQ (claw.getWidth(), 2);
    ASSERT_EQ (claw.getHeight(), 2);

    const auto b = juce::Colour (0xFFE4428F).getBrightness();
    // Brightness b is scaled by 1.35 with a floor of 0.14, then mixed towards white by (b − 0.6) ·
    // 2.2, clamped to [0, 0.88]. For this pink, b ≈ 0.894, so the mix is ≈ 0.647.
    const auto expected = acidGreen.withMultipliedBrightness (std::max (b * 1.35f, 0.14f))
                              .interpolatedWith (juce::Colours::white, juce::jlimit (0.0f, 0.88f, (b - 0.6f) * 2.2f));
    EXPECT_TRUE (colourNear (claw.getPixelAt (0, 0), expected, 2)) << claw.getPixelAt (0, 0).toDisplayString (true);
    // Alpha is carried over unchanged, 0x80 ± 1.
    EXPECT_NEAR (claw.getPixelAt (1, 0).getAlpha(), 0x80, 1);
    // Row 1 of the sheet was never set, so the claw stays transparent there.
    EXPECT_EQ (claw.getPixelAt (0, 1).getAlpha(), 0);
}

TEST (PunkDogSkin, PlateTexts)
{
    ReplayWaveformRenderState state;
    // A default state yields five plate texts in a fixed order: snap, normalize, selection time,
    // wave scale, zoom.
    EXPECT_EQ (PunkDogWaveformRenderer::plateTexts (state),
               juce::StringArray ({ "SNAP OFF", "NORMALIZE -1 dBTP", "0.00 s", "WAVE 1X", "ZOOM 1X" }));

    state.snapEnabled = true;
    state.normalizing = true;
    state.hasSelection = true;
    state.selectionStartSeconds = 1.2;
    state.selectionEndSeconds = 3.4;
    state.selectionDurationSeconds = 2.2;
    // 3.9999 rounds to the nearest whole number, giving "WAVE 4X".
    state.waveformScale = 3.9999f;
    state.zoomFactor = 6;
    EXPECT_EQ (PunkDogWaveformRenderer::plateTexts (state),
               juce::StringArray ({ "SNAP ON", "ANALYZING...", "1.20-3.40  2.20s", "WAVE 4X", "ZOOM 6X" }));
}

TEST (PunkDogSkin, ZoomPlateOutlineTurnsPinkWhenZoomed)
{
    // The top edge of the zoom plate, away from its cut corners.
    for (int zoom : { 1, 3 })
    {
        Scene scene (noImages());
        scene.state.zoomFactor = zoom;
        // (995, 405) lies on the zoom plate's top edge; at zoom 1 it is grey, and at zoom 3 it is
        // pink.
        const auto edge = scene.render().getPixelAt (995, 405);
        if (zoom == 1)
            EXPECT_LT (std::abs (edge.getRed() - edge.getBlue()), 20) << "silver " << edge.toDisplayString (true);
        else
            EXPECT_TRUE (isPinkish (edge)) << edge.toDisplayString (true);
    }
}

TEST (PunkDogSkin, PressedPlateDropsAndPressedTagDarkens)
{
    Scene up (noImages());
    Scene down (noImages());
    // Pressing the snap control moves its plate down; the checks below read the outline rows
    // before and after.
    down.state.pressedControl = SkinControlAction::toggleSnap;
    const auto released = up.render();
    const auto pressed = down.render();
    // Top outline leaves row 404; bottom outline reaches row 446 only when pressed.
    EXPECT_GT (released.getPixelAt (355, 404).getAlpha(), 0);
    EXPECT_EQ (pressed.getPixelAt (355, 404).getAlpha(), 0);
    EXPECT_EQ (released.getPixelAt (355, 446).getAlpha(), 0);
    EXPECT_GT (pressed.getPixelAt (355, 446).getAlpha(), 0);
    // Other plates stay where they are.
    EXPECT_EQ (released.getPixelAt (995, 404), pressed.getPixelAt (995, 404));

    Scene tagUp (PunkDogAssets::shared());
    Scene tagDown (PunkDogAssets::shared());
    tagDown.state.pressedControl = SkinControlAction::exportSelection;
    const auto tagReleased = tagUp.render();
    const auto tagPressed = tagDown.render();
    const juce::Point<int> inside { 1080, 360 }; // on the tag, below its lettering
    // Pressing export darkens the name tag by more than 0.1 in brightness at a point clear of its
    // lettering.
    EXPECT_LT (tagPressed.getPixelAt (inside.x, inside.y).getBrightness(),
               tagReleased.getPixelAt (inside.x, inside.y).getBrightness() - 0.1f);
    EXPECT_TRUE (isPinkish (tagPressed.getPixelAt (1003, 340))) << "inner frame";
}

TEST (PunkDogSkin, PausedStatusBlinksOncePerSecond)
{
    Scene scene (noImages());
    scene.peaks.clear();
    scene.state.capturePaused = true;
    const juce::Rectangle<int> status { 405, 316, 360, 34 };
    // Counts only strongly opaque pink in the status rectangle, so faint blending does not
    // register as visible text.
    const auto pinkIn = [&] {
        return countPixels (scene.render(), status,
                            [] (juce::Colour c) { return isPinkish (c) && c.getAlpha() > 150; });
    };

    // The pause is first seen at 5000 ms. The text shows through 5900, is hidden at 6100 (1.1 s
    // in), and shows again at 7050 (2.05 s in).
    scene.now = 5000.0;
    EXPECT_GT (pinkIn(), 20) << "visible when the pause begins";
    scene.now = 5900.0;
    EXPECT_GT (pinkIn(), 20);
    scene.now = 6100.0;
    EXPECT_EQ (pinkIn(), 0) << "hidden in the second second";
    scene.now = 7050.0;
    EXPECT_GT (pinkIn(), 20) << "visible again";

    scene.state.capturePaused = false;
    scene.now = 7100.0;
    // This render lets the renderer see the pause end before the next pause begins.
    scene.render();
    scene.state.capturePaused = true;
    // 8200 is 3.2 s after the first pause began, which would fall in a hidden second. Visible text
    // therefore shows that the phase restarts with each new pause.
    scene.now = 8200.0;
    EXPECT_GT (pinkIn(), 20) << "a new pause starts visible";

    scene.state.captureFailed = true;
    // 9300 is 1.1 s into the pause that began at 8200, a hidden second, yet a failure keeps the
    // text visible.
    scene.now = 9300.0;
    EXPECT_GT (pinkIn(), 20) << "an error always shows";
}

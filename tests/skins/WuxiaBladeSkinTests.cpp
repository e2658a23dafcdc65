/*
 * Checks the Wuxia Blade skin's description, layout and single export control, and then its
 * renderer. The renderer checks cover the geometry at several view widths, the colour ramp across
 * the columns, the blink timing and the status text. Pixel tests render a skintest::SkinScene at a
 * set clock time and state, then compare two renders region by region. sameIn and differingIn do
 * the comparing, and visibleBounds finds where ink lands. Coordinates are design pixels, which
 * equal view pixels at the default width of 1160.
 */
#include "skins/SkinRegistry.h"
#include "skins/WuxiaBladeSkin.h"

#include "support/SkinTestScene.h"

#include <gtest/gtest.h>

#include <cmath>

// The Wuxia Blade skin drawn into images at known clock times and states, checked by pixels.

namespace
{
    constexpr int designWidth = 1160, designHeight = 360;

    using Scene = skintest::SkinScene<WuxiaWaveformRenderer>;

    /** The skin at a width, eyes open, every column a peak of +-0.5. */
    struct WuxiaScene : Scene
    {
        // Every column gets the same peak of ±0.5, so the waveform is a uniform band unless a test
        // refills it.
        explicit WuxiaScene (int width = designWidth) : Scene ({ designWidth, designHeight }, width)
        {
            fillPeaks (-0.5f, 0.5f);
        }
        // Takes the assets explicitly. Passing an empty WuxiaAssets renders with every picture
        // missing.
        WuxiaScene (int width, const WuxiaAssets& assets)
            : Scene ({ designWidth, designHeight }, width, SkinAssetSource<WuxiaAssets> (assets))
        {
            fillPeaks (-0.5f, 0.5f);
        }
    };

    // Stops at the first differing pixel. An empty area compares as equal.
    bool sameIn (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    }

    int differingIn (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
    {
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
        return count;
    }

    // Compares red, green and blue only, so alpha differences are ignored.
    void expectNear (juce::Colour actual, juce::Colour expected, int tolerance, const juce::String& what)
    {
        EXPECT_NEAR (actual.getRed(), expected.getRed(), tolerance) << what;
        EXPECT_NEAR (actual.getGreen(), expected.getGreen(), tolerance) << what;
        EXPECT_NEAR (actual.getBlue(), expected.getBlue(), tolerance) << what;
    }

    /** Bounding box of the pixels at least this opaque. */
    juce::Rectangle<int> visibleBounds (const juce::Image& image, juce::Rectangle<int> area, int minimumAlpha)
    {
        // Starts inverted, with left at the right edge and right at the left edge. If no pixel
        // qualifies, the result has right ≤ left and isEmpty() is true, which the status-line test
        // relies on.
        int left = area.getRight(), top = area.getBottom(), right = area.getX(), bottom = area.getY();
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y).getAlpha() >= minimumAlpha)
                {
                    left = std::min (left, x);
                    // Adds one to make the right and bottom edges exclusive, so a single pixel at
                    // x gives a width of 1.
                    right = std::max (right, x + 1);
                    top = std::min (top, y);
                    bottom = std::max (bottom, y + 1);
                }
        return juce::Rectangle<int>::leftTopRightBottom (left, top, right, bottom);
    }

    // These are the same eye windows the artwork tests use for the blink patch.
    const juce::Rectangle<int> leftEye { 203, 140, 41, 31 }, rightEye { 247, 140, 42, 31 };
}

TEST (WuxiaBladeSkin, DescribesItselfLayoutAndOneExportControl)
{
    const WuxiaBladeSkin skin;
    EXPECT_EQ (skin.id(), SkinId::wuxiaBlade);
    EXPECT_EQ (skin.displayName(), "WUXIA BLADE");
    EXPECT_EQ (skin.designSize(), juce::Point<int> (1160, 360));

    const auto layout = skin.layout();
    EXPECT_EQ (layout.waveformBounds, juce::Rectangle<int> (0, 0, 1160, 360));
    // The decoration is only a 1×1 placeholder at the origin, because the renderer draws
    // everything.
    EXPECT_EQ (layout.decorationBounds, juce::Rectangle<int> (0, 0, 1, 1));
    EXPECT_EQ (layout.dragHandleBounds, juce::Rectangle<int> (35, 44, 285, 138));
    EXPECT_EQ (layout.resizeHandleBounds, juce::Rectangle<int> (1127, 326, 24, 24));
    EXPECT_FALSE (skin.usesPerPixelWindowHitTest());

    const auto controls = skin.controlRegions();
    ASSERT_EQ (controls.size(), 1u);
    EXPECT_EQ (controls[0].action, SkinControlAction::exportSelection);
    EXPECT_EQ (controls[0].bounds, juce::Rectangle<int> (611, 26, 146, 116));
    EXPECT_FALSE (controls[0].requiresSelection);
    EXPECT_FALSE (controls[0].suppressPressedLook);

    auto decoration = skin.createDecoration();
    ASSERT_NE (decoration, nullptr);
    bool clicksSelf = true, clicksChildren = true;
    decoration->getInterceptsMouseClicks (clicksSelf, clicksChildren);
    EXPECT_FALSE (clicksSelf);

    // The registry makes it by id but does not offer it.
    auto made = SkinRegistry::create (SkinId::wuxiaBlade);
    ASSERT_NE (made, nullptr);
    EXPECT_EQ (made->id(), SkinId::wuxiaBlade);
    const auto offered = SkinRegistry::availableSkins();
    EXPECT_EQ (std::count (offered.begin(), offered.end(), SkinId::wuxiaBlade), 0);
}

TEST (WuxiaBladeSkin, GeometryScalesWithTheViewWidth)
{
    const struct
    {
        int width;
        juce::Rectangle<float> bounds, plot;
        int plotLeft, plotRight;
    } cases[] = {
        { 1160, { 0, 0, 1160, 360 }, { 190, 224, 778, 51 }, 190, 968 },
        { 580, { 0, 0, 580, 180 }, { 95, 112, 389, 25.5f }, 95, 484 },
        { 387, { 0, 0, 387, 120.103f }, { 63.388f, 74.731f, 259.562f, 17.015f }, 63, 323 },
    };
    const WuxiaWaveformRenderer renderer;
    for (auto& c : cases)
    {
        // The height passed in is truncated: for width 387 it is 387*360/1160 = 120. The expected
        // bounds height is 120.103, so the geometry takes its height from the width, not from the
        // rectangle.
        const auto g = renderer.geometryFor ({ 0, 0, c.width, c.width * 360 / 1160 });
        EXPECT_NEAR (g.bounds.getWidth(), c.bounds.getWidth(), 0.01f) << c.width;
        EXPECT_NEAR (g.bounds.getHeight(), c.bounds.getHeight(), 0.01f) << c.width;
        EXPECT_NEAR (g.plotArea.getX(), c.plot.getX(), 0.01f) << c.width;
        EXPECT_NEAR (g.plotArea.getY(), c.plot.getY(), 0.01f) << c.width;
        EXPECT_NEAR (g.plotArea.getWidth(), c.plot.getWidth(), 0.01f) << c.width;
        EXPECT_NEAR (g.plotArea.getHeight(), c.plot.getHeight(), 0.01f) << c.width;
        // plotLeft and plotRight are rounded to whole pixels, not truncated. At width 387 the plot
        // spans 63.388 to 322.95, which gives 63 and 323.
        EXPECT_EQ (g.plotLeft, c.plotLeft) << c.width;
        EXPECT_EQ (g.plotRight, c.plotRight) << c.width;
        EXPECT_FALSE (g.restrictToPlotArea);
    }
}

TEST (WuxiaBladeSkin, AudioOnlyTicksRepaintTheBladeAndEyesWhereEverythingThatMovesLies)
{
    // Between state changes only the waveform, the crescents' pulse and the blink change.
    WuxiaScene scene;
    scene.select (400, 600, false);
    const auto first = scene.render();
    // The blink cycle is 5200 ms. Twenty whole cycles plus 200 ms lands inside the closed-eye
    // window (120 to 499 ms), so this render differs in the eyes as well as in the audio.
    scene.now = 5200.0 * 20 + 200.0; // 0.2 s into a blink, another pulse phase
    scene.fillPeaks (-0.9f, 0.2f);   // other audio
    const auto second = scene.render();
    // Any pixel that changes outside this rectangle counts against it. The rectangle must hold the
    // waveform, the pulsing crescents and the blink.
    const auto area = scene.renderer.audioDependentArea (scene.state.geometry);
    int changedOutside = 0, changedInside = 0;
    for (int y = 0; y < first.getHeight(); ++y)
        for (int x = 0; x < first.getWidth(); ++x)
            if (first.getPixelAt (x, y) != second.getPixelAt (x, y))
                (area.contains (x, y) ? changedInside : changedOutside) += 1;
    EXPECT_GT (changedInside, 1000);
    EXPECT_EQ (changedOutside, 0);
    // A third of the window is 139200 pixels, which keeps the per-tick repaint small.
    EXPECT_LT (area.getWidth() * area.getHeight(), 1160 * 360 / 3) << "a third of the window at most";
}

TEST (WuxiaBladeSkin, ColumnsShadeFromCyanThroughVioletAndMagentaToScarletInsideTheBlade)
{
    // The three exact stops fall at t = 0, 0.34 and 0.68. The last column only comes within 2 per
    // channel of the end colour, so that stop is checked with expectNear.
    EXPECT_EQ (WuxiaWaveformRenderer::columnColour (0.0f), juce::Colour (0xFF23CFFF));
    EXPECT_EQ (WuxiaWaveformRenderer::columnColour (0.34f), juce::Colour (0xFFAB51FF));
    EXPECT_EQ (WuxiaWaveformRenderer::columnColour (0.68f), juce::Colour (0xFFFF42CD));
    expectNear (WuxiaWaveformRenderer::columnColour (0.999f), juce::Colour (0xFFFF4438), 2, "last column");

    WuxiaScene scene;
    const auto image = scene.render();
    const auto cy = juce::roundToInt (scene.state.geometry.plotArea.getCentreY());
    const auto left = scene.state.geometry.plotLeft;
    // 778 is the plot width at the design size, from the geometry test.
    const float width = 778.0f;
    // Drawn over the blade's dark flat, each column shows its own colour (the hand covers the
    // first few columns, so the start is read just right of the guard).
    const struct
    {
        float t;
        juce::Colour colour;
    } stops[] = { { 0.034f, WuxiaWaveformRenderer::columnColour (0.034f) },
                  { 0.34f, juce::Colour (0xFFAB51FF) },
                  { 0.68f, juce::Colour (0xFFFF42CD) },
                  { 0.995f, WuxiaWaveformRenderer::columnColour (0.995f) } };
    // Each column half-covers two pixels, so a pixel mixes its column with the blade's dark
    // flat: compare hues, and require the colour to dominate.
    for (auto& stop : stops)
    {
        // Maps t to a pixel column. For example, t = 0.34 gives 190 + round(264.52) = 455.
        const auto x = left + juce::roundToInt (stop.t * width);
        const auto pixel = image.getPixelAt (x, cy);
        auto hueGap = std::abs (pixel.getHue() - stop.colour.getHue());
        // Hue wraps around, so a gap above one half is measured the other way. For example, 0.98
        // against 0.01 is 0.03.
        hueGap = std::min (hueGap, 1.0f - hueGap);
        EXPECT_LT (hueGap, 0.02f) << "t = " << stop.t << ": " << pixel.toString() << " for " << stop.colour.toString();
        EXPECT_GT (pixel.getBrightness(), 0.8f * stop.colour.getBrightness()) << "t = " << stop.t;
    }
    // Nothing of the waveform leaks past the blade's point or above its top edge.
    const auto tip = image.getPixelAt (975, 251);
    // x = 975 lies past plotRight (968). A pixel with blue at least equal to red is steel rather
    // than waveform scarlet.
    EXPECT_GE (tip.getBlue(), tip.getRed()) << "steel, not scarlet, at the point";
    const auto aboveBlade = image.getPixelAt (600, 212);
    EXPECT_EQ (aboveBlade.getAlpha(), 0);
}

TEST (WuxiaBladeSkin, BlinksForAFewTenthsOfASecondEveryCycleUnlessPaused)
{
    // The eyes are closed at 120 and 499 ms and open at 110 and 500 ms. The window repeats every
    // 5200 ms, so 5500 ms is closed. A paused capture never blinks.
    EXPECT_FALSE (WuxiaWaveformRenderer::eyesClosedAt (110.0, false));
    EXPECT_TRUE (WuxiaWaveformRenderer::eyesClosedAt (120.0, false));
    EXPECT_TRUE (WuxiaWaveformRenderer::eyesClosedAt (499.0, false));
    EXPECT_FALSE (WuxiaWaveformRenderer::eyesClosedAt (500.0, false));
    EXPECT_TRUE (WuxiaWaveformRenderer::eyesClosedAt (5200.0 + 300.0, false));
    EXPECT_FALSE (WuxiaWaveformRenderer::eyesClosedAt (300.0, true));

    WuxiaScene scene;
    const auto open = scene.render();
    const struct
    {
        double seconds;
        bool paused;
        bool closed;
    } cases[] = { { 0.11, false, false }, { 0.12, false, true }, { 0.3, false, true },
                  { 0.5, false, false },  { 0.3, true, false },  { 5.5, false, true } };
    for (auto& c : cases)
    {
        // Case times are in seconds and the scene clock runs in milliseconds.
        scene.now = c.seconds * 1000.0;
        scene.state.capturePaused = c.paused;
        const auto image = scene.render();
        const auto what = juce::String (c.seconds) + (c.paused ? " paused" : "");
        if (c.closed)
        {
            EXPECT_GT (differingIn (open, image, leftEye), 100) << what;
            EXPECT_GT (differingIn (open, image, rightEye), 100) << what;
        }
        else
        {
            EXPECT_TRUE (sameIn (open, image, leftEye.getUnion (rightEye))) << what;
        }
        // The blink touches nothing outside the eyes.
        const juce::Rectangle<int> face { 150, 60, 200, 150 };
        // The face rectangle contains both eyes. Equal counts of changed pixels mean nothing else
        // in the face changed.
        EXPECT_EQ (differingIn (open, image, face), differingIn (open, image, leftEye.getUnion (rightEye))) << what;
    }
}

TEST (WuxiaBladeSkin, PressedSlashLogoSitsLowerNarrowerAndDimmer)
{
    WuxiaScene scene;
    const auto up = scene.render();
    scene.state.pressedControl = SkinControlAction::exportSelection;
    const auto pressed = scene.render();

    const juce::Rectangle<int> logo { 622, 34, 124, 104 };
    // Counting only pixels with alpha of at least 60 ignores faint antialiasing at the logo's
    // edges.
    const auto upBox = visibleBounds (up, logo, 60);
    const auto pressedBox = visibleBounds (pressed, logo, 60);
    ASSERT_FALSE (upBox.isEmpty());
    // Pressing moves the logo down 3 or 4 pixels, moves it right by at least 1 and makes it at
    // least 1 pixel narrower.
    EXPECT_GE (pressedBox.getY() - upBox.getY(), 3);
    EXPECT_LE (pressedBox.getY() - upBox.getY(), 4);
    EXPECT_GE (pressedBox.getX() - upBox.getX(), 1);
    EXPECT_LE (pressedBox.getWidth(), upBox.getWidth() - 1);

    int upAlpha = 0, pressedAlpha = 0;
    for (int y = logo.getY(); y < logo.getBottom(); ++y)
        for (int x = logo.getX(); x < logo.getRight(); ++x)
        {
            upAlpha = std::max (upAlpha, (int) up.getPixelAt (x, y).getAlpha());
            pressedAlpha = std::max (pressedAlpha, (int) pressed.getPixelAt (x, y).getAlpha());
        }
    // The peak alpha drops from about 250 to about 209, so the pressed logo is dimmer.
    EXPECT_NEAR (upAlpha, 250, 3);
    EXPECT_NEAR (pressedAlpha, 209, 3);

    // Another pressed control does not press the logo; nothing else moves.
    scene.state.pressedControl = SkinControlAction::preview;
    EXPECT_TRUE (sameIn (up, scene.render(), up.getBounds()));
    // Rows from 150 down are identical while the export control is pressed, so pressing changes
    // only the logo above them.
    EXPECT_TRUE (sameIn (up, pressed, { 0, 150, 1160, 210 }));
}

TEST (WuxiaBladeSkin, StatusLineAndEndLabels)
{
    ReplayWaveformRenderState state;
    EXPECT_EQ (WuxiaWaveformRenderer::statusText (state), "");
    state.captureFailed = true;
    EXPECT_EQ (WuxiaWaveformRenderer::statusText (state), "SYSTEM AUDIO NEEDS PERMISSION");
    state.hasSelection = true;
    state.selectionStartSeconds = 1.0;
    state.selectionEndSeconds = 2.5;
    state.selectionDurationSeconds = 1.5;
    // captureFailed is still true here, so a selection's times take precedence over the permission
    // message. Times show two decimals, laid out as start - end, three spaces, then the duration.
    EXPECT_EQ (WuxiaWaveformRenderer::statusText (state), "1.00s - 2.50s   1.50s");

    WuxiaScene scene;
    const juce::Rectangle<int> statusRow { 405, 318, 470, 24 };
    const auto quiet = scene.render();
    // A threshold of 1 counts any ink at all, so even a faint glyph would fail this check.
    EXPECT_TRUE (visibleBounds (quiet, statusRow, 1).isEmpty())
        << "nothing is written without a selection or a failure";

    scene.state.captureFailed = true;
    const auto failed = scene.render();
    const auto written = visibleBounds (failed, statusRow, 128);
    ASSERT_FALSE (written.isEmpty());
    EXPECT_NEAR (written.getCentreX(), 640, 6) << "centred";
    int scarletInk = 0, otherInk = 0;
    for (int x = written.getX(); x < written.getRight(); ++x)
        for (int y = written.getY(); y < written.getBottom(); ++y)
        {
            const auto c = failed.getPixelAt (x, y);
            if (c.getAlpha() < 128)
                continue;
            // The ink must be within 3 per channel of the ramp's scarlet end colour.
            const auto isScarlet = std::abs (c.getRed() - 0xFF) <= 3 && std::abs (c.getGreen() - 0x44) <= 3
                && std::abs (c.getBlue() - 0x38) <= 3;
            (isScarlet ? scarletInk : otherInk) += 1;
        }
    EXPECT_GT (scarletInk, 50);
    EXPECT_EQ (otherInk, 0);

    // The left end label reads -60s whatever the window length.
    scene.state.captureFailed = false;
    scene.state.visibleSeconds = 10.0;
    // The quiet render used the default visibleSeconds. An identical label region after changing
    // it shows that the label ignores the window length.
    EXPECT_TRUE (sameIn (quiet, scene.render(), { 186, 292, 60, 24 }));
}

TEST (WuxiaBladeSkin, SelectionBandCrescentsAndHandlesStayInsideTheBladeUnderTheHand)
{
    WuxiaScene plain;
    const auto before = plain.render();

    WuxiaScene scene;
    const auto left = scene.state.geometry.plotLeft;
    scene.select (left, 600, false);
    const auto image = scene.render();

    // The band tints the flat red between the edges; the selected waveform is pink.
    const auto cy = juce::roundToInt (scene.state.geometry.plotArea.getCentreY());
    // (400, 272) is inside the selection, below the waveform's centre row but still within the
    // plot, which runs from 224 to 275.
    const auto band = image.getPixelAt (400, 272);
    EXPECT_GT (band.getRed(), band.getBlue() + 20);
    const auto wave = image.getPixelAt (400, cy);
    expectNear (wave, juce::Colour (0xFFFF5472), 24, "selected column");

    // Handle squares sit on the edges just inside the plot's top and bottom.
    const auto handle = image.getPixelAt (600, 227);
    EXPECT_EQ (handle.getAlpha(), 255);
    EXPECT_LT (handle.getBrightness(), 0.5f);

    // A crescent lights up the end edge, nothing is drawn outside the blade.
    EXPECT_GT (differingIn (before, image, { 601, cy - 20, 12, 40 }), 20);
    // Bands above and below the blade stay untouched: rows 195–214 and 290–319.
    EXPECT_TRUE (sameIn (before, image, { 560, 195, 80, 20 }));
    EXPECT_TRUE (sameIn (before, image, { 560, 290, 80, 30 }));

    // The hand and guard are laid over the start crescent.
    const juce::Rectangle<int> guard { 185, 200, 14, 96 };
    // The start crescent at plotLeft (190) is drawn before the guard, so the guard hides it
    // completely.
    EXPECT_TRUE (sameIn (before, image, guard));
}

TEST (WuxiaBladeSkin, HoverReadoutAndResizeGrip)
{
    WuxiaScene scene;
    const auto before = scene.render();
    scene.state.hoverX = 500;
    scene.state.hoverSeconds = 12.345;
    const auto image = scene.render();
    // A 70-pixel-wide box centred on hoverX 500 holds the readout.
    const juce::Rectangle<int> box { 465, 168, 70, 22 };
    EXPECT_GT (differingIn (before, image, box), 500);
    EXPECT_EQ (image.getPixelAt (500, 168), juce::Colour (0xFFFF5A30)) << "ember outline";
    // Outside the plot's columns no readout.
    scene.state.hoverX = 100;
    EXPECT_TRUE (sameIn (before, scene.render(), { 40, 160, 150, 40 }));

    juce::Image grip (juce::Image::ARGB, 40, 40, true);
    {
        juce::Graphics g (grip);
        // The grip is painted at 1.0 scale into a 24-pixel square at (8, 8). Its stroke reaches
        // the bottom-right at (29, 29), and the top-left at (12, 12) stays empty.
        WuxiaBladeSkin().paintResizeHandle (g, { 8.0f, 8.0f, 24.0f, 24.0f }, 1.0f);
    }
    const auto stroke = grip.getPixelAt (29, 29);
    EXPECT_GT (stroke.getAlpha(), 60);
    EXPECT_GT (stroke.getRed(), stroke.getBlue());
    EXPECT_EQ (grip.getPixelAt (12, 12).getAlpha(), 0);
}

TEST (WuxiaBladeSkin, MissingPicturesAreSkippedWhileLinesAndTextsAreDrawn)
{
    const WuxiaAssets none {};
    // An empty WuxiaAssets gives every picture as missing. The renderer skips them but still draws
    // lines and text.
    WuxiaScene scene (designWidth, none);
    scene.state.captureFailed = true;
    const auto image = scene.render();
    const auto cy = juce::roundToInt (scene.state.geometry.plotArea.getCentreY());
    // Without assets, (300, 100), where the swordswoman would be, is left transparent.
    EXPECT_EQ (image.getPixelAt (300, 100).getAlpha(), 0) << "no swordswoman";
    EXPECT_GT (image.getPixelAt (500, cy).getAlpha(), 200) << "columns still drawn";
    EXPECT_FALSE (visibleBounds (image, { 405, 318, 470, 24 }, 128).isEmpty()) << "status still written";
}

TEST (WuxiaBladeSkin, HalfScaleKeepsTheLayersInPlace)
{
    // At 580 the view is half size (580 × 180), so design positions halve. The blade's top at
    // design 215 becomes 107.5, which puts row 104 above it.
    WuxiaScene scene (580);
    scene.select (150, 300, false);
    const auto image = scene.render();
    const auto cy = juce::roundToInt (scene.state.geometry.plotArea.getCentreY());
    EXPECT_EQ (image.getWidth(), 580);
    EXPECT_GT (image.getPixelAt (400, cy).getAlpha(), 200) << "a column inside the half-size blade";
    EXPECT_EQ (image.getPixelAt (400, 104).getAlpha(), 0) << "above the blade";
    // (120, 80) is design (240, 160), inside her face, so it must be fully opaque at half scale
    // too.
    EXPECT_EQ (image.getPixelAt (120, 80).getAlpha(), 255) << "her face";
}

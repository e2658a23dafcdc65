// The KAL panel rendered into images at full and half size: the pixels that carry
// meaning, the ruler's label texts and the pause blink. Rendered images are kept in
// <build>/test-output for review.

#include "skins/KalSkin.h"
#include "support/ViewTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    // Reference colours the checks expect the KAL renderer to produce: paper is the background,
    // ink the normal drawing colour and signalColour the highlight for the live lamp, snap,
    // normalize and snapped selection.
    const juce::Colour paper { 0xFFE9E7E1 };
    const juce::Colour ink { 0xFF11110F };
    const juce::Colour signalColour { 0xFFFF5722 };
    const juce::Colour disabledExport { 0xFF6E6D67 };
    // Largest difference allowed in each of red, green and blue before near() reports a mismatch.
    constexpr int noiseTolerance = 4;

    struct Render
    {
        float scale;
        juce::Image image;

        // Maps a design coordinate to a pixel by multiplying by the scale and flooring. For
        // example, (16.5, 31.5) reads pixel (16, 31) at full size and (8, 15) at half size.
        juce::Colour at (float designX, float designY) const
        {
            return image.getPixelAt ((int) std::floor (designX * scale), (int) std::floor (designY * scale));
        }
    };

    ::testing::AssertionResult near (juce::Colour actual, juce::Colour expected, int tolerance = noiseTolerance)
    {
        // Each channel is checked on its own and alpha is ignored. The result passes only when all
        // three differences are within tolerance, and a failure message shows both colours.
        const int dr = std::abs (actual.getRed() - expected.getRed());
        const int dg = std::abs (actual.getGreen() - expected.getGreen());
        const int db = std::abs (actual.getBlue() - expected.getBlue());
        if (dr <= tolerance && dg <= tolerance && db <= tolerance)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
            << "got " << actual.toDisplayString (false) << ", expected " << expected.toDisplayString (false);
    }

    // Builds a state for the full panel, 1160 by 218 design pixels scaled, so 580 by 109 at half
    // size. audioReceived is set because the lamp cases tie an unpaused, unfailed state with
    // received audio to LIVE.
    ReplayWaveformRenderState baseState (const KalRenderer& renderer, float scale)
    {
        ReplayWaveformRenderState state;
        state.geometry =
            renderer.geometryFor ({ 0, 0, juce::roundToInt (1160 * scale), juce::roundToInt (218 * scale) });
        state.audioReceived = true;
        return state;
    }

    Render render (KalRenderer& renderer, const ReplayWaveformRenderState& state, float scale, const juce::String& name)
    {
        // The image starts cleared to transparent. The Graphics sits in its own block so it is
        // destroyed before the image is written out.
        juce::Image image (juce::Image::ARGB, juce::roundToInt (1160 * scale), juce::roundToInt (218 * scale), true);
        {
            juce::Graphics g (image);
            renderer.paint (g, state);
        }
        const auto file =
            viewtest::testOutputFolder().getChildFile ("kal_" + name + "_" + juce::String (scale, 1) + ".png");
        // JUCE's FileOutputStream appends to an existing file, so the old PNG is removed first;
        // otherwise each run would stack another image after it.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
        return { scale, image };
    }

    int countInkPixels (const Render& r, juce::Rectangle<int> designArea)
    {
        int count = 0;
        // The design rectangle is scaled and rounded to whole pixels. Each pixel darker than
        // brightness 0.4 counts as ink, which is how the tests tell whether the status word was
        // drawn.
        const auto area = (designArea.toFloat() * r.scale).toNearestInt();
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (r.image.getPixelAt (x, y).getBrightness() < 0.4f)
                    ++count;
        return count;
    }

    /** How far the pixel has moved from paper toward the colour (0 = paper, 1 = colour). */
    float coverage (juce::Colour actual, juce::Colour colour)
    {
        const float dr = (float) colour.getRed() - (float) paper.getRed();
        const float dg = (float) colour.getGreen() - (float) paper.getGreen();
        const float db = (float) colour.getBlue() - (float) paper.getBlue();
        const float ar = (float) actual.getRed() - (float) paper.getRed();
        const float ag = (float) actual.getGreen() - (float) paper.getGreen();
        const float ab = (float) actual.getBlue() - (float) paper.getBlue();
        // Projects the pixel's offset from paper onto the paper-to-colour vector and divides by
        // that vector's squared length. Anti-aliased edges give fractions, and results can fall
        // outside 0 to 1. The colour must differ from paper, or the divisor is zero.
        return (ar * dr + ag * dg + ab * db) / (dr * dr + dg * dg + db * db);
    }

    /** Thin design lines cover whole pixels at full size and about half of two pixels at half size. */
    float thinLineCoverage (float scale) { return scale >= 1.0f ? 0.95f : 0.4f; }

    // Parameterised by the render scale; the instantiation below runs every TEST_P at 1.0 and 0.5.
    class KalRendering : public ::testing::TestWithParam<float>
    {
    };
}

TEST_P (KalRendering, LampFollowsTheCaptureState)
{
    const float scale = GetParam();
    KalRenderer renderer;
    // A fixed clock keeps any time-dependent drawing, such as the pause blink, the same on every
    // run.
    renderer.setClockForTesting ([] { return 0.0; });

    struct Case
    {
        bool received;
        bool paused;
        bool failed;
        const char* word;
        juce::Colour lamp;
    };
    // Only LIVE lights the lamp in the signal colour. The last case sets both paused and failed
    // and expects ERROR, so a failure outranks a pause.
    const Case cases[] = {
        { false, false, false, "WAITING", ink },
        { true, false, false, "LIVE", signalColour },
        { true, true, false, "PAUSED", ink },
        { true, true, true, "ERROR", ink },
    };

    for (const auto& c : cases)
    {
        auto state = baseState (renderer, scale);
        state.audioReceived = c.received;
        state.capturePaused = c.paused;
        state.captureFailed = c.failed;
        EXPECT_EQ (KalRenderer::statusWordFor (state), c.word);

        const auto r = render (renderer, state, scale, juce::String ("lamp_") + c.word);
        EXPECT_TRUE (near (r.at (16.5f, 31.5f), c.lamp)) << c.word;
        // The status word is drawn in ink inside design area {26, 15, 76, 33}; more than 10 dark
        // pixels there means text was painted.
        EXPECT_GT (countInkPixels (r, { 26, 15, 76, 33 }), 10) << c.word << " is drawn";
    }
}

TEST_P (KalRendering, KeysShowSelectionSnapAndPressedState)
{
    const float scale = GetParam();
    KalRenderer renderer;
    // Design points inside the fills of the export, snap and normalize keys, used below to read
    // each key's state.
    const juce::Point<float> exportFill { 944.0f, 177.0f };
    const juce::Point<float> snapFill { 18.0f, 177.0f };
    const juce::Point<float> normalizeFill { 714.0f, 177.0f };

    auto state = baseState (renderer, scale);
    auto r = render (renderer, state, scale, "keys_idle");
    // With no selection the export key shows its disabled grey rather than ink.
    EXPECT_TRUE (near (r.at (exportFill.x, exportFill.y), disabledExport, 1));
    EXPECT_TRUE (near (r.at (snapFill.x, snapFill.y), paper, 1));
    EXPECT_TRUE (near (r.at (normalizeFill.x, normalizeFill.y), paper, 1));

    state.hasSelection = true;
    // Selection edges are given in pixels, not design units, so they are scaled by hand: 400 to
    // 500 design becomes 200 to 250 at half size.
    state.selectionStartX = juce::roundToInt (400 * scale);
    state.selectionEndX = juce::roundToInt (500 * scale);
    state.snapEnabled = true;
    state.selectionNormalized = true;
    r = render (renderer, state, scale, "keys_selection");
    EXPECT_TRUE (near (r.at (exportFill.x, exportFill.y), ink, 1));
    EXPECT_TRUE (near (r.at (snapFill.x, snapFill.y), signalColour, 1));
    EXPECT_TRUE (near (r.at (normalizeFill.x, normalizeFill.y), signalColour, 1));

    state.snapEnabled = false;
    // Snap is turned off here so the darkened fill can only come from the pressed look, paper
    // darkened by 0.18, and not from the snap highlight.
    state.pressedControl = SkinControlAction::toggleSnap;
    r = render (renderer, state, scale, "keys_pressed");
    EXPECT_TRUE (near (r.at (snapFill.x, snapFill.y), paper.darker (0.18f), 1));
}

TEST_P (KalRendering, FullScaleColumnSpansItsHeightAroundTheCentreLine)
{
    const float scale = GetParam();
    KalRenderer renderer;
    auto state = baseState (renderer, scale);
    // One peak per plot column. At half size the plot runs from 61 to 572, giving 511 columns, so
    // the full column is index 127 and the silent one is 255. All other peaks keep their default
    // value.
    const int columns = state.geometry.plotRight - state.geometry.plotLeft;
    std::vector<RollingAudioBuffer::WaveformPeak> peaks ((size_t) columns);
    const int full = columns / 4;
    const int silent = columns / 2;
    peaks[(size_t) full] = { -1.0f, 1.0f, true };
    peaks[(size_t) silent] = { 0.0f, 0.0f, true };
    state.peaks = &peaks;

    const auto r = render (renderer, state, scale, "full_scale_column");
    const int x = state.geometry.plotLeft + full;
    const float top = (70.0f - 53.76f) * scale; // 16.24 design pixels
    const float bottom = (70.0f + 53.76f) * scale;

    EXPECT_TRUE (near (r.image.getPixelAt (x, (int) std::ceil (top)), ink, 2));
    EXPECT_TRUE (near (r.image.getPixelAt (x, (int) std::floor (bottom) - 1), ink, 2));
    EXPECT_TRUE (near (r.image.getPixelAt (x, (int) std::floor (top) - 1), paper));
    EXPECT_TRUE (near (r.image.getPixelAt (x, (int) std::ceil (bottom) + 1), paper));
    // Two pixels to the right, at design height 30, nothing of the full-scale column may bleed in.
    EXPECT_TRUE (near (r.image.getPixelAt (x + 2, (int) (30 * scale)), paper)) << "neighbour column stays empty";

    // A silent column is still drawn one design pixel high, on the centre line.
    const int sx = state.geometry.plotLeft + silent;
    EXPECT_GE (coverage (r.image.getPixelAt (sx, (int) (70 * scale)), ink), thinLineCoverage (scale));
    EXPECT_TRUE (near (r.image.getPixelAt (sx, (int) (66 * scale)), paper));
}

TEST_P (KalRendering, SelectionBandEdgesAndCaps)
{
    const float scale = GetParam();
    KalRenderer renderer;
    auto state = baseState (renderer, scale);
    state.hasSelection = true;
    state.selectionStartX = juce::roundToInt (400 * scale);
    state.selectionEndX = juce::roundToInt (600 * scale);
    state.snapEnabled = true;

    // Inside a selection the background is paper moved 16% toward the edge colour, which is ink or
    // the signal colour depending on selectionSnapped.
    const auto bandExpected = [] (juce::Colour colour) { return paper.interpolatedWith (colour, 0.16f); };

    for (const bool snapped : { false, true })
    {
        state.selectionSnapped = snapped;
        const auto colour = snapped ? signalColour : ink;
        const auto r = render (renderer, state, scale, snapped ? "selection_snapped" : "selection");

        EXPECT_TRUE (near (r.at (500.0f, 30.0f), bandExpected (colour))) << "band, snapped " << snapped;
        EXPECT_TRUE (near (r.at (300.0f, 30.0f), paper)) << "outside the band";
        // Design columns 399 and 400 together hold the start edge. Half size smears a thin line
        // over two pixels, hence the lower threshold from thinLineCoverage.
        EXPECT_GE (coverage (r.at (399.0f, 60.0f), colour), thinLineCoverage (scale)) << "start edge";
        EXPECT_GE (coverage (r.at (400.0f, 60.0f), colour), thinLineCoverage (scale)) << "start edge";
        EXPECT_GE (coverage (r.at (599.0f, 60.0f), colour), thinLineCoverage (scale)) << "end edge";

        // Caps (edge - 8, 6, 16, 8): filled when snapped, outlined otherwise.
        const auto capInside = r.at (403.0f, 10.0f);
        // The inside of the cap distinguishes the two looks. A filled cap must match the signal
        // colour within 2; an outlined cap must still show paper.
        EXPECT_TRUE (near (capInside, snapped ? signalColour : paper, snapped ? 2 : noiseTolerance));
        EXPECT_TRUE (near (r.at (393.0f, 10.0f), colour, 2)) << "cap side";
    }
}

TEST_P (KalRendering, SelectedColumnsTakeTheSelectionColour)
{
    const float scale = GetParam();
    KalRenderer renderer;
    auto state = baseState (renderer, scale);
    const int columns = state.geometry.plotRight - state.geometry.plotLeft;
    std::vector<RollingAudioBuffer::WaveformPeak> peaks ((size_t) columns, { -0.5f, 0.5f, true });
    state.peaks = &peaks;
    state.hasSelection = true;
    state.selectionStartX = juce::roundToInt (400 * scale);
    state.selectionEndX = juce::roundToInt (600 * scale);
    state.snapEnabled = true;
    state.selectionSnapped = true;

    const auto r = render (renderer, state, scale, "selected_columns");
    EXPECT_TRUE (near (r.at (500.0f, 60.0f), signalColour, 2));
    EXPECT_TRUE (near (r.at (300.0f, 60.0f), ink, 2));
    // Columns of ±0.5 reach 70 − 0.5 × 53.76 = 43.12 in design units, so design height 30 must
    // stay paper above them at both scales.
    EXPECT_TRUE (near (r.at (300.0f, 30.0f), paper)) << "half scale stays below y = 43.12";
}

// Runs every KalRendering test once at full size and once at half size.
INSTANTIATE_TEST_SUITE_P (Scales, KalRendering, ::testing::Values (1.0f, 0.5f));

TEST (KalRuler, LabelsReadTheVisibleWindow)
{
    struct Case
    {
        double visible;
        double pan;
        bool live;
        const char* left;
        const char* k5;
        const char* k10;
        const char* k15;
        const char* k20;
    };
    // The expected labels put tick k at visible × (20 − k) / 20 + pan seconds back. For example,
    // 60 s with pan 2.5 gives −47.5 at k = 5. Tick 20 reads NOW only in the live cases with no
    // pan. The last case shows fractions are dropped when small: −21.02 reads −21.
    const Case cases[] = {
        { 60.0, 0.0, true, "-60 s", "-45", "-30", "-15", "NOW" },
        { 60.0, 2.5, false, "-62.5 s", "-47.5", "-32.5", "-17.5", "-2.5" },
        { 10.0, 0.0, true, "-10 s", "-7.5", "-5", "-2.5", "NOW" },
        { 20.0, 1.02, false, "-21 s", "-16", "-11", "-6", "-1" },
    };

    for (const auto& c : cases)
    {
        ReplayWaveformRenderState state;
        state.visibleSeconds = c.visible;
        state.panSeconds = c.pan;
        state.atLiveEdge = c.live;
        EXPECT_EQ (KalRenderer::leftRulerLabel (state), c.left);
        EXPECT_EQ (KalRenderer::majorTickLabel (state, 5), c.k5);
        EXPECT_EQ (KalRenderer::majorTickLabel (state, 10), c.k10);
        EXPECT_EQ (KalRenderer::majorTickLabel (state, 15), c.k15);
        EXPECT_EQ (KalRenderer::majorTickLabel (state, 20), c.k20);
    }
}

TEST (KalStatus, PausedBlinksOneSecondOnOneSecondOff)
{
    KalRenderer renderer;
    double now = 5000.0;
    renderer.setClockForTesting ([&now] { return now; });
    auto state = baseState (renderer, 1.0f);

    // Rendering an unpaused frame first lets the renderer see the change to paused at 5000. The
    // steps then expect the word from 5000 to 5999, gone from 6000 to 6999 and back at 7000.
    render (renderer, state, 1.0f, "blink_live");
    state.capturePaused = true;
    struct Step
    {
        double time;
        bool visible;
    };
    for (const auto& step : { Step { 5000.0, true }, Step { 5999.0, true }, Step { 6000.0, false },
                              Step { 6999.0, false }, Step { 7000.0, true } })
    {
        now = step.time;
        const auto r = render (renderer, state, 1.0f, "blink");
        EXPECT_EQ (countInkPixels (r, { 26, 15, 76, 33 }) > 10, step.visible) << step.time;
    }

    state.capturePaused = false; // a new pause restarts the phase
    now = 9500.0;
    // The unpaused render at 9500 is what lets the pause seen at 9600 count as a new pause.
    render (renderer, state, 1.0f, "blink");
    state.capturePaused = true;
    now = 9600.0;
    EXPECT_GT (countInkPixels (render (renderer, state, 1.0f, "blink"), { 26, 15, 76, 33 }), 10);
}

TEST (KalSkinDescription, LayoutControlsAndGeometry)
{
    KalSkin skin;
    EXPECT_EQ (skin.id(), SkinId::kal);
    EXPECT_EQ (skin.displayName(), "KAL");
    EXPECT_EQ (skin.designSize(), juce::Point<int> (1160, 218));
    EXPECT_EQ (skin.layout().waveformBounds, juce::Rectangle<int> (0, 0, 1160, 218));
    EXPECT_TRUE (skin.layout().decorationBounds.isEmpty());
    EXPECT_EQ (skin.layout().dragHandleBounds, juce::Rectangle<int> (12, 64, 84, 86));
    EXPECT_EQ (skin.layout().resizeHandleBounds, juce::Rectangle<int> (1145, 202, 14, 15));
    EXPECT_EQ (skin.createDecoration(), nullptr);
    EXPECT_FALSE (skin.usesPerPixelWindowHitTest());
    // The skin starts at half its design size, 580 by 109, the same size as the geometry checked
    // below.
    EXPECT_FLOAT_EQ (skin.resizeLimits().initialScale, 0.5f);

    const auto regions = skin.controlRegions();
    ASSERT_EQ (regions.size(), 6u);
    const SkinControlAction order[] = { SkinControlAction::togglePause,    SkinControlAction::toggleSnap,
                                        SkinControlAction::cycleWaveScale, SkinControlAction::cycleZoom,
                                        SkinControlAction::normalize,      SkinControlAction::exportSelection };
    for (size_t i = 0; i < regions.size(); ++i)
    {
        EXPECT_EQ (regions[i].action, order[i]);
        // Only the last two regions, normalize and export, need a selection to act.
        EXPECT_EQ (regions[i].requiresSelection, i >= 4);
        EXPECT_FALSE (regions[i].suppressPressedLook);
    }
    EXPECT_EQ (regions[5].bounds, juce::Rectangle<int> (940, 173, 200, 38));

    const auto half = KalRenderer().geometryFor ({ 0, 0, 580, 109 });
    EXPECT_EQ (half.plotLeft, 61);
    EXPECT_EQ (half.plotRight, 572);
    // The plot area's width of 511 equals plotRight − plotLeft, the column count the waveform
    // tests rely on. restrictToPlotArea keeps drawing inside it.
    EXPECT_EQ (half.plotArea, juce::Rectangle<float> (61.0f, 7.0f, 511.0f, 56.0f));
    EXPECT_TRUE (half.restrictToPlotArea);
}

TEST (KalSkinDescription, ResizeGripIsTwoDiagonalStrokes)
{
    KalSkin skin;
    juce::Image image (juce::Image::ARGB, 40, 40, true);
    {
        juce::Graphics g (image);
        skin.paintResizeHandle (g, { 10.0f, 10.0f, 28.0f, 30.0f }, 2.0f);
    }
    // Strokes from (r - 4k, b - k) to (r - k, b - 4k) and (r - 9k, b - k) to (r - k, b - 9k).
    EXPECT_GT (image.getPixelAt (33, 35).getAlpha(), 60);
    // The area gives r = 38, b = 40 and k = 2, so the strokes run from (30, 38) to (36, 32) and
    // from (20, 38) to (36, 22). Pixel (33, 35) lies on the first, (28, 30) on the second, and
    // (20, 20) lies off both.
    EXPECT_GT (image.getPixelAt (28, 30).getAlpha(), 60);
    EXPECT_EQ (image.getPixelAt (20, 20).getAlpha(), 0);
}

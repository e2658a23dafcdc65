// The render state the view hands to its skin, and the KAL skin painting a live view.

#include "skins/KalSkin.h"
#include "support/ViewTestSupport.h"
#include "view/ReplayWaveformComponent.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // Holds 2880000 frames; the window tests show this as 60 s, so feeding exactly this many
    // frames fills the buffer.
    constexpr int64_t capacity = 2880000;

    // Produces a sine whose level alternates every 240000 frames. Even blocks are quiet (0.05) and
    // odd blocks are loud (0.8), so frame 120000 is quiet and frame 360000 is loud. The channel
    // number only shifts the phase.
    float bursts (int64_t frame, int channel)
    {
        const bool loud = (frame / 240000) % 2 == 1;
        const float level = loud ? 0.8f : 0.05f;
        return level * (float) std::sin (0.01 * (double) frame + channel);
    }

    // The old file is deleted first because a JUCE FileOutputStream on an existing file writes at
    // its end, which would leave an earlier run's bytes in front of the new PNG.
    void savePng (const juce::Image& image, const juce::String& name)
    {
        const auto file = viewtest::testOutputFolder().getChildFile (name);
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
}

TEST (WaveformRenderState, DefaultsWithoutSelectionAndWithFeatureControlsOff)
{
    auto engine = viewtest::makeEngine();
    ReplayWaveformComponent view (*engine);
    view.setSize (1000, 100);

    // No audio has been fed and no renderer is set, so the plot spans the full 1000-pixel width
    // and the window covers the whole 60 s at the live edge.
    auto state = view.buildRenderState();
    EXPECT_FALSE (state.hasSelection);
    EXPECT_EQ (state.selectionStartX, 0);
    EXPECT_EQ (state.selectionEndX, 0);
    EXPECT_EQ (state.selectionDurationSeconds, 0.0);
    EXPECT_EQ (state.hoverX, -1);
    EXPECT_TRUE (state.atLiveEdge);
    EXPECT_DOUBLE_EQ (state.visibleSeconds, 60.0);
    EXPECT_FALSE (state.audioReceived);
    EXPECT_EQ (state.geometry.plotRight, 1000);
    EXPECT_FALSE (state.geometry.restrictToPlotArea);

    // Stored settings survive but render as defaults while feature controls are off.
    view.featureControlsEnabled = true;
    // Both toggles are made while feature controls are on. The display scale steps from 1 to 2,
    // and the state built afterwards shows whether the stored values are masked.
    view.cycleWaveformDisplayScale();
    view.toggleOnsetSnap();
    view.featureControlsEnabled = false;
    state = view.buildRenderState();
    EXPECT_EQ (state.waveformScale, 1.0f);
    EXPECT_FALSE (state.snapEnabled);
    view.featureControlsEnabled = true;
    state = view.buildRenderState();
    EXPECT_EQ (state.waveformScale, 2.0f);
    EXPECT_TRUE (state.snapEnabled);
}

TEST (WaveformRenderState, SelectionIsClampedToThePlotAndTimedFromTheWindowStart)
{
    auto engine = viewtest::makeEngine();
    viewtest::feedConstant (*engine, capacity, 0.1f);
    ReplayWaveformComponent view (*engine);
    view.setSkinRenderer (std::make_unique<KalRenderer>());
    view.setSize (1160, 218);
    view.featureControlsEnabled = true;
    // Zooming 3x about the plot's right column keeps the pan at 0, so the window holds the newest
    // 960000 frames and starts at capacity - 960000.
    view.setZoomFactorAt (3, view.plotRight()); // the last 20 s, live

    view.selection.setRange (capacity - 1440000, capacity - 480000); // from 30 s back to 10 s back
    engine->setPaused (true);
    // The selection starts 480000 frames (-10 s) before the window start, so its column is clamped
    // to the Kal plot's left edge at 122. Its end falls halfway across the 1022 plot columns. The
    // seconds and duration are not clamped.
    const auto state = view.buildRenderState();
    EXPECT_TRUE (state.hasSelection);
    EXPECT_EQ (state.selectionStartX, 122) << "starts before the window: clamped";
    EXPECT_EQ (state.selectionEndX, 122 + 1022 / 2);
    EXPECT_DOUBLE_EQ (state.selectionStartSeconds, -10.0);
    EXPECT_DOUBLE_EQ (state.selectionEndSeconds, 10.0);
    EXPECT_DOUBLE_EQ (state.selectionDurationSeconds, 20.0);
    EXPECT_DOUBLE_EQ (state.visibleSeconds, 20.0);
    EXPECT_EQ (state.zoomFactor, 3);
    EXPECT_TRUE (state.capturePaused);
    EXPECT_TRUE (state.audioReceived);
    // The description clamps the start to 0 s but keeps the full 20 s duration.
    EXPECT_EQ (view.getSelectionDescription(), "0.00s - 10.00s   20.00s");
}

TEST (WaveformRenderState, KalPaintsALiveViewAtFullAndHalfSize)
{
    auto engine = viewtest::makeEngine();
    viewtest::feed (*engine, capacity, bursts);
    ReplayWaveformComponent view (*engine);
    view.featureControlsEnabled = true;
    view.setSkinRenderer (std::make_unique<KalRenderer>());

    for (const float scale : { 1.0f, 0.5f })
    {
        // Full size is 1160 x 218 and half size is 580 x 109.
        view.setSize (juce::roundToInt (1160 * scale), juce::roundToInt (218 * scale));
        view.selection.setRange (720000, 960000);
        // A refresh is needed after each resize so the peaks match the new plot width, one peak
        // per column.
        view.refreshFromCapture(); // fetch peaks
        ASSERT_EQ (view.buildRenderState().peaks->size(), (size_t) view.plotWidth());

        // The image starts fully transparent, so any pixel the view leaves alone keeps alpha 0.
        juce::Image image (juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
        {
            juce::Graphics g (image);
            view.paintEntireComponent (g, false);
        }
        savePng (image, "kal_view_" + juce::String (scale, 1) + ".png");

        // A loud stretch (frames 240000..480000, 4..8 s) reaches well above the centre line.
        const int loudX = view.frameToX (360000);
        // This row lies 40 design pixels above y 70 and scales with the view, giving 30 at full
        // size and 15 at half size.
        const int highY = juce::roundToInt ((70.0f - 40.0f) * scale);
        // A dark pixel means the waveform was drawn this high.
        EXPECT_LT (image.getPixelAt (loudX, highY).getBrightness(), 0.3f);
        // A quiet stretch (0..4 s) stays near it.
        const int quietX = view.frameToX (120000);
        EXPECT_GT (image.getPixelAt (quietX, highY).getBrightness(), 0.8f);
    }
}

TEST (WaveformRenderState, SwitchingRenderersKeepsTheViewAndDropsThePeaks)
{
    auto engine = viewtest::makeEngine();
    viewtest::feedConstant (*engine, capacity, 0.2f);
    ReplayWaveformComponent view (*engine);
    view.setSize (1160, 218);
    view.featureControlsEnabled = true;
    view.setSkinRenderer (std::make_unique<KalRenderer>());
    view.setZoomFactorAt (3, 600);
    view.selection.setRange (2000000, 2100000);
    // The pressed control is set before the renderer is swapped, so the check below shows that it
    // survives the swap.
    view.setPressedSkinControl (SkinControlAction::cycleZoom);
    view.refreshFromCapture();
    ASSERT_FALSE (view.buildRenderState().peaks->empty());
    const auto pan = view.getPanFrames();

    // Installing a new renderer drops the fetched peaks until the next refresh. Zoom, pan,
    // selection and the pressed control all stay.
    view.setSkinRenderer (std::make_unique<KalRenderer>());
    const auto state = view.buildRenderState();
    EXPECT_TRUE (state.peaks->empty());
    EXPECT_EQ (state.zoomFactor, 3);
    EXPECT_EQ (view.getPanFrames(), pan);
    EXPECT_TRUE (state.hasSelection);
    EXPECT_EQ (state.pressedControl, SkinControlAction::cycleZoom);

    view.setPressedSkinControl (std::nullopt);
    EXPECT_FALSE (view.buildRenderState().pressedControl.has_value());

    view.setSkinRenderer (nullptr); // no renderer: the whole view is the plot
    EXPECT_EQ (view.plotLeft(), 0);
    EXPECT_EQ (view.plotRight(), 1160);
    juce::Image image (juce::Image::ARGB, 1160, 218, true);
    {
        juce::Graphics g (image);
        view.paintEntireComponent (g, false);
    }
    // The image started transparent, so alpha 0 at a point in the middle shows nothing was drawn
    // there.
    EXPECT_EQ (image.getPixelAt (600, 100).getAlpha(), 0) << "nothing is painted without a renderer";
}

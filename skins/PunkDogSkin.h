#pragma once

#include "skins/PunkDogAssets.h"
#include "skins/SkinDefinition.h"
#include "skins/kit/SkinKit.h"

#include <functional>

namespace punkdog
{

    /**
    Punk Dog: a pixel-art hyena with a pink mohawk leaning over a studded leather collar
    whose dark middle is the waveform window; the pink name tag exports, and a row of
    riveted leather plates below the collar holds the feature controls. The shell has a
    transparent background and the window takes clicks only where the picture is
    visible. The waveform view covers the whole skin, so the renderer paints all of it.

    Message thread only, except isInteractiveAtDesignPoint, which only reads the shared
    read-only images and does not allocate once the images are decoded.
*/
    class PunkDogSkin final : public SkinDefinition
    {
    public:
        PunkDogSkin();
        /** Tests: draw from these images instead of the embedded ones (kept by reference). */
        explicit PunkDogSkin (const PunkDogAssets& assetsForTesting);

        bool isInteractiveAtDesignPoint (juce::Point<float> designPoint) const override;
        std::unique_ptr<WaveformSkinRenderer> createWaveformRenderer() const override;
        void paintResizeHandle (juce::Graphics& g, juce::Rectangle<float> handleBounds, float scale) const override;

        /** The octagon of a rectangle with its corners cut off by `cut`. Allocates. */
        static juce::Path makeClippedCornerPanel (juce::Rectangle<float> r, float cut);

    private:
        SkinAssetSource<PunkDogAssets> assets;
    };

    /** Punk Dog's data: offered second in the menu (Ctrl+2), with the feature controls and
        per-pixel hit testing. */
    const SkinRecord& skinRecord();

    /**
    Paints the Punk Dog skin directly in view pixels, multiplying design values by
    s = view width / 1160. Keeps the pause-blink memory and the shell scaled to the
    current size between paints. Message thread only; paint allocates only a few small
    paths and strings (and the scaled shell when the size changes), never per plot column.
*/
    class PunkDogWaveformRenderer final : public WaveformSkinRenderer
    {
    public:
        PunkDogWaveformRenderer() = default;
        /** Tests: draw from these images instead of the embedded ones (kept by reference). */
        explicit PunkDogWaveformRenderer (const PunkDogAssets& assetsForTesting);
        explicit PunkDogWaveformRenderer (SkinAssetSource<PunkDogAssets> source);

        WaveformGeometry geometryFor (juce::Rectangle<int> bounds) const override;
        void paint (juce::Graphics& g, const ReplayWaveformRenderState& state) override;

        /** Tests: the millisecond clock the blink and the live dot read. */
        void setClockForTesting (std::function<double()> clock);

        /** The text of the selection-time plate, e.g. "1.20-3.40  2.20s" or "0.00 s". */
        static juce::String selectionTimeText (const ReplayWaveformRenderState& state);
        /** The texts of the five plates, left to right: snap, normalise, time, wave, zoom. */
        static juce::StringArray plateTexts (const ReplayWaveformRenderState& state);

    private:
        void paintShell (juce::Graphics& g, float s);
        void paintPlot (juce::Graphics& g, const ReplayWaveformRenderState& state, float s) const;
        void paintWaveformColumns (juce::Graphics& g, const ReplayWaveformRenderState& state, float s, int firstX,
                                   int endX) const;
        void paintSelection (juce::Graphics& g, const ReplayWaveformRenderState& state, float s) const;
        void paintBar (juce::Graphics& g, float s) const;
        void paintSelectionCursors (juce::Graphics& g, const ReplayWaveformRenderState& state, float s) const;
        void paintStatus (juce::Graphics& g, const ReplayWaveformRenderState& state, float s, bool pausedVisible) const;
        void paintLiveDot (juce::Graphics& g, const ReplayWaveformRenderState& state, float s, double now) const;
        void paintLabels (juce::Graphics& g, const ReplayWaveformRenderState& state, float s) const;
        void paintHoverBubble (juce::Graphics& g, const ReplayWaveformRenderState& state, float s) const;
        void paintFeatureControls (juce::Graphics& g, const ReplayWaveformRenderState& state, float s) const;
        void paintExportPressedLook (juce::Graphics& g, const ReplayWaveformRenderState& state, float s) const;

        SkinAssetSource<PunkDogAssets> assets;
        // The shell as drawn at the current size, in device pixels: drawing it is then a copy.
        ScaledImageCache shellCache;
        PauseBlink pauseBlink;
        SkinClock clock;
    };
} // namespace punkdog

using punkdog::PunkDogSkin;
using punkdog::PunkDogWaveformRenderer;

#pragma once

#include "skins/SkinDefinition.h"
#include "skins/kit/SkinKit.h"

namespace kal
{

    /**
    KAL: a flat printed-paper instrument panel drawn with vectors and text only. The
    waveform view covers the whole skin, so its renderer paints the entire panel,
    keys included. No decoration, no per-pixel hit testing. Message thread only.
*/
    class KalSkin final : public SkinDefinition
    {
    public:
        KalSkin();

        std::unique_ptr<WaveformSkinRenderer> createWaveformRenderer() const override;
        void paintResizeHandle (juce::Graphics& g, juce::Rectangle<float> handleBounds, float scale) const override;
    };

    /** KAL's data: offered first in the menu (Ctrl+1), with the feature controls. */
    const SkinRecord& skinRecord();

    /**
    Paints the KAL panel in design pixels under a uniform scale of view width / 1160.
    Keeps the pause blink and the panel drawn at the current size between paints. Message thread only; paint does
    not allocate per waveform column.
*/
    class KalRenderer final : public WaveformSkinRenderer
    {
    public:
        KalRenderer();

        WaveformGeometry geometryFor (juce::Rectangle<int> bounds) const override;
        void paint (juce::Graphics& g, const ReplayWaveformRenderState& state) override;
        /** The plot and a margin: everything else shows state, not audio. */
        juce::Rectangle<int> audioDependentArea (const WaveformGeometry& geometry) const override;

        /** The status word for the state: "ERROR", "PAUSED", "LIVE" or "WAITING". */
        static juce::String statusWordFor (const ReplayWaveformRenderState& state);
        /** N(v): one decimal unless v is within 0.05 of a whole number. */
        static juce::String formatRulerValue (double value);
        /** The ruler's left label, e.g. "-60 s". */
        static juce::String leftRulerLabel (const ReplayWaveformRenderState& state);
        /** The label of major tick k (5, 10, 15 or 20). */
        static juce::String majorTickLabel (const ReplayWaveformRenderState& state, int k);

        /** Tests: the clock the pause blink reads, in milliseconds. */
        void setClockForTesting (std::function<double()> clock);

    private:
        static juce::String panelKeyFor (const ReplayWaveformRenderState& state, float scale, const juce::String& word,
                                         bool wordVisible);
        void paintPanelLayers (juce::Graphics& g, const ReplayWaveformRenderState& state, float scale,
                               const juce::String& word, bool wordVisible) const;
        /** The plot: selection band, centre line, waveform and selection edges. */
        void paintPlotLayers (juce::Graphics& g, const ReplayWaveformRenderState& state, float scale) const;
        void paintCachedPanel (juce::Graphics& g, const ReplayWaveformRenderState& state, float scale,
                               const juce::String& word, bool wordVisible);
        void paintBackground (juce::Graphics& g) const;
        void paintStatusWord (juce::Graphics& g, const juce::String& word, bool visible) const;
        void paintGripAndRules (juce::Graphics& g) const;
        void paintWaveform (juce::Graphics& g, const ReplayWaveformRenderState& state, float scale, bool selectionShown,
                            juce::Colour selectionColour) const;
        void paintSelectionBand (juce::Graphics& g, float sx, float ex, juce::Colour colour) const;
        void paintSelectionEdges (juce::Graphics& g, float sx, float ex, juce::Colour colour, bool snapped) const;
        void paintRuler (juce::Graphics& g, const ReplayWaveformRenderState& state) const;
        void paintKeys (juce::Graphics& g, const ReplayWaveformRenderState& state) const;

        juce::Image noiseTile;
        ScaledImageCache panelCache;
        PauseBlink pauseBlink;
        SkinClock clock;
    };
} // namespace kal

using kal::KalRenderer;
using kal::KalSkin;

#pragma once

#include "skins/LostIdolAssets.h"
#include "skins/SkinDefinition.h"
#include "skins/kit/SkinKit.h"

namespace lostidol
{

    /**
    Lost Idol: a cracked stone statue of a woman with closed eyes holding a dark stone
    trough across her body; the trough's opening is the waveform window. Stone shards
    mark the selection edges, stone plaques carry the status and the hover time, and a
    tear runs from her eye while a selection exists. Clicking her face exports. The
    waveform view covers the whole skin, so the renderer paints all of it.

    Message thread only.
*/
    class LostIdolSkin final : public SkinDefinition
    {
    public:
        LostIdolSkin();
        /** Tests: draw from these images instead of the embedded ones (kept by reference). */
        explicit LostIdolSkin (const LostIdolAssets& assetsForTesting);

        std::unique_ptr<WaveformSkinRenderer> createWaveformRenderer() const override;
        void paintResizeHandle (juce::Graphics& g, juce::Rectangle<float> handleBounds, float scale) const override;

    private:
        SkinAssetSource<LostIdolAssets> assets;
    };

    /** Lost Idol's data: not offered in the menu. */
    const SkinRecord& skinRecord();

    /**
    Paints the Lost Idol skin in view pixels, multiplying design values by
    s = view width / 1160. Keeps only the statue and the tear as drawn at the current
    size between paints. Message thread only; a paint at an unchanged size allocates
    only a few small paths and strings, never per plot column.
*/
    class LostIdolWaveformRenderer final : public WaveformSkinRenderer
    {
    public:
        LostIdolWaveformRenderer() = default;
        /** Tests: draw from these images instead of the embedded ones (kept by reference). */
        explicit LostIdolWaveformRenderer (const LostIdolAssets& assetsForTesting);
        explicit LostIdolWaveformRenderer (SkinAssetSource<LostIdolAssets> source);

        WaveformGeometry geometryFor (juce::Rectangle<int> bounds) const override;
        void paint (juce::Graphics& g, const ReplayWaveformRenderState& state) override;
        /** The trough: nothing else changes when only the audio does. */
        juce::Rectangle<int> audioDependentArea (const WaveformGeometry& geometry) const override;

        /** The status plaque's text, empty when no plaque is shown, e.g. "1.20s - 3.40s    2.20s". */
        static juce::String statusText (const ReplayWaveformRenderState& state);
        /** A rectangle with irregularly chipped corners: the shape of every stone plaque. Allocates. */
        static juce::Path makeStoneButtonPath (juce::Rectangle<float> r);
        /** The trough opening the plot is clipped to, in view pixels at scale s. Allocates. */
        static juce::Path makeTroughPath (float s);

    private:
        struct Frame;

        void paintPicture (juce::Graphics& g, float s);
        void paintTroughContents (juce::Graphics& g, const ReplayWaveformRenderState& state, const Frame& frame) const;
        void paintGrid (juce::Graphics& g, const ReplayWaveformRenderState& state, const Frame& frame) const;
        void paintCentreBand (juce::Graphics& g, const Frame& frame) const;
        void paintWaveform (juce::Graphics& g, const ReplayWaveformRenderState& state, const Frame& frame,
                            bool inSelection, int firstX, int endX) const;
        void paintSelectionBand (juce::Graphics& g, const ReplayWaveformRenderState& state, const Frame& frame) const;
        void paintShards (juce::Graphics& g, const ReplayWaveformRenderState& state, const Frame& frame) const;
        void paintLabels (juce::Graphics& g, const ReplayWaveformRenderState& state, float s) const;
        void paintHoverPlaque (juce::Graphics& g, const ReplayWaveformRenderState& state, float s) const;
        void paintStatusPlaque (juce::Graphics& g, const ReplayWaveformRenderState& state, float s) const;
        void paintLiveDot (juce::Graphics& g, const ReplayWaveformRenderState& state, const Frame& frame) const;
        void paintTear (juce::Graphics& g, const ReplayWaveformRenderState& state, float s);

        SkinAssetSource<LostIdolAssets> assets;
        ScaledImageCache pictureCache;
        ScaledImageCache tearCache;
    };

} // namespace lostidol

using lostidol::LostIdolSkin;
using lostidol::LostIdolWaveformRenderer;

#pragma once

#include "skins/RepairMouseAssets.h"
#include "skins/SkinDefinition.h"
#include "skins/kit/SkinKit.h"

#include <functional>
#include <optional>

namespace repairmouse
{

    /**
    Repair Mouse: a pixel-art steampunk workshop. A long brass-banded glass tube across the
    window is the waveform display, a pressure gauge stands on a pipe at its left end, and a
    grey mouse in goggles and brown overalls turns the nut of the tube's right end cap with
    a big spanner. Clicking the open sketch book on the floor exports the selection;
    dragging the mouse's head moves the window. No feature controls, no status painting.

    Message thread only.
*/
    class RepairMouseSkin final : public SkinDefinition
    {
    public:
        RepairMouseSkin();
        /** Tests: draw from these images instead of the embedded ones (kept by reference). */
        explicit RepairMouseSkin (const RepairMouseAssets& assetsForTesting);

        std::unique_ptr<WaveformSkinRenderer> createWaveformRenderer() const override;
        void paintResizeHandle (juce::Graphics& g, juce::Rectangle<float> handleBounds, float scale) const override;

    private:
        SkinAssetSource<RepairMouseAssets> assets;
    };

    /** Repair Mouse's data: not offered in the menu. */
    const SkinRecord& skinRecord();

    /**
    Paints the Repair Mouse skin in view pixels, multiplying design values by
    s = view width / 1160. Every animation (needle, blink, sparks) is a function of the
    clock read once per paint, so the renderer keeps no animation state; it keeps only the
    artwork composed at the current size. Message thread only; paint allocates a few small
    paths and strings (and the composed artwork when the size changes), never per column.
*/
    class RepairMouseWaveformRenderer final : public WaveformSkinRenderer
    {
    public:
        RepairMouseWaveformRenderer() = default;
        /** Tests: draw from these images instead of the embedded ones (kept by reference). */
        explicit RepairMouseWaveformRenderer (const RepairMouseAssets& assetsForTesting);
        explicit RepairMouseWaveformRenderer (SkinAssetSource<RepairMouseAssets> source);

        WaveformGeometry geometryFor (juce::Rectangle<int> bounds) const override;
        void paint (juce::Graphics& g, const ReplayWaveformRenderState& state) override;

        /** Tests: the millisecond clock the animations read. */
        void setClockForTesting (std::function<double()> clock);

        /** The gauge needle's angle in radians (0 points right, growing clockwise) t seconds
        into the clock. */
        static float needleAngle (double t, bool paused);
        /** Whether the mouse's eyes are shut t seconds into the clock. */
        static bool isBlinking (double t, bool paused);

        struct Spark
        {
            int point; // index into the three welding points
            int stage; // 0 flash, 1 burst, 2 embers
        };
        /** The welding spark showing t seconds into the clock, if any. */
        static std::optional<Spark> sparkAt (double t, bool paused);
        /** Design position of a welding point. */
        static juce::Point<float> sparkPoint (int index);

        /** The readout text of a selection, e.g. "12.50s  -  14.25s    1.75s". */
        static juce::String selectionReadout (const ReplayWaveformRenderState& state);

    private:
        void paintArtwork (juce::Graphics& g, float s);
        void paintTube (juce::Graphics& g, const ReplayWaveformRenderState& state, float s) const;
        void paintWaveform (juce::Graphics& g, const ReplayWaveformRenderState& state, float s,
                            bool selectedOnly) const;
        void paintColumns (juce::Graphics& g, const ReplayWaveformRenderState& state, float s, bool selectedOnly,
                           int firstX, int endX) const;
        void paintSelectionHandles (juce::Graphics& g, const ReplayWaveformRenderState& state, float s) const;
        void paintGauge (juce::Graphics& g, const ReplayWaveformRenderState& state, float s, double t) const;
        void paintBlink (juce::Graphics& g, const ReplayWaveformRenderState& state, float s, double t) const;
        void paintLabels (juce::Graphics& g, const ReplayWaveformRenderState& state, float s) const;
        void paintReadout (juce::Graphics& g, const ReplayWaveformRenderState& state, float s) const;
        void paintPermissionWarning (juce::Graphics& g, const ReplayWaveformRenderState& state, float s) const;
        void paintSparks (juce::Graphics& g, const ReplayWaveformRenderState& state, float s, double t) const;

        SkinAssetSource<RepairMouseAssets> assets;
        // Tail and base composed at the current size, in device pixels: drawing them is a copy.
        ScaledImageCache artworkCache;
        SkinClock clock;
    };
} // namespace repairmouse

using repairmouse::RepairMouseSkin;
using repairmouse::RepairMouseWaveformRenderer;

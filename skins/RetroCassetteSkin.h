#pragma once

#include "skins/CassetteAssets.h"
#include "skins/SkinDefinition.h"
#include "skins/kit/SkinKit.h"

namespace cassette
{

    /**
    Retro Cassette: a worn cream cassette whose dark tape window holds the waveform
    between two turning reels; the paper label at the top shows the status or the
    selection times and moves the window; four square mechanical buttons (record =
    pause, play = preview, export, close) press in; five lamps show the capture state.
    The renderer paints the whole shell; the window is the plain rectangle.

    Message thread only (skins are stateless descriptions; the renderer keeps the reels).
*/
    class RetroCassetteSkin final : public SkinDefinition
    {
    public:
        RetroCassetteSkin();
        /** Tests: draw from these images instead of the embedded ones (kept by reference). */
        explicit RetroCassetteSkin (const CassetteAssets& assetsForTesting);

        std::unique_ptr<WaveformSkinRenderer> createWaveformRenderer() const override;
        /** The knob, stretched into the grip. */
        void paintResizeHandle (juce::Graphics& g, juce::Rectangle<float> handleBounds, float scale) const override;

    private:
        SkinAssetSource<CassetteAssets> assets;
    };

    /** Retro Cassette's data: not offered in the menu. */
    const SkinRecord& skinRecord();

    /**
    Paints the cassette in view pixels, design values times s = view width / 1160, and
    turns the reels: on every paint they advance by the time since the previous paint
    (at most a quarter of a second's worth) unless capture is paused or has failed.

    Keeps per-size copies of the chassis (an opaque one for all but its corners), the reel
    at its drawn size, the button plates and the small parts, so a paint copies them and
    rotates only the small reel.
    Message thread only; a paint at an unchanged size allocates only the few strings it
    draws, never per plot column.
*/
    class CassetteWaveformRenderer final : public WaveformSkinRenderer
    {
    public:
        explicit CassetteWaveformRenderer (SkinAssetSource<CassetteAssets> source = {});

        WaveformGeometry geometryFor (juce::Rectangle<int> bounds) const override;
        void paint (juce::Graphics& g, const ReplayWaveformRenderState& state) override;

        /** Tests: the millisecond clock the reels read. */
        void setClockForTesting (SkinClock::Source testClock);
        /** The reels' rotations in radians; they only ever decrease. */
        double leftReelAngle() const noexcept { return leftAngle; }
        double rightReelAngle() const noexcept { return rightAngle; }

        /** What the cassette label says for a state. */
        static juce::String labelText (const ReplayWaveformRenderState& state);
        /** The time labels under the grid, oldest first ("-60s" ... "-10s", "NOW"). */
        static juce::StringArray timeLabelTexts (double visibleSeconds);
        /** An angle rounded to the nearest whole degree (halves away from zero), in radians. */
        static double wholeDegreeAngle (double radians) noexcept;

    private:
        void advanceReels (const ReplayWaveformRenderState& state);
        void paintChassis (juce::Graphics& g, float s);
        void paintPlot (juce::Graphics& g, const ReplayWaveformRenderState& state, float s) const;
        void paintSelectionBand (juce::Graphics& g, const ReplayWaveformRenderState& state, float s) const;
        void paintReels (juce::Graphics& g, float s);
        void paintSelectionMarkers (juce::Graphics& g, const ReplayWaveformRenderState& state, float s);
        void paintButtons (juce::Graphics& g, const ReplayWaveformRenderState& state, float s);
        void paintTimeLabels (juce::Graphics& g, const ReplayWaveformRenderState& state, float s) const;
        void paintLamps (juce::Graphics& g, const ReplayWaveformRenderState& state, float s) const;
        void paintLabel (juce::Graphics& g, const ReplayWaveformRenderState& state, float s) const;
        void paintHoverReadout (juce::Graphics& g, const ReplayWaveformRenderState& state, float s) const;

        SkinAssetSource<CassetteAssets> assets;
        SkinClock clock;
        double lastPaintMilliseconds = 0.0;
        double leftAngle = 0.0;
        double rightAngle = 0.34;

        ScaledImageCache chassisCache, opaqueChassisCache, reelCache, stripCache, capCache, handleCache;
        ScaledImageCache recordCache, playCache, exportCache, closeCache;
    };

} // namespace cassette

using cassette::CassetteWaveformRenderer;
using cassette::RetroCassetteSkin;

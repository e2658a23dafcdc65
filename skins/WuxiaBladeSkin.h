#pragma once

#include "skins/SkinDefinition.h"
#include "skins/kit/SkinKit.h"

namespace wuxia
{

    /**
    The ten pictures of the Wuxia Blade skin, in the order the skin names them. An image
    that does not decode is invalid and is simply not drawn. shared() decodes the
    embedded artwork on first use and keeps it until exit; tests build their own set.
    Read-only after construction: any thread.
*/
    struct WuxiaAssets
    {
        juce::Image characterBase, blinkEyes, blade, selectionLeft, selectionRight, slashLogo;
        juce::Image leaf1, leaf2, leaf3, leaf4;

        /** The embedded artwork, decoded on first call. */
        static const WuxiaAssets& shared();
    };

    /**
    Wuxia Blade: a pixel-art swordswoman in a red robe holding a long dark blade straight
    out; the waveform glows inside the blade from cyan to scarlet, the fiery slash
    character above it exports, and she blinks every few seconds. The renderer paints the
    whole window; there is no decoration, pause indicator or time grid.
    Message thread only.
*/
    class WuxiaBladeSkin final : public SkinDefinition
    {
    public:
        WuxiaBladeSkin();
        /** Tests: draw from these images instead of the embedded ones (kept by reference). */
        explicit WuxiaBladeSkin (const WuxiaAssets& assetsForTesting);

        std::unique_ptr<WaveformSkinRenderer> createWaveformRenderer() const override;
        void paintResizeHandle (juce::Graphics& g, juce::Rectangle<float> handleBounds, float scale) const override;

    private:
        SkinAssetSource<WuxiaAssets> assets;
    };

    /** Wuxia Blade's data: not offered in the menu. */
    const SkinRecord& skinRecord();

    /**
    Paints the whole Wuxia Blade window in view pixels, multiplying design values by
    s = view width / 1160. Holds no animation state: the blink and the crescents' pulse
    follow the clock. The still layers (leaves, logo, swordswoman, blade), the hand laid
    back over the blade, the closed eyes and the crescents are kept drawn at the current
    size, so a paint copies them. Message thread only; a paint at an unchanged size
    allocates only the few strings it writes, never per plot column.
*/
    class WuxiaWaveformRenderer final : public WaveformSkinRenderer
    {
    public:
        WuxiaWaveformRenderer() = default;
        explicit WuxiaWaveformRenderer (SkinAssetSource<WuxiaAssets> source);

        WaveformGeometry geometryFor (juce::Rectangle<int> bounds) const override;
        void paint (juce::Graphics& g, const ReplayWaveformRenderState& state) override;
        /** The blade and her eyes: the waveform, the crescents' pulse and the blink all lie there. */
        juce::Rectangle<int> audioDependentArea (const WaveformGeometry& geometry) const override;

        /** Tests: the millisecond clock the blink and the pulse read. */
        void setClockForTesting (SkinClock::Source testClock);

        /** Whether her eyes are closed at this clock time (milliseconds) and pause state. */
        static bool eyesClosedAt (double nowMilliseconds, bool capturePaused);
        /** The colour of a waveform column at t = column / plot width, in [0, 1]. */
        static juce::Colour columnColour (float t);
        /** The status line's text, empty when it shows nothing. */
        static juce::String statusText (const ReplayWaveformRenderState& state);

    private:
        void paintStill (juce::Graphics& g, const ReplayWaveformRenderState& state, float s);
        void paintBlink (juce::Graphics& g, float s);
        void paintColumns (juce::Graphics& g, const ReplayWaveformRenderState& state, float s) const;
        void paintSelection (juce::Graphics& g, const ReplayWaveformRenderState& state, float s) const;
        void paintHand (juce::Graphics& g, float s);
        void paintTexts (juce::Graphics& g, const ReplayWaveformRenderState& state, float s) const;

        SkinAssetSource<WuxiaAssets> assets;
        SkinClock clock;
        ScaledImageCache stillCache, blinkCache, handCache, leftCrescentCache, rightCrescentCache;
    };

} // namespace wuxia

using wuxia::WuxiaAssets;
using wuxia::WuxiaBladeSkin;
using wuxia::WuxiaWaveformRenderer;

#pragma once

#include "skins/MonsteraTheme.h"
#include "skins/SkinDefinition.h"
#include "skins/kit/SkinKit.h"

#include <functional>

namespace monstera
{

    /**
    Monstera, the fallback skin: a long jungle track framed by a tan vine with fern and
    philodendron leaves, a green waveform with coral selections, and at its left end the
    animated potted monstera (MonsteraCharacterComponent), which is also the window's
    drag handle. Its renderer derives every position from the rectangle it is given. It
    paints its own status line as a pixel speech bubble; it has no controls.

    Stateless; message thread only.
*/
    class MonsteraSkin final : public SkinDefinition
    {
    public:
        MonsteraSkin();
        /** Tests: draw from these pictures instead of the embedded ones (kept by reference). */
        explicit MonsteraSkin (const MonsteraTheme::Art& artForTesting);

        std::unique_ptr<WaveformSkinRenderer> createWaveformRenderer() const override;
        std::unique_ptr<SkinDecorationComponent> createDecoration() const override;
        void paintStatus (juce::Graphics& g, juce::Rectangle<int> localBounds, const juce::String& statusText,
                          bool hasSelection) const override;
        void paintResizeHandle (juce::Graphics& g, juce::Rectangle<float> handleBounds, float scale) const override;

        /** The status bubble's text area for host bounds, and the font height it uses. */
        static juce::Rectangle<int> statusTextArea (juce::Rectangle<int> localBounds);
        static float statusFontHeight (juce::Rectangle<int> localBounds);

    private:
        const MonsteraTheme::Art* testArt = nullptr;
    };

    /** Monstera's data: the fallback skin, not offered in the menu. */
    const SkinRecord& skinRecord();

    /**
    Paints the Monstera track in view pixels from proportions of the view's bounds:
    the jungle backdrop, plain dark track, grid, waveform, coral selection and message
    inside the rounded track, the vine frame laid back over the track's edges, the
    hanging vine, the selection corner sprigs, time labels and the hover readout. The
    backdrop and the frame are each composed once per view size; a paint copies them
    around the live layers. Until the keyed art is ready (it is made on a worker when
    the skin starts) a paint draws only the live layers, and the next tick repaints
    the whole view.

    Message thread only; paint allocates only small strings and paths, and the two
    composed layers when the size changes.
*/
    class MonsteraWaveformRenderer final : public WaveformSkinRenderer
    {
    public:
        MonsteraWaveformRenderer() = default;
        /** Tests: draw from these pictures instead of the embedded ones (kept by reference). */
        explicit MonsteraWaveformRenderer (const MonsteraTheme::Art& artForTesting);
        explicit MonsteraWaveformRenderer (const MonsteraTheme::Art* artForTesting);

        WaveformGeometry geometryFor (juce::Rectangle<int> area) const override;
        void paint (juce::Graphics& g, const ReplayWaveformRenderState& state) override;
        juce::Rectangle<int> audioDependentArea (const WaveformGeometry& geometry) const override;

    private:
        const MonsteraTheme::Art* art() const;
        void paintBackdrop (juce::Graphics& g, const WaveformGeometry& geometry, const MonsteraTheme::Art& pictures);
        void paintFrame (juce::Graphics& g, const WaveformGeometry& geometry, const MonsteraTheme::Art& pictures);
        void paintGrid (juce::Graphics& g, const ReplayWaveformRenderState& state) const;
        void paintCentreLine (juce::Graphics& g, const ReplayWaveformRenderState& state) const;
        void paintColumns (juce::Graphics& g, const ReplayWaveformRenderState& state) const;
        void paintSelectionBand (juce::Graphics& g, const ReplayWaveformRenderState& state) const;
        void paintSelectedColumns (juce::Graphics& g, const ReplayWaveformRenderState& state) const;
        void paintMessage (juce::Graphics& g, const ReplayWaveformRenderState& state) const;
        void paintEdgeMarker (juce::Graphics& g, const ReplayWaveformRenderState& state) const;
        void paintSelectionCorners (juce::Graphics& g, const ReplayWaveformRenderState& state,
                                    const MonsteraTheme::Art& pictures) const;
        void paintTimeLabels (juce::Graphics& g, const ReplayWaveformRenderState& state) const;
        void paintHoverReadout (juce::Graphics& g, const ReplayWaveformRenderState& state) const;

        const MonsteraTheme::Art* testArt = nullptr;
        bool paintedWithoutArt = false;
        ScaledImageCache backdropCache;
        ScaledImageCache frameCache;
    };
} // namespace monstera

using monstera::MonsteraSkin;
using monstera::MonsteraWaveformRenderer;

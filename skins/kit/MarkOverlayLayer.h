#pragma once

#include "skins/kit/MarkStyle.h"
#include "skins/kit/WaveformOverlays.h"

#include <juce_graphics/juce_graphics.h>

/**
    The layers every skin paints over its waveform: saved spans as a translucent shade
    across the plot's height, then each mark as a thin line with a small flag at the
    plot's top, and the hovered mark's label beside its flag. Drawn in the view's own
    pixels (no transform applied), clipped to the plot; sizes are design pixels times the
    skin's scale.

    Message thread only; allocates only what JUCE's text layout does for a label.
*/
class MarkOverlayLayer
{
public:
    /** Shades the saved spans. */
    static void paintSavedRegions (juce::Graphics& g, const WaveformOverlays& overlays, juce::Rectangle<float> plotArea,
                                   const MarkStyle& style);

    /** Draws the marks and the hovered mark's label. `scale` is the view's width over the
        design width. */
    static void paintMarks (juce::Graphics& g, const WaveformOverlays& overlays, juce::Rectangle<float> plotArea,
                            const MarkStyle& style, float scale);

    /** Both, saved spans first. */
    static void paint (juce::Graphics& g, const WaveformOverlays& overlays, juce::Rectangle<float> plotArea,
                       const MarkStyle& style, float scale);

    /** The flag's area for a mark at column x (view pixels), for hit tests and tests. */
    static juce::Rectangle<float> flagArea (int x, juce::Rectangle<float> plotArea, float scale) noexcept;
};

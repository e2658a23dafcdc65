#pragma once

#include "skins/ReplayWaveformRenderState.h"

#include <juce_graphics/juce_graphics.h>

/**
    Paints the waveform view of one skin. Owned by the waveform view; message thread only.
    paint is not const: a renderer may keep animation state between paints.
*/
class WaveformSkinRenderer
{
public:
    virtual ~WaveformSkinRenderer() = default;

    /** Where the plot lies inside a view of the given local bounds. Cheap; no allocation. */
    virtual WaveformGeometry geometryFor (juce::Rectangle<int> bounds) const = 0;

    /** Draws the whole view from the state. Must not allocate per peak column. */
    virtual void paint (juce::Graphics& g, const ReplayWaveformRenderState& state) = 0;

    /** The part of the view whose pixels can change when nothing but the audio (the
        peaks) changed; the view repaints only this area on such ticks. A renderer with
        layers that move with time on their own keeps the default, the whole view. */
    virtual juce::Rectangle<int> audioDependentArea (const WaveformGeometry& geometry) const
    {
        return geometry.bounds.getSmallestIntegerContainer();
    }
};

#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    Draws cassette-knob.png: a round dark knurled knob in a wooden ring, transparent
    outside the ring; the resize grip.
    Artwork generator only; single thread.
*/
class CassetteKnobArtwork
{
public:
    static constexpr int width = 179;
    static constexpr int height = 181;

    static juce::Image render();
};

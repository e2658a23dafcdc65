#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    Draws cassette-selection-boundary-cap.png: a tall narrow screwed brass bar. The skin
    squeezes it to 10 design pixels wide and the selection band's height, so it is
    drawn in those proportions and stretched onto the image.
    Artwork generator only; single thread.
*/
class CassetteBoundaryCapArtwork
{
public:
    static constexpr int width = 95;
    static constexpr int height = 214;

    static juce::Image render();
};

#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    Draws cassette-selection-handle.png: a small square brass plate with a 3 x 3 grid of
    holes, drawn 18 x 18 design pixels at each end of a selection boundary.
    Artwork generator only; single thread.
*/
class CassetteSelectionHandleArtwork
{
public:
    static constexpr int width = 217;
    static constexpr int height = 209;

    static juce::Image render();
};

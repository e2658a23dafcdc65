#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    Draws repair-mouse-tail-1.png (2021 x 778): the mouse's pink tail in the same frame as
    the base picture, and a sliver of its overalls where the tail leaves the body;
    everything else is fully transparent. The skin draws it behind the base.
    Artwork generator only; single thread.
*/
class RepairMouseTailArtwork
{
public:
    static constexpr int width = 2021;
    static constexpr int height = 778;

    static juce::Image render();
};

#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    Draws cassette-status-strip.png: a dark plate with five copper rings. The skin draws it
    into (455, 424, 250, 37) design pixels and paints its lamps of diameter 7 with
    top-left corners at x 499 + 40.1 k, y 442.2; each ring sits around one lamp. Drawn
    in design proportions and stretched onto the image.
    Artwork generator only; single thread.
*/
class CassetteStatusStripArtwork
{
public:
    static constexpr int width = 493;
    static constexpr int height = 111;

    static juce::Image render();
};

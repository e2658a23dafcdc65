#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    Draws cassette-skin-chassis.png: the worn cream cassette body, drawn by the skin over
    its whole 1160 x 542 design. Opaque apart from the rounded outer corners. In design
    pixels: the dark empty tape window around the plot (247, 190, 659, 145) joined to two
    round reel openings centred at (191, 256) and (961, 256); the paper label strip
    (60..912, 54..142) with a red stripe along its top and a dark band (474, 86, 432, 36)
    where the skin writes its label text; square holes under the four buttons; the
    trapezoid slot at the bottom centre, where the status strip (455, 424, 250, 37) sits;
    five screws.
    Artwork generator only; single thread.
*/
class CassetteChassisArtwork
{
public:
    static constexpr int width = 1835;
    static constexpr int height = 857;

    static juce::Image render();
};

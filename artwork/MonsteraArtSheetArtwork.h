#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    Draws monstera_art_sheet.png: on a near-black background, the monstera character three
    times along the top (idle with green sparkles, listening with green sound-wave bars,
    finding with pink sparkles and a heart bubble; the cream variegated leaf on the right
    of each), and below three sample track panels framed by a wavy tan vine with fern
    fronds, the character at each left end, the second and third with a coral selection.
    Opaque; the skin keys the background out. Artwork generator only; single thread.
*/
class MonsteraArtSheetArtwork
{
public:
    static constexpr int width = 1295;
    static constexpr int height = 1214;

    static juce::Image render();
};

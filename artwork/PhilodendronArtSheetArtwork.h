#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    Draws philodendron_art_sheet.png: on a near-black background, four sample track
    panels down the left, framed by a wavy tan vine with fern fronds and a cluster of
    heart-shaped philodendron leaves hanging over each right end (the first empty, the
    others with a waveform and a coral selection), and five hanging philodendron vines
    down the right column. Opaque; the skin keys the background out.
    Artwork generator only; single thread.
*/
class PhilodendronArtSheetArtwork
{
public:
    static constexpr int width = 1312;
    static constexpr int height = 1199;

    static juce::Image render();
};

#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    Draws repair-mouse-base.png (2021 x 778, transparent background): the whole workshop
    without the mouse's tail. The tube's glass is a dark opaque area at the rectangle the
    skin paints the waveform in, and the gauge's dial lies where it paints the gauge face.
    Artwork generator only; single thread.
*/
class RepairMouseBaseArtwork
{
public:
    static constexpr int width = 2021;
    static constexpr int height = 778;

    static juce::Image render();
};

#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    Draws lost-idol-tear-trace.png: a translucent pale-blue tear streak on transparency,
    thin where it leaves the eye near the top and ending in a rounded drop.
    Artwork generator only; single thread.
*/
class LostIdolTearArtwork
{
public:
    static constexpr int width = 34;
    static constexpr int height = 105;

    static juce::Image render();
};

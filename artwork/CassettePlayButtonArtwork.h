#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    Draws cassette-play.png: a square screwed button plate with a dark play triangle.
    Artwork generator only; single thread.
*/
class CassettePlayButtonArtwork
{
public:
    static constexpr int width = 278;
    static constexpr int height = 279;

    static juce::Image render();
};

#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    Draws cassette-close.png: a square screwed red plate with a cream cross.
    Artwork generator only; single thread.
*/
class CassetteCloseButtonArtwork
{
public:
    static constexpr int width = 275;
    static constexpr int height = 278;

    static juce::Image render();
};

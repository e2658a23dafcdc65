#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    Draws cassette-record.png: a square screwed button plate with a red record dot.
    Artwork generator only; single thread.
*/
class CassetteRecordButtonArtwork
{
public:
    static constexpr int width = 278;
    static constexpr int height = 279;

    static juce::Image render();
};

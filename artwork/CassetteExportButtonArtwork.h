#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    Draws cassette-export.png: a square screwed button plate with an upward arrow over a tray.
    Artwork generator only; single thread.
*/
class CassetteExportButtonArtwork
{
public:
    static constexpr int width = 277;
    static constexpr int height = 279;

    static juce::Image render();
};

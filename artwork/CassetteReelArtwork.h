#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    Draws cassette-skin-reel.png: a cream five-spoke reel hub in a pack of brown tape,
    centred in the square and transparent around it (and between the spokes), so it looks
    right at any rotation.
    Artwork generator only; single thread.
*/
class CassetteReelArtwork
{
public:
    static constexpr int width = 1254;
    static constexpr int height = 1254;

    static juce::Image render();
};

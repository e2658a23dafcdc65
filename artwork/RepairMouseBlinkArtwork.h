#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    Draws repair-mouse-blink-eyes.png (146 x 83): the mouse's face around the eyes with the
    eyes closed behind the goggles, cut from the base picture's frame at (1488, 322), so
    that drawn over the base at that rectangle only the eyes change.
    Artwork generator only; single thread.
*/
class RepairMouseBlinkArtwork
{
public:
    static constexpr int width = 146;
    static constexpr int height = 83;

    static juce::Image render();
};

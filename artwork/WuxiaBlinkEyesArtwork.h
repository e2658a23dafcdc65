#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    Draws wuxia-character-blink-eyes.png (99 x 71): the swordswoman's face around the eyes
    with the eyes closed, cut from the same drawing as the base picture so that laid over
    it at design (197, 98) only the eyes change. Artwork generator only; single thread.
*/
class WuxiaBlinkEyesArtwork
{
public:
    static juce::Image render();
};

#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    Draws wuxia-character-base.png (550 x 350, transparent background): a pixel-art
    swordswoman from the waist up, long dark hair blowing to the left, red robe with gold
    trim, holding a broad sword straight out to the right at chest height. Her own blade
    is a dark bar with bright rims; the skin lays the long blade image over it from image
    x 170 (the guard covers that end) and redraws `handArea` over the blade, so inside
    that rectangle the picture is empty in the blade rows right of the guard. Her eyes
    lie in `leftEyeWindow` and `rightEyeWindow`, which the blink picture covers.
    Artwork generator only; single thread.
*/
class WuxiaSwordswomanArtwork
{
public:
    static constexpr int width = 550;
    static constexpr int height = 350;

    /** Image rectangles the skin relies on (image x = design x - 20, image y = design y). */
    static const juce::Rectangle<int> handArea;
    static const juce::Rectangle<int> swordEndArea;
    static const juce::Rectangle<int> blinkArea;
    static const juce::Rectangle<int> leftEyeWindow;
    static const juce::Rectangle<int> rightEyeWindow;
    /** Where her own blade lies; the long blade image covers it. */
    static const juce::Rectangle<int> bladeRows;

    static juce::Image render (bool eyesClosed);
};

#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    Draws punkdog-selection-endpoints.png: two glowing pink three-slash claw marks on
    transparency. The skin cuts each mark's middle slash out of the image as a selection
    cursor, so each middle slash, glow included, stays inside its rectangle:
    (344, 146, 86, 694) for the left mark and (1104, 146, 86, 694) for the right.
    Artwork generator only; single thread.
*/
class PunkDogClawArtwork
{
public:
    static constexpr int width = 1536;
    static constexpr int height = 1024;

    static const juce::Rectangle<int> leftMiddleSlash;
    static const juce::Rectangle<int> rightMiddleSlash;

    static juce::Image render();
};

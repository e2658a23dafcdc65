#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    The arithmetic that takes a skin's design pixels to window pixels: every coordinate is
    multiplied by the window's scale and rounded half to even, so a design rectangle lands
    on the same pixels whoever scales it (layout, window size, rescale drags).

    Pure functions; any thread; no allocation.
*/
class SkinScale
{
public:
    /** Nearest integer, halves to the even neighbour. */
    static int roundHalfToEven (float value) noexcept;

    /** A design rectangle at `scale`, each coordinate rounded half to even. */
    static juce::Rectangle<int> scaled (juce::Rectangle<int> designBounds, float scale) noexcept;

    /** A design size at `scale`, each side rounded half to even. */
    static juce::Point<int> scaledSize (juce::Point<int> designSize, float scale) noexcept;
};

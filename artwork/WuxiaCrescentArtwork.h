#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    Draws wuxia-selection-left.png (89 x 154) and wuxia-selection-right.png (93 x 154): a
    glowing red crescent of light on transparency, opening to the right for the
    selection's start and to the left for its end. The skin centres each image on a
    selection edge, so the crescent's thickest part lies on the image's middle column.
    The pair are mirror images of one drawing. Artwork generator only; single thread.
*/
class WuxiaCrescentArtwork
{
public:
    enum Side
    {
        left,
        right
    };

    static constexpr int height = 154;
    static int widthOf (Side side) { return side == left ? 89 : 93; }

    static juce::Image render (Side side);
};

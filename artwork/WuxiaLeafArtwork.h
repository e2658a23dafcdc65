#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    Draws the four autumn leaves wuxia-autumn-leaf-1.png to -4.png (107 x 116, 86 x 85,
    101 x 49, 108 x 115, transparent backgrounds): a scarlet maple leaf, a golden ginkgo
    fan, a long russet leaf lying on its side and a crimson maple leaf turned the other
    way. Artwork generator only; single thread.
*/
class WuxiaLeafArtwork
{
public:
    /** Size of leaf 1 to 4. */
    static juce::Point<int> sizeOf (int leaf);

    static juce::Image render (int leaf);
};

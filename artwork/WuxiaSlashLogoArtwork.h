#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    Draws wuxia-slash-logo.png (265 x 219, transparent background): the character for a
    blade's edge written in three fiery red brush strokes with dry-brush ends over a
    swift diagonal slash, in a soft red glow with a few embers. The skin's export button.
    Artwork generator only; single thread.
*/
class WuxiaSlashLogoArtwork
{
public:
    static constexpr int width = 265;
    static constexpr int height = 219;

    static juce::Image render();
};

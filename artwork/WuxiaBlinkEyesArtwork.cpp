/*
 * Renders the closed-eye swordswoman and copies out only the blink area as a standalone image.
 */
#include "artwork/WuxiaBlinkEyesArtwork.h"

#include "artwork/WuxiaSwordswomanArtwork.h"

juce::Image WuxiaBlinkEyesArtwork::render()
{
    const auto closed = WuxiaSwordswomanArtwork::render (true);
    return closed.getClippedImage (WuxiaSwordswomanArtwork::blinkArea).createCopy();
}

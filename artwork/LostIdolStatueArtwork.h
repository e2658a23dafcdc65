#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    Draws lost-idol-main.png: a cracked, lichen-spotted pixel-art stone statue of a
    woman with closed eyes and a weathered bronze diadem, her arms stretched out to
    both sides, holding a long dark stone trough across her body. The trough's dark
    opening (about image x 420..1470, y 550..650) is where the skin plots the waveform;
    her face lies under the export control and her left eye (as seen) where the tear
    starts. Everything around the figure is fully transparent.
    Artwork generator only; single thread.
*/
class LostIdolStatueArtwork
{
public:
    static constexpr int width = 1871;
    static constexpr int height = 840;

    static juce::Image render();
};

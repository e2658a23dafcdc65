#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    Draws punkdog-shell.png: a pixel-art spotted hyena with a pink mohawk leaning over a
    studded black leather collar. The collar's dark middle is the waveform window, a
    steel bar crosses the window at image x 1072..1134, and a pink bone-shaped name tag
    hangs on a ring at the collar's right end. Everything else is fully transparent,
    including the row below the collar where the skin draws its plates.
    Artwork generator only; single thread.
*/
class PunkDogShellArtwork
{
public:
    static constexpr int width = 1959;
    static constexpr int height = 803;

    static juce::Image render();
};

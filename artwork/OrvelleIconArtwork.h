#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    The program's icon for desktop menus and launchers: a dark rounded device face with a
    waveform whose middle is held in an orange selection. Drawn as vectors at each size
    (never scaled from another size), so small icons stay sharp.
*/
class OrvelleIconArtwork
{
public:
    static constexpr int sizes[] = { 48, 128, 256 };

    /** The icon at `size` x `size` pixels, transparent around the rounded face. */
    static juce::Image render (int size);

    OrvelleIconArtwork() = delete;
};

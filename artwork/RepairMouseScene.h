#pragma once

#include "artwork/PixelCanvas.h"

/**
    The Repair Mouse workshop in one 2021 x 778 frame, shared by its three pictures: a long
    brass-banded glass tube whose dark glass is the waveform window, a pressure gauge on a
    pipe at its left end, a grey mouse in goggles and brown overalls turning the big nut of
    the right end cap with a ring spanner, and a toolbox, a wire spool, an oil can, tools and
    an open sketch book on the floor. The mouse's pink tail is drawn on its own.

    All positions are image pixels. The skin stretches the frame to its 1160 x 447 design,
    so design rectangles map here by 2021 / 1160 across and 778 / 447 down.
    Artwork generator only; single thread.
*/
namespace RepairMouseScene
{
    constexpr int width = 2021;
    constexpr int height = 778;
    /** Image pixels per art pixel. */
    constexpr int cell = 8;

    /** Where the skin paints the glass and the waveform: design (218, 177, 535, 130). */
    juce::Rectangle<float> glassArea();
    /** The gauge face the skin paints over: centre design (101.7, 161.7), radius 31. */
    juce::Point<float> gaugeCentre();
    float gaugeFaceRadius();
    /** The mouse's eyes behind the goggles, replaced by the blink picture. */
    const juce::Rectangle<int> eyesArea { 1488, 322, 146, 83 };
    /** The open sketch book on the floor: design (565, 337, 181, 84). */
    juce::Rectangle<float> sketchBookArea();

    /** The scene without the tail, the mouse's eyes open or closed. */
    juce::Image render (bool eyesClosed);
    /** The tail alone, with a sliver of the overalls where it leaves the body. */
    juce::Image renderTail();
}

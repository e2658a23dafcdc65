#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    Draws wuxia-one-piece-blade-hilt-ratio.png (1848 x 168, transparent around the tip):
    the swordswoman's long dark blade with bright steel rims, pointed at the right. The
    skin draws it into design (190, 215, 803, 73) and runs the waveform inside the polygon
    (190, 224) (910, 224) (968, 244) (968, 259) (910, 275) (190, 275); the dark inside of
    the blade is exactly that polygon. Artwork generator only; single thread.
*/
class WuxiaBladeArtwork
{
public:
    static constexpr int width = 1848;
    static constexpr int height = 168;

    /** The plot polygon in image pixels. */
    static juce::Path plotPolygon();
    /** A design point of the blade rectangle in image pixels. */
    static juce::Point<float> fromDesign (float designX, float designY);

    static juce::Image render();
};

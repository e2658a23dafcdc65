#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    The unit every skin is drawn in. Every skin is `width` design pixels wide; a view or
    window `w` pixels wide shows it at scale s = w / width, and a design rectangle r lies at
    r * s there. Plain arithmetic: any thread, no allocation.
*/
class DesignPixels
{
public:
    /** The width of every skin, in design pixels. */
    static constexpr int width = 1160;

    /** The scale at which something this many pixels wide shows a skin. */
    static float scaleFor (float pixelWidth) noexcept { return pixelWidth / (float) width; }
    static float scaleFor (int pixelWidth) noexcept { return scaleFor ((float) pixelWidth); }

    /** A design rectangle at scale s. */
    static juce::Rectangle<float> scaled (juce::Rectangle<float> r, float s) noexcept { return r * s; }
    static juce::Rectangle<float> scaled (juce::Rectangle<int> r, float s) noexcept { return r.toFloat() * s; }
};

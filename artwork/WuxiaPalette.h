#pragma once

#include "artwork/PixelCanvas.h"

#include <functional>
#include <optional>
#include <vector>

/**
    Colours and brush helpers shared by the Wuxia Blade pictures: ink, skin, hair, the red
    robe, gold trim, blade steel, fire and autumn-leaf ramps (each dark to light), a
    repeatable per-cell noise and a tapered brush stroke. Artwork generator only; single
    thread; allocates freely.
*/
namespace WuxiaPalette
{
    const juce::Colour ink (0xff160b0e);
    const juce::Colour bladeInk (0xff0a0c13);

    const std::vector<juce::Colour> skin { juce::Colour (0xff7e4032), juce::Colour (0xffb66a52),
                                           juce::Colour (0xffd9937a), juce::Colour (0xffefbd9c),
                                           juce::Colour (0xfffddcc0) };
    const std::vector<juce::Colour> hair { juce::Colour (0xff0a0810), juce::Colour (0xff15121d),
                                           juce::Colour (0xff201c2c), juce::Colour (0xff2f2940),
                                           juce::Colour (0xff463d5c), juce::Colour (0xff61567e) };
    const std::vector<juce::Colour> robe { juce::Colour (0xff3e080e), juce::Colour (0xff6c1017),
                                           juce::Colour (0xff9a1a1f), juce::Colour (0xffc42a27),
                                           juce::Colour (0xffe4503a), juce::Colour (0xfff57a52) };
    const std::vector<juce::Colour> gold { juce::Colour (0xff5a3a12), juce::Colour (0xff946620),
                                           juce::Colour (0xffcc9a38), juce::Colour (0xfff0cc6a),
                                           juce::Colour (0xfffff0b4) };
    const std::vector<juce::Colour> steel { juce::Colour (0xff1c2230), juce::Colour (0xff3a4658),
                                            juce::Colour (0xff62748a), juce::Colour (0xff95abc0),
                                            juce::Colour (0xffcde0ee), juce::Colour (0xfff4fbff) };
    const std::vector<juce::Colour> fire { juce::Colour (0xff4a0610), juce::Colour (0xff8e0f1c),
                                           juce::Colour (0xffcc1f26), juce::Colour (0xfff04a2a),
                                           juce::Colour (0xffff8a3a), juce::Colour (0xffffc864),
                                           juce::Colour (0xfffff0c0) };

    /** The shade of a dark-to-light ramp nearest a level in [0, 1], without dithering
        (for smooth bands such as strands of hair). */
    juce::Colour flatShade (const std::vector<juce::Colour>& shades, float level);

    /** A repeatable noise value in [-1, 1] for a cell. */
    float cellNoise (int column, int row, int seed);

    /** Where a cell lies in a brush stroke: along it (0 at the start, 1 at the tip), across it
        (-1 .. 1 from one side to the other) and how deep inside (1 on the spine, 0 at the edge). */
    struct StrokeSample
    {
        float along = 0.0f, across = 0.0f, depth = 0.0f;
    };

    /** A brush stroke along a quadratic curve whose half width follows `halfWidth (along)`. */
    struct BrushStroke
    {
        juce::Point<float> start, bend, end;
        std::function<float (float)> halfWidth;

        /** The sample of an image point, or nothing when it lies outside the stroke. */
        std::optional<StrokeSample> sampleAt (juce::Point<float> p) const;
        juce::Rectangle<float> bounds() const;
    };

    /** Sets every cell inside the stroke to shade (sample, column, row); cells where shade
        returns transparent are left as they were (dry-brush gaps). */
    void paintStroke (PixelCanvas& canvas, const BrushStroke& stroke,
                      const std::function<juce::Colour (StrokeSample, int, int)>& shade, int part);

    /** A pointed-oval path from a to b, `width` wide at its middle. */
    juce::Path pointedOval (juce::Point<float> a, juce::Point<float> b, float width);
    juce::Path ellipse (juce::Point<float> centre, float radiusX, float radiusY, float rotation = 0.0f);
}

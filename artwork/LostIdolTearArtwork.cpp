#include "artwork/LostIdolTearArtwork.h"

#include "artwork/PixelCanvas.h"

#include <cmath>

namespace
{
    // Image pixels per art pixel: the tear is drawn about half size, so this matches the
    // statue's art pixels on screen.
    constexpr int cell = 3;

    // The streak leaves the eye at the top and runs down, slowly drifting left and
    // widening, into a round drop (image pixels).
    constexpr float streakTop = 4.0f;
    constexpr float streakEnd = 86.0f;
    const juce::Point<float> dropCentre { 9.0f, 92.0f };
    constexpr float dropRadius = 8.0f;

    const juce::Colour body = juce::Colour (0xffbfe6ff).withAlpha (0.62f);
    const juce::Colour core = juce::Colour (0xffe6f6ff).withAlpha (0.82f);
    const juce::Colour rim = juce::Colour (0xff4f8fd8).withAlpha (0.55f);
    const juce::Colour glint = juce::Colours::white.withAlpha (0.95f);

    float streakCentreX (float y)
    {
        return 11.0f - 2.5f * (y - streakTop) / (streakEnd - streakTop) + 0.8f * std::sin (y / 14.0f);
    }

    float streakHalfWidth (float y)
    {
        const auto t = juce::jlimit (0.0f, 1.0f, (y - streakTop) / (streakEnd - streakTop));
        return 1.2f + 3.4f * std::sqrt (t);
    }

    bool insideTear (juce::Point<float> p)
    {
        if (p.getDistanceFrom (dropCentre) <= dropRadius)
            return true;
        return p.y >= streakTop && p.y <= streakEnd && std::abs (p.x - streakCentreX (p.y)) <= streakHalfWidth (p.y);
    }
}

juce::Image LostIdolTearArtwork::render()
{
    PixelCanvas canvas (width, height, cell);
    for (int r = 0; r < canvas.rows(); ++r)
        for (int c = 0; c < canvas.columns(); ++c)
        {
            const auto p = canvas.centreOf (c, r);
            if (! insideTear (p))
                continue;
            const auto nearLeftEdge = ! insideTear (p.translated (-(float) cell, 0.0f));
            const auto nearRightEdge = ! insideTear (p.translated ((float) cell, 0.0f));
            const auto nearBottom = ! insideTear (p.translated (0.0f, (float) cell));
            auto colour = body;
            if (nearRightEdge || nearBottom)
                colour = rim;
            else if (nearLeftEdge)
                colour = core;
            canvas.setCell (c, r, colour, 1);
        }

    // A glint in the drop.
    const auto spot = canvas.cellAt (dropCentre.translated (-3.0f, -3.0f));
    canvas.setCell (spot.x, spot.y, glint, 1);
    return canvas.render (width, height);
}

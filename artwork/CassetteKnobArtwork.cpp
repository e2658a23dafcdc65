/*
 * Draws the knob as nested circles around one centre: a wood ring, a dark gap, a black knurled
 * knob with a domed top, and a cream pointer, then an outline outside the ring. Each fill lies
 * inside the one before, and all shading comes from domeLight plus per-cell noise, lit from the
 * upper left.
 */
#include "artwork/CassetteKnobArtwork.h"

#include "artwork/CassetteArtKit.h"

#include <cmath>

using namespace CassetteArtKit;

namespace
{
    constexpr int cell = 6;
    const juce::Point<float> centre { 89.5f, 90.5f };
    constexpr float ringOuter = 84.0f, ringInner = 62.0f;
    constexpr float knobOuter = 58.0f, knurlInner = 48.0f;
    constexpr int ridges = 20;

    enum Part
    {
        none = PixelCanvas::noPart,
        woodRing,
        knob,
        mark,
        outline
    };

    float angleOf (juce::Point<float> p) { return std::atan2 (p.y - centre.y, p.x - centre.x); }
}

juce::Image CassetteKnobArtwork::render()
{
    PixelCanvas canvas (width, height, cell);

    // A turned wooden ring: grain runs across it, lit from the upper left.
    canvas.fillPath (
        circle (centre, ringOuter),
        [&canvas] (int c, int r)
        {
            const auto p = canvas.centreOf (c, r);
            // The grain is a sine along y whose phase wobbles with x, adding at most 0.1 either
            // way.
            const auto grain = 0.1f * std::sin (p.y * 0.09f + 0.6f * std::sin (p.x * 0.05f));
            const auto level =
                domeLight (p, centre, ringOuter, ringOuter) * 0.75f + 0.12f + grain + 0.04f * noise (c, r, 81);
            return PixelCanvas::ramp (wood, level, c, r);
        },
        woodRing);
    // Inking the inside of the ring leaves a wooden band 22 pixels wide (radius 62..84) and a
    // 4-pixel dark gap outside the knob's radius of 58.
    canvas.fillPath (circle (centre, ringInner), outlineInk, woodRing);

    // The knob: a knurled rim and a domed top.
    canvas.fillPath (
        circle (centre, knobOuter),
        [&canvas] (int c, int r)
        {
            const auto p = canvas.centreOf (c, r);
            const auto d = p.getDistanceFrom (centre);
            const auto light = domeLight (p, centre, knobOuter, knobOuter);
            if (d > knurlInner)
            {
                // Between radius 48 and 58, sin (20 x angle) gives 20 light and 20 dark ridges,
                // shifting the level by +0.18 or -0.1.
                const auto ridge = std::sin (angleOf (p) * (float) ridges) > 0.0f ? 0.18f : -0.1f;
                return PixelCanvas::ramp (knobBlack, 0.2f + 0.5f * light + ridge, c, r);
            }
            return PixelCanvas::ramp (knobBlack, 0.1f + 0.7f * light + 0.03f * noise (c, r, 82), c, r);
        },
        knob);

    // A cream pointer line towards the lower right, the way the grip drags.
    juce::Path line, pointer;
    line.startNewSubPath (centre.translated (8.0f, 8.0f));
    // A 45-degree line from about 11 to 51 pixels out, so it reaches into the knurl band, which
    // starts at 48.
    line.lineTo (centre.translated (36.0f, 36.0f));
    juce::PathStrokeType (9.0f).createStrokedPath (pointer, line);
    canvas.fillPath (pointer, cream[4], mark);

    canvas.outlineOutside (outlineInk, { woodRing }, outline, false);
    return canvas.render (width, height);
}

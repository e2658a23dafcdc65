/*
 * Renders the play button image by drawing the shared screwed plate from the art kit and then
 * pressing a play triangle into its middle, a light copy first and the dark triangle over it.
 */
#include "artwork/CassettePlayButtonArtwork.h"

#include "artwork/CassetteArtKit.h"

using namespace CassetteArtKit;

namespace
{
    constexpr int cell = 10;

    enum Part
    {
        none = PixelCanvas::noPart,
        plate,
        screw,
        outline,
        icon,
        iconLight
    };
}

juce::Image CassettePlayButtonArtwork::render()
{
    PixelCanvas canvas (width, height, cell);
    drawScrewedPlate (canvas, keyMetal, plate, screw, outline);
    const juce::Point<float> middle ((float) width * 0.5f, (float) height * 0.5f);
    // The play triangle, pressed into the plate: a light lower edge under the dark ink.
    const auto triangle = [&] (float dx, float dy)
    {
        juce::Path p;
        p.addTriangle (middle.translated (-44.0f + dx, -62.0f + dy), middle.translated (-44.0f + dx, 62.0f + dy),
                       middle.translated (68.0f + dx, dy));
        return p;
    };
    // The light copy sits 4 pixels right and 8 down, so only a sliver of it shows below and right
    // of the dark triangle drawn next. The triangle is 112 wide and 124 tall around the middle
    // (139, 139.5).
    canvas.fillPath (triangle (4.0f, 8.0f), keyMetal[5], iconLight);
    canvas.fillPath (triangle (0.0f, 0.0f), flat (knobBlack, 0.35f, 0.06f, 41), icon);
    return canvas.render (width, height);
}

/*
 * Renders the record button image: the shared screwed plate, a dark round socket, a red dot shaded
 * as a dome, and a small highlight on it.
 */
#include "artwork/CassetteRecordButtonArtwork.h"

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

juce::Image CassetteRecordButtonArtwork::render()
{
    PixelCanvas canvas (width, height, cell);
    drawScrewedPlate (canvas, keyMetal, plate, screw, outline);
    const juce::Point<float> middle ((float) width * 0.5f, (float) height * 0.5f);
    // The red record dot, lit from the upper left, in a dark socket.
    canvas.fillPath (circle (middle, 70.0f), outlineInk, icon);
    // Radius 60 inside the radius-70 socket leaves a 10-pixel dark ring. The dome level of 0 to 1
    // maps to ramp positions 0.15 to 1.05, brightest at the upper left.
    canvas.fillPath (
        circle (middle, 60.0f),
        [&canvas, middle] (int c, int r)
        {
            const auto level = domeLight (canvas.centreOf (c, r), middle, 60.0f, 60.0f);
            return PixelCanvas::ramp (labelRed, 0.15f + 0.9f * level, c, r);
        },
        icon);
    // The highlight sits 22 pixels up and left of the middle, over the brightest part of the dome.
    canvas.fillPath (circle (middle.translated (-22.0f, -22.0f), 11.0f), labelRed[4].brighter (0.3f), iconLight);
    return canvas.render (width, height);
}

/*
 * Draws the export button: the shared screwed plate in key metal, then an arrow over an open tray,
 * drawn twice. The first pass, offset 4 right and 6 down, fills the shape in the lightest metal
 * tagged iconLight; the second, unshifted, fills it in dark ink over the first, leaving a light
 * edge along the lower right.
 */
#include "artwork/CassetteExportButtonArtwork.h"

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

    juce::Path bar (juce::Point<float> from, juce::Point<float> to, float thickness)
    {
        juce::Path line, stroke;
        line.startNewSubPath (from);
        line.lineTo (to);
        // Square caps extend each bar by half its thickness past its ends, so the tray corners
        // meet without notches.
        juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::square)
            .createStrokedPath (stroke, line);
        return stroke;
    }
}

juce::Image CassetteExportButtonArtwork::render()
{
    PixelCanvas canvas (width, height, cell);
    drawScrewedPlate (canvas, keyMetal, plate, screw, outline);
    const juce::Point<float> middle ((float) width * 0.5f, (float) height * 0.5f);
    // An upward arrow rising out of an open tray.
    const auto ink = flat (knobBlack, 0.35f, 0.06f, 42);
    const float trayTop = middle.y + 20.0f, trayBottom = middle.y + 66.0f, trayHalf = 76.0f, thickness = 20.0f;
    for (auto offset : { juce::Point<float> (4.0f, 6.0f), juce::Point<float>() })
    {
        const auto part = offset.x > 0.0f ? iconLight : icon;
        const auto paint = [&] (const juce::Path& p)
        {
            if (part == iconLight)
                canvas.fillPath (p, keyMetal[5], part);
            else
                canvas.fillPath (p, ink, part);
        };
        const auto m = middle + offset;
        paint (bar ({ m.x - trayHalf, trayTop + offset.y }, { m.x - trayHalf, trayBottom + offset.y }, thickness));
        paint (bar ({ m.x - trayHalf, trayBottom + offset.y }, { m.x + trayHalf, trayBottom + offset.y }, thickness));
        paint (bar ({ m.x + trayHalf, trayBottom + offset.y }, { m.x + trayHalf, trayTop + offset.y }, thickness));
        // The shaft runs from 34 below the middle to 40 above it: its top lies under the head
        // (base at 26 above, tip at 76 above) and its foot dips into the tray, which starts 20
        // below.
        paint (bar ({ m.x, m.y + 34.0f }, { m.x, m.y - 40.0f }, thickness));
        juce::Path head;
        head.addTriangle (m.x - 44.0f, m.y - 26.0f, m.x + 44.0f, m.y - 26.0f, m.x, m.y - 76.0f);
        paint (head);
    }
    return canvas.render (width, height);
}

/*
 * Renders the status strip at design scale: 2-pixel cells on a 500 x 74 canvas give one cell per
 * design pixel. The result is then stretched onto the 493 x 111 image, about 1.5 times taller. The
 * plate is drawn first, then engraved lines, five copper rings centred on the skin's lamps, two
 * screws, and finally the outline.
 */
#include "artwork/CassetteStatusStripArtwork.h"

#include "artwork/CassetteArtKit.h"

#include <cmath>

using namespace CassetteArtKit;

namespace
{
    // Drawn in design proportions, two canvas pixels per design pixel, then stretched.
    constexpr float designWidth = 250.0f;
    constexpr float designHeight = 37.0f;
    constexpr float perDesign = 2.0f;
    constexpr int cell = 2;

    // The lamps the skin paints, relative to the strip (design pixels).
    constexpr float firstLampCentreX = 499.0f + 3.5f - 455.0f;
    constexpr float lampSpacing = 40.1f;
    constexpr float lampCentreY = 442.2f + 3.5f - 424.0f;
    constexpr int lamps = 5;
    constexpr float ringOuter = 7.5f, ringInner = 4.5f;

    enum Part
    {
        none = PixelCanvas::noPart,
        plate,
        socket,
        ring,
        screw,
        outline
    };

    juce::Point<float> toCanvas (float x, float y) { return { x * perDesign, y * perDesign }; }
}

juce::Image CassetteStatusStripArtwork::render()
{
    PixelCanvas canvas ((int) (designWidth * perDesign), (int) (designHeight * perDesign), cell);
    const auto face =
        juce::Rectangle<float> (0.0f, 0.0f, designWidth * perDesign, designHeight * perDesign).reduced ((float) cell);
    canvas.fillPath (
        roundedRectangle (face, 5.0f * perDesign),
        [&canvas, face] (int c, int r)
        {
            // f runs from 0 at the top of the face to 1 at its bottom, so the level falls from 0.5
            // to 0.2 before noise.
            const auto f = (canvas.centreOf (c, r).y - face.getY()) / face.getHeight();
            return PixelCanvas::ramp (knobBlack, 0.5f - 0.3f * f + 0.05f * noise (c, r, 71), c, r);
        },
        plate);
    bevel (canvas, plate, knobBlack[5], knobBlack[0], 1);

    // Engraved lines above and below the row of lamps.
    for (float y : { 6.0f, 31.0f })
        canvas.fillCells ({ 14, (int) y, 222, 1 }, knobBlack[0], plate);

    for (int i = 0; i < lamps; ++i)
    {
        const auto centre = toCanvas (firstLampCentreX + lampSpacing * (float) i, lampCentreY);
        // The radii are 17, 15 and 9 canvas pixels. That makes a 2-pixel dark edge, a 6-pixel
        // copper ring and a socket of radius 9.
        canvas.fillPath (circle (centre, (ringOuter + 1.0f) * perDesign), outlineInk, ring);
        canvas.fillPath (
            circle (centre, ringOuter * perDesign),
            [&canvas, centre] (int c, int r)
            {
                const auto p = canvas.centreOf (c, r) - centre;
                // At offset (-10.5, -10.5) the level is 0.9, and at (10.5, 10.5) it is 0.2, so the
                // ring is lit from the upper left.
                const auto level = 0.55f - 0.35f * (p.x + p.y) / (ringOuter * perDesign * 1.4f);
                return PixelCanvas::ramp (copper, level, c, r);
            },
            ring);
        canvas.fillPath (circle (centre, ringInner * perDesign), knobBlack[0], socket);
    }

    for (float x : { 10.0f, 240.0f })
        drawScrew (canvas, toCanvas (x, designHeight * 0.5f), 3.0f * perDesign, 0.7f + x * 0.01f, screw);
    canvas.outlineOutside (outlineInk, { plate }, outline, false);
    return canvas.renderStretched (width, height);
}

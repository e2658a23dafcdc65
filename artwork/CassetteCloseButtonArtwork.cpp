/*
 * Draws the close button: the shared screwed plate in a local red ramp, then a cream cross made of
 * two stroked diagonals. A copy of the cross in the darkest red, offset 5 right and 8 down, is
 * drawn first, under the cream bars, as a drop shadow.
 */
#include "artwork/CassetteCloseButtonArtwork.h"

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

    const std::vector<juce::Colour> redPlate { juce::Colour (0xff4a140d), juce::Colour (0xff7a2216),
                                               juce::Colour (0xff9c3020), juce::Colour (0xffb43e2b),
                                               juce::Colour (0xffcc5a40), juce::Colour (0xffe07f62) };

    juce::Path diagonal (juce::Point<float> middle, float reach, float thickness, bool rising)
    {
        juce::Path line, stroke;
        // With rising set, the bar starts at the lower left and ends at the upper right (y grows
        // downward); each bar spans 2 x reach on both axes.
        line.startNewSubPath (middle.translated (-reach, rising ? reach : -reach));
        line.lineTo (middle.translated (reach, rising ? -reach : reach));
        // Butt caps end the bars flat at their endpoints, so the cross arms stop at 62 pixels from
        // the middle on each axis.
        juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
            .createStrokedPath (stroke, line);
        return stroke;
    }
}

juce::Image CassetteCloseButtonArtwork::render()
{
    PixelCanvas canvas (width, height, cell);
    drawScrewedPlate (canvas, redPlate, plate, screw, outline);
    const juce::Point<float> middle ((float) width * 0.5f, (float) height * 0.5f);
    // A cream cross with a dark drop shadow.
    for (bool rising : { false, true })
        canvas.fillPath (diagonal (middle.translated (5.0f, 8.0f), 62.0f, 34.0f, rising), redPlate[0], iconLight);
    for (bool rising : { false, true })
        canvas.fillPath (
            diagonal (middle, 62.0f, 34.0f, rising),
            [] (int c, int r) { return PixelCanvas::ramp (cream, 0.82f + 0.05f * noise (c, r, 43), c, r); }, icon);
    return canvas.render (width, height);
}

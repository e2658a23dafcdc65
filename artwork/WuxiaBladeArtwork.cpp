#include "artwork/WuxiaBladeArtwork.h"

#include "artwork/PixelCanvas.h"
#include "artwork/WuxiaPalette.h"

#include <cmath>

using namespace WuxiaPalette;

namespace
{
    // Image pixels per design pixel (the same across and along), and per art pixel.
    constexpr float imagePerDesign = (float) WuxiaBladeArtwork::width / 803.0f;
    constexpr int cell = 6;

    // The blade's outline in design pixels: straight rims, then two bevels meeting at the tip.
    constexpr float outerTop = 216.0f, outerBottom = 287.0f, tipStartX = 904.0f;
    constexpr float tipX = 992.5f, tipY = 251.5f;

    enum Part
    {
        none = PixelCanvas::noPart,
        rim,
        inside
    };

    float distanceToSegment (juce::Point<float> p, juce::Point<float> a, juce::Point<float> b)
    {
        const juce::Line<float> line (a, b);
        juce::Point<float> nearest;
        return line.getDistanceFromPoint (p, nearest);
    }
}

juce::Point<float> WuxiaBladeArtwork::fromDesign (float designX, float designY)
{
    return { (designX - 190.0f) * imagePerDesign, (designY - 215.0f) * imagePerDesign };
}

juce::Path WuxiaBladeArtwork::plotPolygon()
{
    juce::Path p;
    p.startNewSubPath (fromDesign (150.0f, 224.0f));
    p.lineTo (fromDesign (910.0f, 224.0f));
    p.lineTo (fromDesign (968.0f, 244.0f));
    p.lineTo (fromDesign (968.0f, 259.0f));
    p.lineTo (fromDesign (910.0f, 275.0f));
    p.lineTo (fromDesign (150.0f, 275.0f));
    p.closeSubPath();
    return p;
}

juce::Image WuxiaBladeArtwork::render()
{
    PixelCanvas canvas (width, height, cell);

    const auto topLeft = fromDesign (150.0f, outerTop), topBevel = fromDesign (tipStartX, outerTop);
    const auto tip = fromDesign (tipX, tipY);
    const auto bottomBevel = fromDesign (tipStartX, outerBottom), bottomLeft = fromDesign (150.0f, outerBottom);
    juce::Path outer;
    outer.startNewSubPath (topLeft);
    outer.lineTo (topBevel);
    outer.lineTo (tip);
    outer.lineTo (bottomBevel);
    outer.lineTo (bottomLeft);
    outer.closeSubPath();

    // Steel rims lit from above: a white glint along the cutting edges, stepping down to
    // blue steel towards the flat; the underside one step darker throughout.
    canvas.fillPath (
        outer,
        [&] (int c, int r)
        {
            const auto p = canvas.centreOf (c, r);
            const auto upper = p.y < tip.y;
            const auto edge =
                (upper ? std::min (std::abs (p.y - topLeft.y), distanceToSegment (p, topBevel, tip))
                       : std::min (std::abs (p.y - bottomLeft.y), distanceToSegment (p, bottomBevel, tip)))
                / imagePerDesign;
            const auto step = edge < 1.6f ? 0 : edge < 4.0f ? 1 : edge < 7.0f ? 2 : 3;
            return steel[(size_t) (upper ? 5 - step : 4 - step)];
        },
        rim);

    // The flat, near black, with a faint bevel line under the upper rim.
    canvas.fillPath (plotPolygon(), bladeInk, inside);
    for (int r = 0; r < canvas.rows(); ++r)
        for (int c = 0; c < canvas.columns(); ++c)
            if (canvas.partAt (c, r) == inside && canvas.partAt (c, r - 1) == rim)
                canvas.setCell (c, r, juce::Colour (0xff141a28), inside);

    return canvas.render (width, height);
}

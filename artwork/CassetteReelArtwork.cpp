/*
 * Renders the tape reel on a 57 x 57 art-pixel canvas in three passes that depend on their order.
 * The first fills the tape pack and erases its middle. The second fills the cream rim, spokes and
 * hub back into that hole. The third draws outlines between and around the parts, then trims
 * everything beyond the pack. Each fill tags its cells with a part, and the later steps find tape,
 * rim, spoke and hub cells by that part. Every shade depends only on distance from the centre plus
 * per-cell noise.
 */
#include "artwork/CassetteReelArtwork.h"

#include "artwork/CassetteArtKit.h"

#include <cmath>

using namespace CassetteArtKit;

namespace
{
    // 57 art pixels across, so the middle art pixel sits exactly on the centre.
    constexpr int cell = 22;
    // This is half of the 1254-pixel side, which is the centre of art pixel 28, spanning 616 to
    // 638.
    const juce::Point<float> centre { 627.0f, 627.0f };

    // Radii in image pixels, outside in. The reel turns, so nothing is lit from one side:
    // every shade depends on the distance from the centre only.
    constexpr float tapeOuter = 590.0f;
    constexpr float tapeInner = 360.0f;
    constexpr float rimInner = 296.0f;
    constexpr float hubOuter = 168.0f;
    constexpr float hubHole = 96.0f;
    constexpr float toothLength = 40.0f;
    constexpr float spokeWidth = 86.0f;
    constexpr int spokes = 5;
    constexpr int teeth = 6;

    enum Part
    {
        none = PixelCanvas::noPart,
        tape,
        rim,
        spoke,
        hub,
        outline
    };

    // Gives the distance of a cell's centre from the reel centre. All reel shading is driven by
    // this value.
    float radiusOf (const PixelCanvas& canvas, int c, int r) { return canvas.centreOf (c, r).getDistanceFrom (centre); }

    void drawTape (PixelCanvas& canvas)
    {
        juce::Path pack = circle (centre, tapeOuter);
        canvas.fillPath (
            pack,
            [&canvas] (int c, int r)
            {
                // Wound layers: fine rings of slightly different brown, a glossy band.
                const auto d = radiusOf (canvas, c, r);
                const auto layers = 0.08f * std::sin (d * 0.11f) + 0.05f * std::sin (d * 0.037f + 1.0f);
                // A Gaussian band peaking at 470 pixels. At 512 it has fallen to 0.22 / e, about
                // 0.08.
                const auto gloss = 0.22f * std::exp (-std::pow ((d - 470.0f) / 42.0f, 2.0f));
                return PixelCanvas::ramp (tapeBrown, 0.42f + layers + gloss + 0.04f * noise (c, r, 31), c, r);
            },
            tape);
        // The edge of the pack and the clear gap at the hub are darker.
        for (int r = 0; r < canvas.rows(); ++r)
            for (int c = 0; c < canvas.columns(); ++c)
                if (canvas.partAt (c, r) == tape)
                {
                    const auto d = radiusOf (canvas, c, r);
                    // Cells whose centre lies beyond 590 - 26.4 = 563.6 pixels, the outermost ring
                    // of the pack, get the dark brown. The loop selects cells by part, so it has
                    // to run after the fill.
                    if (d > tapeOuter - (float) cell * 1.2f)
                        canvas.setCell (c, r, tapeBrown[1], tape);
                }
        // Clears everything inside radius 360. The hub pass fills the rim ring and spokes back in,
        // leaving gaps between the spokes.
        canvas.erase (circle (centre, tapeInner));
    }

    void drawHub (PixelCanvas& canvas)
    {
        // Builds one shader per base level. The cosine of the distance adds rings with a period of
        // about 314 pixels.
        const auto creamShade = [&canvas] (float base)
        {
            return [&canvas, base] (int c, int r)
            {
                const auto d = radiusOf (canvas, c, r);
                return PixelCanvas::ramp (cream, base + 0.1f * std::cos (d * 0.02f) + 0.04f * noise (c, r, 32), c, r);
            };
        };

        // Outer rim of the hub, its spokes and the centre ring with the drive teeth.
        juce::Path ring = circle (centre, tapeInner);
        ring.addEllipse (centre.x - rimInner, centre.y - rimInner, rimInner * 2.0f, rimInner * 2.0f);
        // Even-odd filling turns the two circles into an annulus from radius 296 to 360.
        ring.setUsingNonZeroWinding (false);
        canvas.fillPath (ring, creamShade (0.78f), rim);

        for (int i = 0; i < spokes; ++i)
        {
            const auto angle = juce::MathConstants<float>::twoPi * (float) i / (float) spokes;
            juce::Path bar;
            // Each bar runs from radius 318, one cell into the rim, down to 84, which is inside
            // the hub that is filled over it later. It is 86 wide and rotated by multiples of 72
            // degrees.
            bar.addRectangle (-spokeWidth * 0.5f, -(rimInner + (float) cell), spokeWidth,
                              rimInner + (float) cell - hubOuter * 0.5f);
            bar.applyTransform (juce::AffineTransform::rotation (angle).translated (centre));
            canvas.fillPath (bar, creamShade (0.7f), spoke);
        }

        canvas.fillPath (circle (centre, hubOuter), creamShade (0.86f), hub);
        canvas.erase (circle (centre, hubHole));
        for (int i = 0; i < teeth; ++i)
        {
            const auto angle = juce::MathConstants<float>::twoPi * (float) i / (float) teeth + 0.3f;
            juce::Path tooth;
            // Each tooth is 33 pixels wide and runs from radius 98, 2 pixels into the hub beyond
            // the hole edge at 96, in to radius 56. The teeth are 60 degrees apart, turned 0.3 rad
            // from the spokes.
            tooth.addRectangle (-(float) cell * 0.75f, -hubHole - 2.0f, (float) cell * 1.5f, toothLength + 2.0f);
            tooth.applyTransform (juce::AffineTransform::rotation (angle).translated (centre));
            canvas.fillPath (tooth, cream[3], hub);
        }
    }

    void drawOutlines (PixelCanvas& canvas)
    {
        // Inner lines come first, where the rim meets tape and where a spoke meets rim or hub.
        // Then come the outer outlines of the hub parts and of the tape, all tagged outline.
        canvas.outlineBetween (rim, { tape }, outlineInk);
        canvas.outlineBetween (spoke, { rim, hub }, cream[2]);
        canvas.outlineOutside (outlineInk, { rim, spoke, hub }, outline, false);
        canvas.outlineOutside (tapeBrown[0], { tape }, outline, false);
        // Nothing may stick out past the round pack.
        juce::Path outside;
        outside.addRectangle (0.0f, 0.0f, (float) CassetteReelArtwork::width, (float) CassetteReelArtwork::height);
        // Even-odd filling of the image rectangle minus a circle of radius 612, one cell past the
        // pack, erases every cell beyond that circle.
        outside.addEllipse (centre.x - tapeOuter - (float) cell, centre.y - tapeOuter - (float) cell,
                            (tapeOuter + (float) cell) * 2.0f, (tapeOuter + (float) cell) * 2.0f);
        outside.setUsingNonZeroWinding (false);
        canvas.erase (outside);
    }
}

juce::Image CassetteReelArtwork::render()
{
    PixelCanvas canvas (width, height, cell);
    drawTape (canvas);
    drawHub (canvas);
    drawOutlines (canvas);
    return canvas.render (width, height);
}

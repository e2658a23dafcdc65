/*
 * Paints one of four leaves on a 5-pixel cell canvas sized by sizeOf. Leaves 1 and 4 are maples
 * built by maple from five pointed-oval lobes, each with two teeth, plus a centre ellipse, veins
 * and a stem. Leaf 2 is a ginkgo fan traced as a polygon, and leaf 3 is one long pointed oval with
 * a midrib and paired side veins. Fills use a shader that lightens outward from the base and
 * towards the upper left, with per-cell noise. A final outline pass inks around the blade and stem
 * parts.
 */
#include "artwork/WuxiaLeafArtwork.h"

#include "artwork/PixelCanvas.h"
#include "artwork/WuxiaPalette.h"

#include <cmath>

using namespace WuxiaPalette;

namespace
{
    constexpr int cell = 5;
    // Part tags passed with each fill; the closing outline call names blade and stem as the parts
    // to ink around and tags the ink it adds as outline.
    enum Part
    {
        none = PixelCanvas::noPart,
        blade,
        vein,
        stem,
        outline
    };

    const std::vector<juce::Colour> scarlet { juce::Colour (0xff5a0c10), juce::Colour (0xff961a16),
                                              juce::Colour (0xffcc3318), juce::Colour (0xffec6420),
                                              juce::Colour (0xfff89c3a) };
    const std::vector<juce::Colour> golden { juce::Colour (0xff6a4210), juce::Colour (0xffaa7418),
                                             juce::Colour (0xffdea62a), juce::Colour (0xfff4cc50),
                                             juce::Colour (0xfffce890) };
    const std::vector<juce::Colour> russet { juce::Colour (0xff4a1e0c), juce::Colour (0xff7e3612),
                                             juce::Colour (0xffb45a1c), juce::Colour (0xffdc8a2c),
                                             juce::Colour (0xfff2b852) };
    const std::vector<juce::Colour> crimson { juce::Colour (0xff40060e), juce::Colour (0xff740c1a),
                                              juce::Colour (0xffa81624), juce::Colour (0xffd63a2c),
                                              juce::Colour (0xfff0743c) };
    const juce::Colour leafInk (0xff2a0c08);

    // Direction is in degrees with image y growing downward, so -90 points straight up and 90
    // straight down.
    juce::Point<float> polar (juce::Point<float> origin, float degrees, float length)
    {
        const auto a = juce::degreesToRadians (degrees);
        return origin + juce::Point<float> { std::cos (a), std::sin (a) } * length;
    }

    /** Lit from the upper left, warmer towards the tips. */
    PixelCanvas::Shader leafShader (const PixelCanvas& canvas, const std::vector<juce::Colour>& shades,
                                    juce::Point<float> base, float reach, int seed)
    {
        // The lambda holds canvas and shades by reference, so both must outlive every fill that
        // uses the shader; the ramps are namespace-level and the canvas lives through render.
        // Level is 0.35 at the base and 0.8 at `reach` away, and rises moving left or up. For
        // example, a point 30 px straight above the base with reach 60 gets 0.35 + 0.225 + 0.06 =
        // 0.635, plus up to ±0.06 of noise.
        return [&canvas, &shades, base, reach, seed] (int c, int r)
        {
            const auto p = canvas.centreOf (c, r);
            const auto out = p.getDistanceFrom (base) / reach;
            const auto level = 0.35f + 0.45f * out - 0.003f * (p.x - base.x) - 0.002f * (p.y - base.y)
                + 0.06f * cellNoise (c, r, seed);
            return PixelCanvas::ramp (shades, level, c, r);
        };
    }

    void veinLine (PixelCanvas& canvas, juce::Point<float> a, juce::Point<float> b, juce::Colour colour)
    {
        juce::Path line;
        line.addLineSegment ({ a, b }, (float) cell * 0.9f);
        canvas.paintOnto (
            line, [colour] (int, int) { return colour; }, blade);
    }

    // Stems are filled a full cell (5 px) wide and tagged stem, one of the two parts the final
    // outline surrounds.
    void stemLine (PixelCanvas& canvas, juce::Point<float> a, juce::Point<float> b, juce::Colour colour)
    {
        juce::Path line;
        line.addLineSegment ({ a, b }, (float) cell);
        canvas.fillPath (line, colour, stem);
    }

    /** A maple leaf: five pointed lobes from a base, turned by `turn` degrees. */
    void maple (PixelCanvas& canvas, juce::Point<float> base, float turn, float scale,
                const std::vector<juce::Colour>& shades, int seed)
    {
        // Lobe i points along angles[i] + turn: -90 is the tall top lobe, -140 and -40 the upper
        // side lobes, and 162 and 18 the short lower pair, with lengths and widths shrinking to
        // match and all multiplied by scale.
        const float angles[] = { -90.0f, -140.0f, -40.0f, 162.0f, 18.0f };
        const float lengths[] = { 62.0f, 50.0f, 50.0f, 32.0f, 32.0f };
        const float widths[] = { 20.0f, 18.0f, 18.0f, 13.0f, 13.0f };
        for (int i = 0; i < 5; ++i)
        {
            const auto tipPoint = polar (base, angles[i] + turn, lengths[i] * scale);
            const auto shader = leafShader (canvas, shades, base, 60.0f * scale, seed);
            canvas.fillPath (pointedOval (base, tipPoint, widths[i] * scale), shader, blade);
            // Two teeth on each lobe make the maple's jagged edge.
            for (auto side : { -1.0f, 1.0f })
            {
                // Each tooth starts 45% of the way along its lobe and points 48 degrees off the
                // lobe's axis to one side, reaching 42% of the lobe's length.
                const auto from = polar (base, angles[i] + turn, lengths[i] * scale * 0.45f);
                const auto to = polar (from, angles[i] + turn + side * 48.0f, lengths[i] * scale * 0.42f);
                canvas.fillPath (pointedOval (from, to, 6.0f * scale), shader, blade);
            }
        }
        // A centre ellipse fills the gap where the lobes meet at the base.
        canvas.fillPath (ellipse (base, 16.0f * scale, 14.0f * scale),
                         leafShader (canvas, shades, base, 60.0f * scale, seed), blade);
        for (int i = 0; i < 5; ++i)
            veinLine (canvas, base, polar (base, angles[i] + turn, lengths[i] * scale * 0.8f), shades[1]);
        // The stem leaves at 90 + turn - 18 degrees, i.e. roughly downward and turned with the
        // leaf; for leaf 1 (turn -12) that is 60 degrees, down and to the right.
        stemLine (canvas, base, polar (base, 90.0f + turn - 18.0f, 34.0f * scale), shades[0]);
    }
}

// Any number other than 1, 2 or 3 falls to the default, matching render's final else branch, so
// both give leaf 4.
juce::Point<int> WuxiaLeafArtwork::sizeOf (int leaf)
{
    switch (leaf)
    {
    case 1:
        return { 107, 116 };
    case 2:
        return { 86, 85 };
    case 3:
        return { 101, 49 };
    default:
        return { 108, 115 };
    }
}

juce::Image WuxiaLeafArtwork::render (int leaf)
{
    const auto size = sizeOf (leaf);
    PixelCanvas canvas (size.x, size.y, cell);

    if (leaf == 1)
    {
        maple (canvas, { 54.0f, 70.0f }, -12.0f, 1.0f, scarlet, 101);
    }
    else if (leaf == 2)
    {
        // A ginkgo fan: a wedge with a notch in its wavy rim, on a short stem.
        const juce::Point<float> base { 24.0f, 72.0f };
        juce::Path fan;
        fan.startNewSubPath (base);
        for (int i = 0; i <= 24; ++i)
        {
            // The 25 rim points sweep from -100 to -4 degrees round the base at lower left. Points
            // 11, 12 and 13 (|i - 12| < 2) are pulled in by 12 px to cut the centre notch. The
            // sine term adds a ±2.5 px wave along the rim.
            const auto a = -100.0f + 96.0f * (float) i / 24.0f;
            const auto notch = std::abs (i - 12) < 2 ? 12.0f : 0.0f;
            fan.lineTo (polar (base, a, 54.0f - notch + 2.5f * std::sin ((float) i * 1.9f)));
        }
        fan.closeSubPath();
        canvas.fillPath (fan, leafShader (canvas, golden, base, 58.0f, 102), blade);
        for (int i = 0; i < 6; ++i)
            veinLine (canvas, base, polar (base, -92.0f + 16.0f * (float) i, 46.0f), golden[2]);
        // The stem runs from the fan's base down and left to (10, 84).
        stemLine (canvas, base, { 10.0f, 84.0f }, golden[0]);
    }
    else if (leaf == 3)
    {
        // A long leaf lying on its side, a midrib and paired side veins.
        const juce::Point<float> stalk { 10.0f, 30.0f }, tipPoint { 96.0f, 18.0f };
        // The blade runs from (18, 28) to the tip at (96, 18), 34 px across its middle. The
        // shader's base at (20, 34), with reach 80, lightens it towards the tip.
        canvas.fillPath (pointedOval ({ 18.0f, 28.0f }, tipPoint, 34.0f),
                         leafShader (canvas, russet, { 20.0f, 34.0f }, 80.0f, 103), blade);
        veinLine (canvas, { 20.0f, 28.0f }, { 86.0f, 20.0f }, russet[1]);
        for (int i = 1; i < 5; ++i)
        {
            // Vein pairs start at x 35, 50, 65 and 80, rising 1.2 px per step to stay near the
            // midrib, which climbs towards the tip. Each pair branches up-right and down-right by
            // 10 px across.
            const auto x = 20.0f + 15.0f * (float) i, y = 28.0f - 1.2f * (float) i;
            veinLine (canvas, { x, y }, { x + 10.0f, y - 12.0f }, russet[2]);
            veinLine (canvas, { x, y }, { x + 10.0f, y + 11.0f }, russet[2]);
        }
        stemLine (canvas, stalk, { 22.0f, 28.0f }, russet[0]);
    }
    else
    {
        maple (canvas, { 52.0f, 52.0f }, 150.0f, 0.96f, crimson, 104);
    }

    // Runs after every fill so it traces the finished blade and stem cells; the ink it adds is
    // tagged outline.
    canvas.outlineOutside (leafInk, { blade, stem }, outline, false);
    return canvas.render (size.x, size.y);
}

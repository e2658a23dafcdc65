/*
 * Paints the hyena-and-collar shell image as coarse pixel art on a PixelCanvas with `cell` image
 * pixels per art pixel, then renders it to an image. Every draw step tags the cells it sets with a
 * Part, and later steps read those tags: the window bevel and the stitching look for window and
 * collar cells, and the outline pass draws ink where chosen parts meet. `render()` runs the draw
 * functions in a fixed order, so later shapes cover earlier ones (skull over mohawk bases, ring
 * over the tag). The outline pass then clears every row below `lastOpaqueRow`. A second, finer
 * canvas engraves "EXPORT" on the tag and is composited over the rendered image.
 */
#include "artwork/PunkDogShellArtwork.h"

#include "artwork/PixelCanvas.h"
#include "artwork/PixelFont.h"

#include <cmath>

namespace
{
    // Image pixels per art pixel: big enough to read as pixel art at half scale.
    constexpr int cell = 8;
    // The tag lettering uses a separate canvas at half the cell size, so letters are finer than
    // the rest of the art.
    constexpr int letterCell = 4;

    // The skin is laid out in a 1160 x 475 design; the image maps onto it by these factors.
    constexpr float imagePerDesignX = (float) PunkDogShellArtwork::width / 1160.0f;
    constexpr float imagePerDesignY = (float) PunkDogShellArtwork::height / 475.0f;

    // Converts a rectangle in design units to image pixels, scaling x and y separately because the
    // two factors differ.
    juce::Rectangle<float> fromDesign (float x, float y, float w, float h)
    {
        return { x * imagePerDesignX, y * imagePerDesignY, w * imagePerDesignX, h * imagePerDesignY };
    }

    // Where the skin plots the waveform, and the dark window around it (one art pixel wider).
    const juce::Rectangle<float> plotArea = fromDesign (198.0f, 296.0f, 779.0f, 80.0f);
    // One art pixel (8 image pixels) larger than the plot on every side.
    const juce::Rectangle<float> windowArea = plotArea.expanded ((float) cell);
    // The corner radius is 30% of the plot's 80-unit design height in image pixels, plus `cell`,
    // so the rounded corners stay concentric with a plot-sized radius after the one-cell
    // expansion.
    const float windowCorner = 0.3f * 80.0f * imagePerDesignY + (float) cell;

    // The collar strap (image pixels). Its outline adds one art pixel above and below;
    // below row 84 (y 680) everything stays transparent for the plates.
    constexpr float collarLeft = 96.0f, collarRight = 1690.0f;
    constexpr float collarTop = 424.0f, collarBottom = 672.0f;
    // Rows after 84 (image y 680 and down, since 85 x 8 = 680) are cleared at the end of
    // `drawOutlines`.
    constexpr int lastOpaqueRow = 84;

    // The steel bar the skin redraws over the waveform: image x 1072..1134.
    constexpr int barFirstColumn = 134, barLastColumn = 141;
    // The buckle frame uses the same rows 50..83, so bar and buckle both stand above the strap,
    // which starts at row 53 (424 / 8).
    constexpr int barTopRow = 50, barBottomRow = 83;

    // The name tag (export control) and the ring that holds it.
    const juce::Point<float> ringCentre { 1688.0f, 580.0f };
    constexpr float ringOuter = 48.0f, ringInner = 24.0f;
    const juce::Rectangle<float> tagArea { 1712.0f, 500.0f, 240.0f, 160.0f };
    constexpr float tagLobeRadius = 38.0f;

    // The hyena.
    const juce::Point<float> skullCentre { 322.0f, 258.0f };
    constexpr float skullRadiusX = 168.0f, skullRadiusY = 138.0f;

    // Values count up from `PixelCanvas::noPart`; the canvas stores one per cell, and the outline,
    // bevel and stitching passes test cells against them.
    enum Part
    {
        none = PixelCanvas::noPart,
        body,
        mane,
        tail,
        collar,
        window,
        stud,
        stitch,
        buckle,
        bar,
        ring,
        tag,
        ear,
        earInner,
        skull,
        cheek,
        mohawk,
        muzzle,
        nose,
        eye,
        mouth,
        tooth,
        tongue,
        paw,
        claw,
        outline
    };

    // Palette, dark to light.
    const std::vector<juce::Colour> fur { juce::Colour (0xff4a321c), juce::Colour (0xff70502e),
                                          juce::Colour (0xff987042), juce::Colour (0xffbf955c),
                                          juce::Colour (0xffdbb77e), juce::Colour (0xffeed6a4) };
    // Each list runs dark to light; it is either indexed directly (pink[3]) or passed with a level
    // to `PixelCanvas::ramp`.
    const std::vector<juce::Colour> darkFur { juce::Colour (0xff211915), juce::Colour (0xff352a23),
                                              juce::Colour (0xff4b3d33), juce::Colour (0xff66574a) };
    const std::vector<juce::Colour> pink { juce::Colour (0xff5c1034), juce::Colour (0xff8e1f55),
                                           juce::Colour (0xffb52a6c), juce::Colour (0xffe4428f),
                                           juce::Colour (0xfff46aa8), juce::Colour (0xffffa8d0) };
    const std::vector<juce::Colour> leather { juce::Colour (0xff0a0908), juce::Colour (0xff141210),
                                              juce::Colour (0xff1f1b18), juce::Colour (0xff2d2824),
                                              juce::Colour (0xff423b35), juce::Colour (0xff5c534b) };
    const std::vector<juce::Colour> steel { juce::Colour (0xff2c2a28), juce::Colour (0xff55514d),
                                            juce::Colour (0xff7d7873), juce::Colour (0xffa5a09a),
                                            juce::Colour (0xffcbc6bf), juce::Colour (0xffefebe5) };
    const juce::Colour outlineInk (0xff120c0a);
    const juce::Colour spotInk (0xff4a3019);
    const juce::Colour windowInk (0xff0b0a0c);
    const juce::Colour windowShadow (0xff030303);
    const juce::Colour windowLip (0xff252124);
    const juce::Colour eyeIris (0xffe9b43c);
    const juce::Colour eyeWhite (0xfffff6e0);
    const juce::Colour toothIvory (0xfff2ead6);
    const juce::Colour mouthInk (0xff2a0c12);
    const juce::Colour tongueInk (0xffe2557f);
    const juce::Colour engraving (0xff3a0720);

    //==============================================================================
    float cellNoise (int column, int row, int seed)
    {
        // Hashes column, row and seed into 32 bits. The same inputs always give the same value, so
        // repeated renders match pixel for pixel.
        auto h = (uint32_t) (column * 374761393 + row * 668265263 + seed * 2147483647);
        h = (h ^ (h >> 13)) * 1274126177u;
        h ^= h >> 16;
        // The low 16 bits (0..65535) divided by 32767.5 give 0..2, so the result is about -1..1.
        return (float) (h & 0xffff) / 32767.5f - 1.0f;
    }

    /** Light level of a dome (an ellipse seen as a bulge) lit from the upper left. */
    float domeLight (juce::Point<float> p, juce::Point<float> centre, float radiusX, float radiusY)
    {
        // Points outside the ellipse are clamped, and `nz` drops to zero there, so they shade like
        // the dome's rim.
        const auto nx = juce::jlimit (-1.0f, 1.0f, (p.x - centre.x) / radiusX);
        const auto ny = juce::jlimit (-1.0f, 1.0f, (p.y - centre.y) / radiusY);
        const auto nz = std::sqrt (std::max (0.0f, 1.0f - nx * nx - ny * ny));
        const float lx = -0.48f, ly = -0.62f, lz = 0.62f;
        // The light vector points up, left and out of the screen. At the centre nz = 1 and the dot
        // product is 0.62, giving about 0.71; at the upper-left rim (nx -0.6, ny -0.8, nz 0) it is
        // 0.784, giving about 0.86.
        return juce::jlimit (0.0f, 1.0f, 0.12f + 0.95f * std::max (0.0f, nx * lx + ny * ly + nz * lz));
    }

    juce::Path ellipse (juce::Point<float> centre, float radiusX, float radiusY, float rotation = 0.0f)
    {
        juce::Path p;
        p.addEllipse (centre.x - radiusX, centre.y - radiusY, radiusX * 2.0f, radiusY * 2.0f);
        // Rotates about the ellipse's own centre, so the centre stays put.
        if (rotation != 0.0f)
            p.applyTransform (juce::AffineTransform::rotation (rotation, centre.x, centre.y));
        return p;
    }

    juce::Path triangle (juce::Point<float> a, juce::Point<float> b, juce::Point<float> c)
    {
        juce::Path p;
        p.addTriangle (a, b, c);
        return p;
    }

    PixelCanvas::Shader domeShader (const std::vector<juce::Colour>& shades, const PixelCanvas& canvas,
                                    juce::Point<float> centre, float radiusX, float radiusY, float bias, int seed)
    {
        // Captures `shades` and `canvas` by reference, so the returned shader must not outlive
        // either. Every caller passes a namespace-level palette and uses the shader at once.
        return [&shades, &canvas, centre, radiusX, radiusY, bias, seed] (int c, int r)
        {
            // The noise term shifts the level by up to 0.07 per cell, breaking the smooth dome
            // into a speckled pixel-art texture; `bias` lightens or darkens the whole shape.
            const auto level =
                domeLight (canvas.centreOf (c, r), centre, radiusX, radiusY) + bias + 0.07f * cellNoise (c, r, seed);
            return PixelCanvas::ramp (shades, level, c, r);
        };
    }

    //==============================================================================
    void drawBody (PixelCanvas& canvas)
    {
        // Shoulders high behind the head, the back sloping down to the right behind the collar.
        juce::Path back;
        back.startNewSubPath (480.0f, 440.0f);
        back.lineTo (520.0f, 330.0f);
        back.quadraticTo (600.0f, 262.0f, 720.0f, 268.0f);
        back.quadraticTo (930.0f, 290.0f, 1130.0f, 372.0f);
        back.quadraticTo (1200.0f, 398.0f, 1216.0f, 440.0f);
        back.closeSubPath();
        const juce::Point<float> bulge { 720.0f, 400.0f };
        // The dome centre sits low on the back (y 400), below the shoulder line, so the spine
        // reads as the lit top of a long bulge.
        canvas.fillPath (back, domeShader (fur, canvas, bulge, 560.0f, 170.0f, -0.08f, 11), body);

        // Short bushy tail with a dark tip.
        juce::Path tailPath;
        tailPath.startNewSubPath (1176.0f, 410.0f);
        tailPath.quadraticTo (1240.0f, 360.0f, 1300.0f, 318.0f);
        tailPath.quadraticTo (1330.0f, 330.0f, 1318.0f, 356.0f);
        tailPath.quadraticTo (1260.0f, 400.0f, 1214.0f, 430.0f);
        tailPath.closeSubPath();
        // The dark tip is painted after the tail fill and is also tagged `tail`, so the outline
        // pass treats tail and tip as one part.
        canvas.fillPath (tailPath, domeShader (fur, canvas, { 1250.0f, 360.0f }, 90.0f, 60.0f, -0.1f, 12), tail);
        canvas.paintOnto (
            ellipse ({ 1304.0f, 334.0f }, 34.0f, 30.0f),
            [] (int c, int r) { return PixelCanvas::ramp (darkFur, 0.45f, c, r); }, tail);

        // A ridge of pink mane along the spine.
        for (int i = 0; i < 9; ++i)
        {
            // Nine spikes with t from 0 to 1 in eighths. At i = 0 the spike sits at x 560, y 295
            // (292 + 15 - 12), with length 58. At i = 8 it sits at x 1120, y 350, with length 32,
            // so spikes shrink and drop down the back.
            const auto t = (float) i / 8.0f;
            const auto x = 560.0f + t * 560.0f;
            const auto y = 292.0f + t * t * 70.0f + (t < 0.25f ? (0.25f - t) * 60.0f : 0.0f) - 12.0f;
            const auto length = 58.0f - 26.0f * t;
            const auto lean = 18.0f + 10.0f * t;
            canvas.fillPath (
                triangle ({ x - 26.0f, y + 16.0f }, { x + 26.0f, y + 16.0f + 14.0f * t }, { x - lean, y - length }),
                [&canvas, x, y] (int c, int r)
                {
                    const auto p = canvas.centreOf (c, r);
                    // Cells left of the spike's base x (minus 4) take the light shade 0.78 and the
                    // rest 0.5; the level then falls 0.002 per pixel below y.
                    const auto level = p.x < x - 4.0f ? 0.78f : 0.5f;
                    return PixelCanvas::ramp (pink, level - (p.y - y) * 0.002f, c, r);
                },
                mane);
        }
    }

    //==============================================================================
    juce::Path windowPath (float grow)
    {
        juce::Path p;
        // Growing the corner radius by the same amount as the rectangle keeps each grown outline
        // parallel to the window, which the lip and stitching bands rely on.
        p.addRoundedRectangle (windowArea.expanded (grow), windowCorner + grow);
        return p;
    }

    void drawCollarStrap (PixelCanvas& canvas)
    {
        juce::Path strap;
        // Only the two left corners are rounded; the right end stays square where the ring and tag
        // hang.
        strap.addRoundedRectangle (collarLeft, collarTop, collarRight - collarLeft, collarBottom - collarTop, 60.0f,
                                   60.0f, true, false, true, false);
        canvas.fillPath (
            strap,
            [&canvas] (int c, int r)
            {
                const auto y = canvas.centreOf (c, r).y;
                // `f` runs from 0 at the strap's top edge to 1 at its bottom. The base level falls
                // from 0.36 to 0.14 across that span.
                const auto f = (y - collarTop) / (collarBottom - collarTop);
                auto level = 0.36f - 0.22f * f + 0.05f * cellNoise (c, r, 3) + 0.03f * cellNoise (c / 3, r, 4);
                // Over the 248-pixel strap, 5% is about 12 pixels, so the bright band is roughly
                // one and a half art rows, and the next 4% gives a mid-tone step.
                if (f < 0.05f)
                    level = 0.78f; // rolled top edge catches the light
                else if (f < 0.09f)
                    level = 0.56f;
                if (f > 0.95f)
                    level = 0.05f;
                return PixelCanvas::ramp (leather, level, c, r);
            },
            collar);

        // Holes and eyelets in the strap's loose end, left of the buckle.
        for (auto x : { 138.0f, 190.0f })
        {
            // Steel disc of radius 16 with a near-black centre of radius 8, both tagged `stud` so
            // outlines treat them like studs.
            canvas.fillPath (ellipse ({ x, 568.0f }, 16.0f, 16.0f), steel[3], stud);
            canvas.fillPath (ellipse ({ x, 568.0f }, 8.0f, 8.0f), leather[0], stud);
        }
    }

    void drawWindow (PixelCanvas& canvas)
    {
        // A lip of raised leather, the dark window, and a bevel that sinks it into the collar.
        canvas.paintOnto (
            windowPath (8.0f),
            [] (int c, int r) { return PixelCanvas::ramp (leather, 0.62f + 0.1f * cellNoise (c, r, 5), c, r); },
            collar);
        // Filled after the lip, so the lip stays visible only as the one-cell band between
        // `windowPath (8)` and the window itself.
        canvas.fillPath (windowPath (0.0f), windowInk, window);

        // The bevel pass covers only rows strictly between the window's top and bottom edge rows.
        const auto top = canvas.cellAt (windowArea.getTopLeft()).y + 1;
        const auto bottom = canvas.cellAt (windowArea.getBottomLeft()).y - 1;
        for (int r = top; r <= bottom; ++r)
            for (int c = 0; c < canvas.columns(); ++c)
            {
                if (canvas.partAt (c, r) != window)
                    continue;
                // The shadow test comes first, so a cell on both a top/left and a bottom/right
                // border gets the shadow. The top and left inner edges read as sunk, the bottom
                // and right as lit lip.
                if (canvas.partAt (c, r - 1) != window || canvas.partAt (c - 1, r) != window)
                    canvas.setCell (c, r, windowShadow, window);
                else if (canvas.partAt (c, r + 1) != window || canvas.partAt (c + 1, r) != window)
                    canvas.setCell (c, r, windowLip, window);
            }
    }

    void drawStitching (PixelCanvas& canvas)
    {
        // Pink saddle stitching around the window, left clear where the skin writes its labels.
        const auto inner = windowPath (16.0f), outer = windowPath (24.0f);
        // Label rectangles in design units; stitch cells whose centres fall inside them are
        // skipped.
        const auto labelLeft = fromDesign (200.0f, 380.0f, 54.0f, 22.0f);
        const auto labelRight = fromDesign (921.0f, 380.0f, 62.0f, 22.0f);
        for (int r = 0; r < canvas.rows(); ++r)
            for (int c = 0; c < canvas.columns(); ++c)
            {
                const auto p = canvas.centreOf (c, r);
                if (canvas.partAt (c, r) != collar || ! outer.contains (p) || inner.contains (p)
                    || labelLeft.contains (p) || labelRight.contains (p))
                    continue;
                // Above or below the window the stitches run along columns, elsewhere along rows,
                // so the dash pattern follows the direction of each run.
                const auto horizontalRun = p.y < windowArea.getY() || p.y > windowArea.getBottom();
                const auto position = horizontalRun ? c : r;
                // A repeat of three: position % 3 == 0 gives pink[3], 1 gives pink[2], and 2
                // leaves a gap. Columns 30, 31 and 32 come out dark stitch, lighter stitch, gap.
                if (position % 3 != 2)
                    canvas.setCell (c, r, position % 3 == 0 ? pink[3] : pink[2], stitch);
            }
    }

    /** A pyramid stud, size x size art pixels, lit from the upper left. */
    void drawStud (PixelCanvas& canvas, int column, int row, int size)
    {
        // For size 5, half is 2. Cells with |dx| + |dy| > 3.2 are dropped, which removes the four
        // corner cells (sum 4) and keeps cells like (2, 1) (sum 3).
        const auto half = (float) (size - 1) * 0.5f;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
            {
                const auto dx = (float) x - half, dy = (float) y - half;
                if (std::abs (dx) + std::abs (dy) > half * 1.6f)
                    continue; // clipped corners
                float level;
                // Ties on the diagonals go to the first matching test, so top beats left, and left
                // beats right and bottom. The ramp gets stud-local x and y, so every stud comes
                // out identical.
                if (dx == 0.0f && dy == 0.0f)
                    level = 1.0f;
                else if (dy <= -std::abs (dx))
                    level = 0.8f; // top facet
                else if (dx <= -std::abs (dy))
                    level = 0.62f; // left facet
                else if (dx >= std::abs (dy))
                    level = 0.3f; // right facet
                else
                    level = 0.14f; // bottom facet
                canvas.setCell (column + x, row + y, PixelCanvas::ramp (steel, level, x, y), stud);
            }
    }

    void drawStuds (PixelCanvas& canvas)
    {
        constexpr int studSize = 5, studRow = 54, firstColumn = 44, spacing = 9;
        // Columns 44, 53, 62 and on while c + 5 < 209. The test skips any stud closer than one
        // cell to the bar (134..141): 125 ends at 130 and is kept, 134 is dropped, 143 is kept.
        // That gives ten studs before the bar and seven after, the last at 197.
        for (int c = firstColumn; c + studSize < 209; c += spacing)
            if (c + studSize < barFirstColumn - 1 || c > barLastColumn + 1)
                drawStud (canvas, c, studRow, studSize);
    }

    void drawBuckle (PixelCanvas& canvas)
    {
        // A heavy steel frame, taller than the strap, with its prong lying across the strap.
        const juce::Rectangle<int> frame { 26, 50, 13, 34 };
        // The frame covers columns 26..38 and rows 50..83, and only cells within three cells of
        // its edge are drawn, leaving the open middle.
        constexpr int thickness = 3;
        for (int r = frame.getY(); r < frame.getBottom(); ++r)
            for (int c = frame.getX(); c < frame.getRight(); ++c)
            {
                const int fromLeft = c - frame.getX(), fromRight = frame.getRight() - 1 - c;
                const int fromTop = r - frame.getY(), fromBottom = frame.getBottom() - 1 - r;
                const auto edge = std::min ({ fromLeft, fromRight, fromTop, fromBottom });
                if (edge >= thickness)
                    continue;
                // Drops just the four extreme corner cells of the frame.
                if ((fromLeft == 0 || fromRight == 0) && (fromTop == 0 || fromBottom == 0))
                    continue; // rounded outer corners
                float level = 0.62f;
                // The outer edge is bright on the top and left and dark on the bottom and right.
                // On the inner edge the rule flips: the inner bottom and right faces (distance 2
                // from the bottom or right) catch the light and the others fall in shadow.
                if (edge == 0)
                    level = (fromTop == 0 || fromLeft == 0) ? 0.98f : 0.3f;
                else if (edge == thickness - 1)
                    level = (fromBottom == thickness - 1 || fromRight == thickness - 1) ? 0.9f : 0.2f;
                canvas.setCell (c, r, PixelCanvas::ramp (steel, level + 0.04f * cellNoise (c, r, 6), c, r), buckle);
            }
        // The prong spans columns 20..35 on rows 69..70, crossing the frame's left side. The
        // second call darkens row 70 under a lit row 69, and the third darkens the tip column.
        canvas.fillCells ({ 20, 69, 16, 2 }, steel[4], buckle);
        canvas.fillCells ({ 20, 70, 16, 1 }, steel[2], buckle);
        canvas.fillCells ({ 20, 69, 1, 2 }, steel[1], buckle);
    }

    void drawBar (PixelCanvas& canvas)
    {
        // Column shades across the bar: outline, highlight, body, shadow, outline.
        const float shades[] = { -1.0f, 0.98f, 0.8f, 0.7f, 0.6f, 0.46f, 0.28f, -1.0f };
        for (int r = barTopRow; r <= barBottomRow; ++r)
            for (int c = barFirstColumn; c <= barLastColumn; ++c)
            {
                // One shade per column of the 8-column bar; -1 marks the outline columns at both
                // sides.
                const auto shade = shades[c - barFirstColumn];
                const auto cap = r == barTopRow && (c == barFirstColumn || c == barLastColumn);
                if (cap)
                    continue;
                // The noise uses r / 2, so the speckle changes only every two rows, giving the bar
                // a vertically brushed look.
                auto colour = shade < 0.0f ? outlineInk
                                           : PixelCanvas::ramp (steel, shade + 0.04f * cellNoise (c, r / 2, 7), c, r);
                // The top row is drawn in the lightest steel except its two corner cells, which
                // the cap test above leaves empty to round the top.
                if (r == barTopRow && shade >= 0.0f)
                    colour = steel[5];
                canvas.setCell (c, r, colour, bar);
            }

        // Grooves where the bar wraps the collar edges, and rivets in the leather bands.
        for (int c = barFirstColumn + 1; c < barLastColumn; ++c)
            for (int r : { 60, 81 })
                canvas.setCell (c, r, steel[1], bar);
        for (int r : { 54, 78 })
        {
            // Each rivet is a 2 x 2 block lit from the upper left: lightest at top-left, darkest
            // at bottom-right.
            canvas.setCell (barFirstColumn + 3, r, steel[5], bar);
            canvas.setCell (barFirstColumn + 4, r, steel[4], bar);
            canvas.setCell (barFirstColumn + 3, r + 1, steel[3], bar);
            canvas.setCell (barFirstColumn + 4, r + 1, steel[1], bar);
        }
    }

    void drawRingAndTag (PixelCanvas& canvas)
    {
        // The bone-shaped tag.
        juce::Path bone;
        // With tagArea (1712, 500, 240, 160) and lobe radius 38, `a` is (1750, 538, 164, 84). Its
        // corners centre the four lobes, and a bar from x 1750 to 1914 and y 528 to 632 joins
        // them.
        const auto a = tagArea.reduced (tagLobeRadius);
        for (auto centre : { a.getTopLeft(), a.getTopRight(), a.getBottomLeft(), a.getBottomRight() })
            bone.addEllipse (centre.x - tagLobeRadius, centre.y - tagLobeRadius, tagLobeRadius * 2.0f,
                             tagLobeRadius * 2.0f);
        bone.addRectangle (a.getX(), tagArea.getY() + 28.0f, a.getWidth(), tagArea.getHeight() - 56.0f);
        // Non-zero winding makes the overlapping lobes and bar fill as one union rather than
        // cancelling where they overlap.
        bone.setUsingNonZeroWinding (true);
        canvas.fillPath (
            bone,
            [&canvas, &bone] (int c, int r)
            {
                const auto p = canvas.centreOf (c, r);
                const auto step = (float) cell;
                // A cell whose centre, shifted one cell up and left, falls outside the bone is on
                // the top-left rim and gets the highlight. One shifted down and right falls on the
                // bottom-right rim and gets the shadow.
                if (! bone.contains (p.translated (-step, -step)))
                    return pink[5];
                if (! bone.contains (p.translated (step, step)))
                    return pink[1];
                const auto level =
                    0.58f - 0.1f * (p.y - tagArea.getCentreY()) / tagArea.getHeight() + 0.04f * cellNoise (c, r, 9);
                return PixelCanvas::ramp (pink, level, c, r);
            },
            tag);
        // The tag's hole sits 22 pixels in from its left edge at the ring's height, inside the
        // ring's outer radius (1688 + 48 = 1736), so the ring appears to pass through it.
        canvas.fillPath (ellipse ({ tagArea.getX() + 22.0f, ringCentre.y }, 10.0f, 10.0f), pink[0], tag);

        // The D-ring through the tag's hole and the collar's end.
        juce::Path torus = ellipse (ringCentre, ringOuter, ringOuter);
        torus.addEllipse (ringCentre.x - ringInner, ringCentre.y - ringInner, ringInner * 2.0f, ringInner * 2.0f);
        // Even-odd filling makes the inner circle a hole, leaving a band 24 pixels thick.
        torus.setUsingNonZeroWinding (false);
        canvas.fillPath (
            torus,
            [&canvas] (int c, int r)
            {
                const auto p = canvas.centreOf (c, r) - ringCentre;
                const auto angle = std::atan2 (p.y, p.x);
                const auto radial = (p.getDistanceFromOrigin() - ringInner) / (ringOuter - ringInner);
                // Since image y points down, -0.38 sin(angle + 0.8) peaks at angle of about -2.37
                // rad, the upper left of the ring. The radial term adds up to 0.15 mid-band and
                // nothing at either edge.
                const auto level = 0.5f - 0.38f * std::sin (angle + 0.8f) + 0.3f * (0.5f - std::abs (radial - 0.5f));
                return PixelCanvas::ramp (steel, level, c, r);
            },
            ring);
    }

    //==============================================================================
    void drawEars (PixelCanvas& canvas)
    {
        struct Ear
        {
            juce::Point<float> centre;
            float rx, ry, rotation;
        };
        for (auto ear :
             { Ear { { 178.0f, 146.0f }, 60.0f, 84.0f, -0.55f }, Ear { { 462.0f, 128.0f }, 56.0f, 80.0f, 0.42f } })
        {
            // The outer ear is shaded as a dome around its own centre, ignoring the rotation,
            // since an ellipse's dome light only needs centre and radii.
            canvas.fillPath (ellipse (ear.centre, ear.rx, ear.ry, ear.rotation),
                             domeShader (fur, canvas, ear.centre, ear.rx, ear.ry, -0.05f, 21), Part::ear);
            // The inner ear sits 10 pixels lower at 56% by 62% of the ear's radii, with the same
            // rotation about its own centre.
            const auto innerCentre = ear.centre.translated (0.0f, 10.0f);
            canvas.fillPath (
                ellipse (innerCentre, ear.rx * 0.56f, ear.ry * 0.62f, ear.rotation),
                [] (int c, int r) { return PixelCanvas::ramp (darkFur, 0.35f + 0.1f * cellNoise (c, r, 22), c, r); },
                earInner);
        }

        // Two steel rings through the left ear.
        for (auto centre : { juce::Point<float> { 122.0f, 178.0f }, juce::Point<float> { 116.0f, 214.0f } })
        {
            juce::Path loop = ellipse (centre, 14.0f, 14.0f);
            loop.addEllipse (centre.x - 6.0f, centre.y - 6.0f, 12.0f, 12.0f);
            // Outer radius 14 and hole radius 6 give an 8-pixel steel band, tagged `ring` like the
            // D-ring.
            loop.setUsingNonZeroWinding (false);
            canvas.fillPath (
                loop, [] (int c, int r) { return PixelCanvas::ramp (steel, 0.75f, c, r); }, ring);
        }
    }

    void drawMohawk (PixelCanvas& canvas)
    {
        // Liberty spikes fanning up from the crown, lit from the left.
        const float lengths[] = { 66.0f, 84.0f, 98.0f, 104.0f, 98.0f, 84.0f, 66.0f };
        constexpr int spikes = 7;
        for (int i = 0; i < spikes; ++i)
        {
            // Seven spikes spread evenly from -128 to -52 degrees, about 12.7 degrees apart.
            // Screen y points down, so the middle spike at -90 degrees points straight up and is
            // the longest (104).
            const auto angle = juce::degreesToRadians (-128.0f + 76.0f * (float) i / (float) (spikes - 1));
            const juce::Point<float> radial { std::cos (angle), std::sin (angle) };
            const juce::Point<float> tangent { -radial.y, radial.x };
            const juce::Point<float> base { skullCentre.x + radial.x * skullRadiusX * 0.86f,
                                            skullCentre.y + radial.y * skullRadiusY * 0.86f };
            // Each base sits at 86% of the skull radii. The tip reaches the spike length plus 30
            // pixels out, shifted 10 pixels left.
            const auto tip = base + radial * (lengths[i] + 30.0f) + juce::Point<float> (-10.0f, 0.0f);
            const auto halfWidth = 30.0f;
            const auto left = base - tangent * halfWidth, right = base + tangent * halfWidth;
            canvas.fillPath (
                triangle (left, right, tip),
                [&canvas, base, tip, tangent] (int c, int r)
                {
                    const auto p = canvas.centreOf (c, r);
                    const auto across = (p - base).getDotProduct (tangent);
                    const auto along = (p - base).getDistanceFromOrigin() / (tip - base).getDistanceFromOrigin();
                    // Three bands by signed distance along the tangent (above 6, between -10 and
                    // 6, below -10), then up to 0.16 brighter towards the tip.
                    auto level = across > 6.0f ? 0.78f : (across > -10.0f ? 0.58f : 0.36f);
                    level += 0.16f * along;
                    return PixelCanvas::ramp (pink, level, c, r);
                },
                mohawk);
        }
    }

    void drawSkull (PixelCanvas& canvas)
    {
        // Drawn after the mohawk and ears, so the skull covers the spike bases and the lower part
        // of each ear.
        canvas.fillPath (ellipse (skullCentre, skullRadiusX, skullRadiusY),
                         domeShader (fur, canvas, skullCentre, skullRadiusX, skullRadiusY, 0.02f, 31), skull);

        // Shaggy cheek ruff below the ears.
        juce::Path ruff;
        for (int i = 0; i < 7; ++i)
        {
            const auto x = 168.0f + 34.0f * (float) i;
            // Seven triangles from x 168 to 372. Even ones reach y 410 and odd ones 386 (410 -
            // 24), giving a ragged lower fringe.
            ruff.addTriangle ({ x - 26.0f, 330.0f }, { x + 26.0f, 330.0f },
                              { x - 14.0f, 410.0f - 6.0f * (float) (i % 2) * 4.0f });
        }
        ruff.addEllipse (152.0f, 250.0f, 240.0f, 120.0f);
        canvas.fillPath (ruff, domeShader (fur, canvas, { 260.0f, 300.0f }, 170.0f, 110.0f, 0.05f, 32), cheek);
    }

    void drawSpots (PixelCanvas& canvas)
    {
        // A fixed seed makes the spots identical on every render. All four calls below draw from
        // the same generator, so reordering them, or changing a count, moves every later spot.
        juce::Random random (7310);
        const auto spotsOn = [&] (juce::Rectangle<float> area, int count, int part, float size)
        {
            for (int i = 0; i < count; ++i)
            {
                const juce::Point<float> centre { area.getX() + random.nextFloat() * area.getWidth(),
                                                  area.getY() + random.nextFloat() * area.getHeight() };
                // rx spans 0.7 to 1.3 times `size`, and ry spans 0.7 to 1.1 times rx.
                const auto rx = size * (0.7f + 0.6f * random.nextFloat());
                const auto ry = rx * (0.7f + 0.4f * random.nextFloat());
                canvas.paintOnto (
                    ellipse (centre, rx, ry), [] (int, int) { return spotInk; }, part);
            }
        };
        spotsOn ({ 170.0f, 160.0f, 150.0f, 90.0f }, 4, skull, 15.0f);
        spotsOn ({ 170.0f, 300.0f, 200.0f, 80.0f }, 5, cheek, 15.0f);
        spotsOn ({ 560.0f, 300.0f, 560.0f, 110.0f }, 22, body, 15.0f);
        spotsOn ({ 1200.0f, 340.0f, 80.0f, 50.0f }, 2, tail, 10.0f);
    }

    void drawFace (PixelCanvas& canvas)
    {
        // Broad muzzle pushed forward and to the right, darkening to a black tip.
        const juce::Point<float> muzzleCentre { 470.0f, 318.0f };
        // The dome centre is offset 20 pixels up and left of the ellipse, so the muzzle's
        // brightest area shifts toward the upper left.
        canvas.fillPath (ellipse (muzzleCentre, 136.0f, 80.0f, 0.16f),
                         domeShader (fur, canvas, muzzleCentre.translated (-20.0f, -20.0f), 150.0f, 95.0f, 0.08f, 41),
                         Part::muzzle);
        canvas.paintOnto (ellipse ({ 552.0f, 316.0f }, 74.0f, 62.0f, 0.16f),
                          domeShader (darkFur, canvas, { 540.0f, 300.0f }, 80.0f, 66.0f, 0.0f, 42), Part::muzzle);

        // Lower jaw, grinning mouth, teeth and a tongue hanging over the collar.
        canvas.fillPath (
            ellipse ({ 508.0f, 380.0f }, 92.0f, 30.0f, 0.05f),
            [] (int c, int r) { return PixelCanvas::ramp (darkFur, 0.5f + 0.1f * cellNoise (c, r, 43), c, r); },
            Part::muzzle);
        juce::Path grin;
        grin.startNewSubPath (410.0f, 340.0f);
        grin.quadraticTo (510.0f, 392.0f, 606.0f, 344.0f);
        // Replaces the curve with the outline of a 12-pixel stroke, so `fillPath` can fill it as a
        // thick line.
        juce::PathStrokeType (12.0f).createStrokedPath (grin, grin);
        canvas.fillPath (grin, mouthInk, mouth);
        for (int i = 0; i < 6; ++i)
        {
            const auto x = 446.0f + 26.0f * (float) i;
            // Teeth follow the grin's sag: (x - 410) / 196 maps the grin's span 410..606 onto
            // 0..1. For x = 446 that is 0.18, and sin(0.18 pi) is about 0.55, so y is about 360.8.
            const auto y = 352.0f + 18.0f * std::sin ((x - 410.0f) / 196.0f * juce::MathConstants<float>::pi) * 0.9f;
            const auto fang = i == 0 || i == 5;
            canvas.fillPath (
                triangle ({ x - 11.0f, y - 8.0f }, { x + 11.0f, y - 8.0f }, { x, y + (fang ? 26.0f : 12.0f) }),
                toothIvory, tooth);
        }
        canvas.fillPath (
            ellipse ({ 540.0f, 404.0f }, 22.0f, 30.0f),
            [&canvas] (int c, int r)
            {
                const auto p = canvas.centreOf (c, r);
                return std::abs (p.x - 540.0f) < 4.0f ? tongueInk.darker (0.4f)
                                                      : (p.x < 536.0f ? tongueInk.brighter (0.2f) : tongueInk);
            },
            tongue);

        // Nose with a wet highlight.
        canvas.fillPath (ellipse ({ 586.0f, 282.0f }, 36.0f, 24.0f), juce::Colour (0xff0f0c0b), nose);
        // Two lit cells at image x 560..575, y 264..271, upper left of the nose centre (586, 282),
        // with a darker cell below.
        canvas.fillCells ({ 70, 33, 2, 1 }, juce::Colour (0xff6d655f), nose);
        canvas.setCell (70, 34, juce::Colour (0xff3a3431), nose);

        // Eyes: dark lids, amber irises, pupils and a glint; heavy punk brows above.
        struct EyeSpot
        {
            juce::Point<float> centre;
            float size;
        };
        for (auto e : { EyeSpot { { 318.0f, 236.0f }, 1.0f }, EyeSpot { { 440.0f, 224.0f }, 0.86f } })
        {
            canvas.fillPath (ellipse (e.centre, 30.0f * e.size, 18.0f * e.size, -0.12f), outlineInk, eye);
            canvas.fillPath (ellipse (e.centre.translated (2.0f, 1.0f), 15.0f * e.size, 11.0f * e.size), eyeIris, eye);
            // The pupil and glint are single cells set at offsets from the eye centre, so the
            // eye's scale factor changes the lid and iris but not these cells.
            const auto pupil = canvas.cellAt (e.centre.translated (4.0f, 2.0f));
            canvas.setCell (pupil.x, pupil.y, outlineInk, eye);
            const auto glint = canvas.cellAt (e.centre.translated (-8.0f, -6.0f));
            canvas.setCell (glint.x, glint.y, eyeWhite, eye);
            juce::Path brow;
            brow.startNewSubPath (e.centre.x - 34.0f * e.size, e.centre.y - 30.0f);
            brow.lineTo (e.centre.x + 30.0f * e.size, e.centre.y - 20.0f);
            juce::PathStrokeType (10.0f).createStrokedPath (brow, brow);
            canvas.paintOnto (brow, [] (int c, int r) { return PixelCanvas::ramp (darkFur, 0.3f, c, r); });
        }

        // A pink lightning stripe of war paint on the cheek.
        juce::Path bolt;
        // Two overlapping triangles, the second shifted down and left, form a zig-zag bolt.
        bolt.addTriangle ({ 250.0f, 268.0f }, { 276.0f, 268.0f }, { 244.0f, 318.0f });
        bolt.addTriangle ({ 236.0f, 300.0f }, { 270.0f, 296.0f }, { 226.0f, 350.0f });
        canvas.paintOnto (bolt, [] (int, int) { return pink[3]; });
    }

    void drawPaws (PixelCanvas& canvas)
    {
        // Two front paws hooked over the collar's top edge, toes and pink-painted claws down.
        struct Paw
        {
            float x, y, w, h;
        };
        for (auto p : { Paw { 116.0f, 386.0f, 128.0f, 84.0f }, Paw { 612.0f, 392.0f, 124.0f, 80.0f } })
        {
            juce::Path foot;
            foot.addRoundedRectangle (p.x, p.y, p.w, p.h - 16.0f, 34.0f);
            for (int i = 0; i < 4; ++i)
            {
                // Four toes, one centred in each quarter of the paw width, their ellipses hanging
                // over the rectangle's bottom edge.
                const auto x = p.x + p.w * ((float) i + 0.5f) / 4.0f;
                foot.addEllipse (x - p.w / 8.0f - 2.0f, p.y + p.h - 44.0f, p.w / 4.0f + 4.0f, 44.0f);
            }
            foot.setUsingNonZeroWinding (true);
            canvas.fillPath (
                foot,
                domeShader (fur, canvas, { p.x + p.w * 0.42f, p.y + p.h * 0.25f }, p.w * 0.6f, p.h * 0.75f, 0.08f, 52),
                paw);

            for (int i = 1; i < 4; ++i)
            {
                const auto x = p.x + p.w * (float) i / 4.0f;
                juce::Path gap;
                // Dark gaps sit at the three quarter lines between toes, from 58% of the paw
                // height down to its bottom.
                gap.addRectangle (x - 3.0f, p.y + p.h * 0.58f, 6.0f, p.h * 0.42f);
                canvas.paintOnto (
                    gap, [] (int, int) { return outlineInk; }, paw);
            }
            for (int i = 0; i < 4; ++i)
            {
                const auto x = p.x + p.w * ((float) i + 0.5f) / 4.0f;
                // Each claw hangs 20 pixels below the paw. Cells left of the toe centre take the
                // lighter pink[4] and the rest pink[2].
                canvas.fillPath (
                    triangle ({ x - 11.0f, p.y + p.h - 6.0f }, { x + 9.0f, p.y + p.h - 6.0f },
                              { x + 2.0f, p.y + p.h + 20.0f }),
                    [&canvas, x] (int c, int r) { return canvas.centreOf (c, r).x < x ? pink[4] : pink[2]; }, claw);
            }
        }
    }

    //==============================================================================
    void drawOutlines (PixelCanvas& canvas)
    {
        // Each call passes one part, the parts it must be set apart from, and the ink. Mane and
        // mohawk edges use the darkest pink instead of outline ink.
        canvas.outlineBetween (skull, { body, mane }, outlineInk);
        canvas.outlineBetween (cheek, { body, collar, stud, buckle }, outlineInk);
        canvas.outlineBetween (Part::ear, { skull, mohawk, body, mane }, outlineInk);
        canvas.outlineBetween (mohawk, { skull, Part::ear, earInner }, pink[0]);
        canvas.outlineBetween (Part::muzzle, { body, cheek, collar, mane }, outlineInk);
        canvas.outlineBetween (tongue, { Part::muzzle, collar, stud }, mouthInk);
        canvas.outlineBetween (paw, { collar, stud, body, cheek, skull, buckle, Part::muzzle, tongue }, outlineInk);
        canvas.outlineBetween (body, { collar, stud }, outlineInk);
        canvas.outlineBetween (mane, { body }, pink[0]);
        canvas.outlineBetween (tail, { body, collar }, outlineInk);
        canvas.outlineBetween (ring, { collar, tag }, outlineInk);
        canvas.outlineBetween (buckle, { collar }, outlineInk);

        // The list names every part except `window` and `outline` itself.
        canvas.outlineOutside (outlineInk, { body, mane, tail,      collar,   stud,   stitch, buckle, bar,
                                             ring, tag,  Part::ear, earInner, skull,  cheek,  mohawk, Part::muzzle,
                                             nose, eye,  mouth,     tooth,    tongue, paw,    claw },
                               outline, true);

        // The plates sit below the collar on bare transparency.
        for (int r = lastOpaqueRow + 1; r < canvas.rows(); ++r)
            for (int c = 0; c < canvas.columns(); ++c)
                canvas.clearCell (c, r);
    }

    /** "EXPORT" engraved into the tag, in finer art pixels than the rest. */
    juce::Image engraveTag()
    {
        // Same image size but a 4-pixel cell, so tag positions are divided by `letterCell` to get
        // cells.
        PixelCanvas letters (PunkDogShellArtwork::width, PunkDogShellArtwork::height, letterCell);
        const juce::String word ("EXPORT");
        // Centres the word on the tag: the tag centre (1832, 580) becomes cell (458, 145), minus
        // half the text width and, for rows, minus 3 (7 / 2 in integer division).
        const auto column =
            (int) std::round (tagArea.getCentreX() / (float) letterCell) - PixelFont::widthOf (word) / 2;
        const auto row = (int) std::round (tagArea.getCentreY() / (float) letterCell) - PixelFont::glyphHeight / 2;
        // The pale copy one cell down and right is drawn first, and the dark engraving over it,
        // leaving a lit lip below and right of each cut letter.
        PixelFont::draw (letters, word, column + 1, row + 1, pink[5], tag);
        PixelFont::draw (letters, word, column, row, engraving, tag);
        return letters.render (PunkDogShellArtwork::width, PunkDogShellArtwork::height);
    }
}

juce::Image PunkDogShellArtwork::render()
{
    // Order matters: each step overwrites earlier cells and reads the part tags that earlier steps
    // left.
    PixelCanvas canvas (width, height, cell);
    drawBody (canvas);
    drawCollarStrap (canvas);
    drawWindow (canvas);
    drawStitching (canvas);
    drawStuds (canvas);
    drawBuckle (canvas);
    drawBar (canvas);
    drawRingAndTag (canvas);
    drawEars (canvas);
    drawMohawk (canvas);
    drawSkull (canvas);
    drawSpots (canvas);
    drawFace (canvas);
    drawPaws (canvas);
    drawOutlines (canvas);

    // The engraving is composited after rendering because it uses a different cell size and cannot
    // share this canvas.
    auto image = canvas.render (width, height);
    juce::Graphics g (image);
    g.drawImageAt (engraveTag(), 0, 0);
    return image;
}

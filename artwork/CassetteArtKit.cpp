/*
 * Shared palettes and painting helpers for pixel-art cassette artwork drawn on a PixelCanvas. Each
 * palette is a list of shades that PixelCanvas::ramp picks from by a level. The shape helpers
 * build juce::Path objects, and flat turns a palette into a shader with noise. bevel marks the
 * edges of one part, and drawScrew and drawScrewedPlate combine these into a brushed plate with
 * four screws. Parts are integer tags on canvas cells, so a step can work only on the cells of one
 * part.
 */
#include "artwork/CassetteArtKit.h"

#include <cmath>

namespace CassetteArtKit
{
    // The palettes live at namespace scope, so the shaders from flat, which hold a reference to
    // one, stay valid for the program's life.
    const std::vector<juce::Colour> cream { juce::Colour (0xff6e5c42), juce::Colour (0xff9a8663),
                                            juce::Colour (0xffbfab84), juce::Colour (0xffd6c49c),
                                            juce::Colour (0xffe6d7b2), juce::Colour (0xfff3e8cb) };
    const std::vector<juce::Colour> paper { juce::Colour (0xffb8a98a), juce::Colour (0xffd8ccb0),
                                            juce::Colour (0xffebe2cb), juce::Colour (0xfff7f0de),
                                            juce::Colour (0xfffffaec) };
    const std::vector<juce::Colour> labelRed { juce::Colour (0xff5e1a12), juce::Colour (0xff8c2618),
                                               juce::Colour (0xffb43e2b), juce::Colour (0xffd35a3f),
                                               juce::Colour (0xffe88062) };
    const std::vector<juce::Colour> tapeDark { juce::Colour (0xff070605), juce::Colour (0xff0e0c0a),
                                               juce::Colour (0xff16130f), juce::Colour (0xff201b16),
                                               juce::Colour (0xff2e2720) };
    const std::vector<juce::Colour> tapeBrown { juce::Colour (0xff2a160b), juce::Colour (0xff3f2313),
                                                juce::Colour (0xff56321c), juce::Colour (0xff6e4427),
                                                juce::Colour (0xff875836), juce::Colour (0xffa57349) };
    const std::vector<juce::Colour> keyMetal { juce::Colour (0xff4e473d), juce::Colour (0xff776d5e),
                                               juce::Colour (0xff9d9281), juce::Colour (0xffbdb3a0),
                                               juce::Colour (0xffd6cdbb), juce::Colour (0xffece5d6) };
    const std::vector<juce::Colour> steel { juce::Colour (0xff3a3733), juce::Colour (0xff5f5a54),
                                            juce::Colour (0xff86807a), juce::Colour (0xffaca69e),
                                            juce::Colour (0xffd0cbc3), juce::Colour (0xfff0ece6) };
    const std::vector<juce::Colour> brass { juce::Colour (0xff4f3410), juce::Colour (0xff7c5519),
                                            juce::Colour (0xffa87624), juce::Colour (0xffcf9a38),
                                            juce::Colour (0xffe8bd5c), juce::Colour (0xfffbe199) };
    const std::vector<juce::Colour> copper { juce::Colour (0xff4a2210), juce::Colour (0xff7a3c1e),
                                             juce::Colour (0xffa85a2f), juce::Colour (0xffcf7d48),
                                             juce::Colour (0xffeaa472), juce::Colour (0xfffbcfa4) };
    const std::vector<juce::Colour> wood { juce::Colour (0xff3b2112), juce::Colour (0xff5a3319),
                                           juce::Colour (0xff7b4a25), juce::Colour (0xff9c6434),
                                           juce::Colour (0xffbb8249), juce::Colour (0xffd6a267) };
    const std::vector<juce::Colour> knobBlack { juce::Colour (0xff0c0b0a), juce::Colour (0xff1a1816),
                                                juce::Colour (0xff2a2724), juce::Colour (0xff3e3a35),
                                                juce::Colour (0xff5a554e), juce::Colour (0xff857e74) };
    const juce::Colour outlineInk (0xff1c140d);
    const juce::Colour printInk (0xff2b2118);

    // The same column, row and seed always give the same value, so textures come out identical on
    // every repaint. The low 16 bits (0 to 65535) divided by 32767.5 give 0 to 2, so the result
    // runs from -1 (0) to 1 (65535).
    float noise (int column, int row, int seed)
    {
        auto h = (uint32_t) (column * 374761393 + row * 668265263 + seed * 2147483647);
        h = (h ^ (h >> 13)) * 1274126177u;
        h ^= h >> 16;
        return (float) (h & 0xffff) / 32767.5f - 1.0f;
    }

    juce::Path ellipse (juce::Point<float> centre, float radiusX, float radiusY)
    {
        juce::Path p;
        // addEllipse takes a bounding box: a centre of (10, 10) with radii 4 and 2 gives a box at
        // (6, 8) of size 8×4.
        p.addEllipse (centre.x - radiusX, centre.y - radiusY, radiusX * 2.0f, radiusY * 2.0f);
        return p;
    }

    juce::Path circle (juce::Point<float> centre, float radius) { return ellipse (centre, radius, radius); }

    juce::Path roundedRectangle (juce::Rectangle<float> area, float corner)
    {
        juce::Path p;
        p.addRoundedRectangle (area, corner);
        return p;
    }

    PixelCanvas::Shader flat (const std::vector<juce::Colour>& shades, float level, float noiseAmount, int seed)
    {
        // Each cell's level is `level` moved by up to ±noiseAmount; level 0.5 with noiseAmount 0.1
        // ranges from 0.4 to 0.6.
        return [&shades, level, noiseAmount, seed] (int c, int r)
        { return PixelCanvas::ramp (shades, level + noiseAmount * noise (c, r, seed), c, r); };
    }

    float domeLight (juce::Point<float> p, juce::Point<float> centre, float radiusX, float radiusY)
    {
        // The fixed light settings light every dome in this kit the same way.
        return PixelCanvas::domeLight (p, centre, radiusX, radiusY, { -0.5f, -0.6f, 0.62f, 0.1f });
    }

    void bevel (PixelCanvas& canvas, int part, juce::Colour light, juce::Colour dark, int depth)
    {
        std::vector<std::pair<juce::Point<int>, juce::Colour>> marks;
        for (int r = 0; r < canvas.rows(); ++r)
            for (int c = 0; c < canvas.columns(); ++c)
            {
                if (canvas.partAt (c, r) != part)
                    continue;
                // For each distance up to `depth`, a foreign cell above or to the left makes the
                // cell light; otherwise a foreign cell below or to the right makes it dark. Light
                // is checked first, so a strip one cell wide turns light. With depth 2, cells two
                // rows under the top edge are lit too.
                for (int d = 1; d <= depth; ++d)
                {
                    if (canvas.partAt (c, r - d) != part || canvas.partAt (c - d, r) != part)
                    {
                        marks.push_back ({ { c, r }, light });
                        break;
                    }
                    if (canvas.partAt (c, r + d) != part || canvas.partAt (c + d, r) != part)
                    {
                        marks.push_back ({ { c, r }, dark });
                        break;
                    }
                }
            }
        // Marks are applied only after the whole scan, and each keeps its cell's part.
        for (auto& m : marks)
            canvas.setCell (m.first.x, m.first.y, m.second, part);
    }

    void drawScrew (PixelCanvas& canvas, juce::Point<float> centre, float radius, float slotAngle, int part)
    {
        // This disc's radius is 0.9 of a cell larger, so once the head is painted over it a ring
        // of outline ink is left round the screw.
        canvas.fillPath (circle (centre, radius + (float) canvas.cellSize() * 0.9f), outlineInk, part);
        canvas.fillPath (
            circle (centre, radius),
            [&canvas, centre, radius] (int c, int r)
            {
                const auto level = domeLight (canvas.centreOf (c, r), centre, radius, radius);
                // Dome shading on the steel ramp: a light level l gives 0.2 + 0.85·l, so 0.5 gives
                // 0.625.
                return PixelCanvas::ramp (steel, 0.2f + 0.85f * level, c, r);
            },
            part);
        // The slot, as a thin dark bar across the head.
        const auto along = juce::Point<float> (std::cos (slotAngle), std::sin (slotAngle)) * (radius * 0.78f);
        juce::Path slot;
        slot.startNewSubPath (centre - along);
        slot.lineTo (centre + along);
        juce::Path stroke;
        // The slot is never thinner than just over one cell: radius 3 with 4-pixel cells gives
        // max(1.02, 4.04) = 4.04.
        juce::PathStrokeType (std::max (radius * 0.34f, (float) canvas.cellSize() * 1.01f))
            .createStrokedPath (stroke, slot);
        canvas.paintOnto (
            stroke, [] (int, int) { return steel[0]; }, part);
    }

    void drawScrewedPlate (PixelCanvas& canvas, const std::vector<juce::Colour>& shades, int plate, int screws,
                           int outline)
    {
        const auto cellSize = (float) canvas.cellSize();
        const juce::Rectangle<float> whole (0.0f, 0.0f, (float) canvas.columns() * cellSize,
                                            (float) canvas.rows() * cellSize);
        // The face is inset by one cell on each side, leaving a margin round it for the outline
        // drawn outside the plate.
        const auto face = whole.reduced (cellSize);
        canvas.fillPath (
            roundedRectangle (face, cellSize * 2.5f),
            [&canvas, &shades, face] (int c, int r)
            {
                // Brushed face: a soft fall-off to the lower right and faint streaks.
                const auto p = canvas.centreOf (c, r);
                // f is the average of the two fractions across the face: 0 at its top-left, 1 at
                // its bottom-right. At the centre it is 0.5, which gives a level of 0.53 before
                // noise.
                const auto f = ((p.x - face.getX()) / face.getWidth() + (p.y - face.getY()) / face.getHeight()) * 0.5f;
                // The first noise term depends only on the row, so a whole row shifts together and
                // makes horizontal streaks; the per-cell term is weaker.
                const auto level = 0.66f - 0.26f * f + 0.05f * noise (0, r, 21) + 0.03f * noise (c, r, 22);
                return PixelCanvas::ramp (shades, level, c, r);
            },
            plate);
        // The top-left edge gets shades[5] and the bottom-right edge gets shades[1], so `shades`
        // needs at least six entries.
        bevel (canvas, plate, shades[5], shades[1], 1);
        canvas.outlineOutside (outlineInk, { plate }, outline, false);

        const auto inset = cellSize * 3.5f;
        const auto screwRadius = cellSize * 1.5f;
        int index = 0;
        for (auto corner : { face.getTopLeft(), face.getTopRight(), face.getBottomLeft(), face.getBottomRight() })
        {
            // Each screw sits 3.5 cells in from the face's two nearest edges; with 4-pixel cells
            // the face starts at 4, so the top-left screw is at (18, 18) with radius 6.
            const auto centre =
                juce::Point<float> (corner.x < face.getCentreX() ? face.getX() + inset : face.getRight() - inset,
                                    corner.y < face.getCentreY() ? face.getY() + inset : face.getBottom() - inset);
            // Each slot is turned a further 0.9 radians (0.5, 1.4, 2.3, 3.2), so no two screws
            // look alike.
            drawScrew (canvas, centre, screwRadius, 0.5f + 0.9f * (float) index++, screws);
        }
    }
}

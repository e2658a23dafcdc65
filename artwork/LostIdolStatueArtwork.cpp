/*
 * Renders the stone idol sheet as pixel art on a PixelCanvas whose art pixels are cell image
 * pixels wide. Every shape is given in the skin's 1160 by 521 design space and mapped by
 * designToImage, then filled through a shader lambda that turns a lighting level into a colour
 * from a ramp. Each fill also tags its cells with a Part, and later steps depend on those tags:
 * cracks only touch cells of one part, and seams are drawn where chosen parts meet. render
 * therefore draws back to front, adds cracks and lichen onto existing stone, then the trough
 * opening, and the outlines last.
 */
#include "artwork/LostIdolStatueArtwork.h"

#include "artwork/PixelCanvas.h"

#include <cmath>

namespace
{
    // Image pixels per art pixel.
    constexpr int cell = 6;

    // The skin is laid out in a 1160 x 521 design; every shape below is given in design
    // pixels and mapped onto the image by these factors.
    constexpr float imagePerDesignX = (float) LostIdolStatueArtwork::width / 1160.0f;
    // X and Y are scaled separately. If the image's aspect ratio differs from 1160:521, every
    // design shape is stretched and design circles become ellipses in the image.
    constexpr float imagePerDesignY = (float) LostIdolStatueArtwork::height / 521.0f;
    // inImage and cellAtDesign use this to go from design space to image space. designAt goes back
    // by dividing by the same two factors.
    const juce::AffineTransform designToImage = juce::AffineTransform::scale (imagePerDesignX, imagePerDesignY);

    // The trough opening exactly as the skin clips the waveform to it (design pixels).
    const juce::Point<float> openingCorners[] = {
        { 261, 355 }, { 899, 355 }, { 912, 359 }, { 895, 372 }, { 877, 385 }, { 854, 397 }, { 833, 403 },
        { 828, 405 }, { 324, 405 }, { 307, 403 }, { 302, 397 }, { 278, 385 }, { 265, 372 }, { 240, 359 },
    };

    // The outer body of the trough, around the opening.
    const juce::Point<float> troughCorners[] = {
        { 224, 343 }, { 928, 343 }, { 944, 354 }, { 933, 396 }, { 916, 437 }, { 238, 437 }, { 219, 396 }, { 208, 354 },
    };

    // The head.
    constexpr float faceCentreX = 568.0f;
    // The eyes sit 13 design pixels either side of faceCentreX. drawFeatures tells them apart by
    // comparing x with faceCentreX to find each eye's outer side.
    const juce::Point<float> leftEye { 555.0f, 116.0f }; // as seen; the tear starts at its inner corner
    const juce::Point<float> rightEye { 581.0f, 116.0f };

    // The arms: shoulder, elbow and wrist on each side.
    struct Arm
    {
        juce::Point<float> shoulder, elbow, wrist;
    };
    // The shoulders sit 54 design pixels either side of faceCentreX. The wrists end just above the
    // trough rim at y 343, near the trough's two ends where drawHand places the hands.
    const Arm leftArm { { 514, 214 }, { 398, 284 }, { 246, 338 } };
    const Arm rightArm { { 622, 214 }, { 740, 284 }, { 906, 338 } };

    // These are the tags stored with each cell; none starts at PixelCanvas::noPart and the rest
    // count up from it. drawCrack and drawOutlines select cells by these tags, so a shape drawn
    // with the wrong tag picks up cracks or seams meant for another part.
    enum Part
    {
        none = PixelCanvas::noPart,
        plinth,
        robe,
        torso,
        hair,
        arm,
        neck,
        face,
        diadem,
        trough,
        opening,
        hand,
        // This tag is given to the cells that outlineOutside adds, so those cells are not mistaken
        // for any stone part.
        outline
    };

    // Palette, dark to light.
    const std::vector<juce::Colour> stone { juce::Colour (0xff1b1814), juce::Colour (0xff2a251e),
                                            juce::Colour (0xff3b342a), juce::Colour (0xff514839),
                                            juce::Colour (0xff6b5f4b), juce::Colour (0xff86775c),
                                            juce::Colour (0xffa3916f), juce::Colour (0xffbfad88),
                                            juce::Colour (0xffd8c9a3) };
    // Shades the trough and the diadem's stone. The lozenges index entries 0 and 4 directly.
    const std::vector<juce::Colour> darkStone { juce::Colour (0xff0d0e0e), juce::Colour (0xff171715),
                                                juce::Colour (0xff22201c), juce::Colour (0xff2f2b25),
                                                juce::Colour (0xff3f392f), juce::Colour (0xff554b3d) };
    const std::vector<juce::Colour> patina { juce::Colour (0xff173f3b), juce::Colour (0xff246660),
                                             juce::Colour (0xff2f8a80), juce::Colour (0xff3fb0a4),
                                             juce::Colour (0xff72dccf) };
    const juce::Colour outlineInk (0xff100d0a);
    const juce::Colour crackInk (0xff15110d);
    // Inside the opening, openingBackWall is used above design y 360 and openingInk below it.
    // openingSpeck is scattered where the dither threshold is under 0.1.
    const juce::Colour openingInk (0xff07090a);
    const juce::Colour openingBackWall (0xff15140f);
    const juce::Colour openingSpeck (0xff101416);
    const juce::Colour lashInk (0xff241e17);

    //==============================================================================
    float cellNoise (int column, int row, int seed) { return PixelCanvas::cellNoise (column, row, seed); }

    // Every dome-lit shape in this file passes the same fixed light parameters, so all highlights
    // fall on the same side of the statue.
    float domeLight (juce::Point<float> p, juce::Point<float> centre, float radiusX, float radiusY)
    {
        return PixelCanvas::domeLight (p, centre, radiusX, radiusY, { -0.5f, -0.6f, 0.62f, 0.1f });
    }

    /** The design-pixel position of a cell's centre. */
    juce::Point<float> designAt (const PixelCanvas& canvas, int column, int row)
    {
        // canvas.centreOf gives image pixels. Dividing by the two scale factors undoes
        // designToImage, so shaders can compare against the same design numbers the paths use.
        const auto p = canvas.centreOf (column, row);
        return { p.x / imagePerDesignX, p.y / imagePerDesignY };
    }

    juce::Point<int> cellAtDesign (const PixelCanvas& canvas, juce::Point<float> designPoint)
    {
        return canvas.cellAt (designPoint.transformedBy (designToImage));
    }

    // Takes the path by value, so the caller's design-space path is left untouched.
    juce::Path inImage (juce::Path designPath)
    {
        designPath.applyTransform (designToImage);
        return designPath;
    }

    // corners must hold at least one point. The path is closed back to the first corner, so the
    // list need not repeat it.
    juce::Path polygon (const juce::Point<float>* corners, size_t count)
    {
        juce::Path p;
        p.startNewSubPath (corners[0]);
        for (size_t i = 1; i < count; ++i)
            p.lineTo (corners[i]);
        p.closeSubPath();
        return inImage (p);
    }

    juce::Path ellipse (juce::Point<float> centre, float radiusX, float radiusY)
    {
        juce::Path p;
        p.addEllipse (centre.x - radiusX, centre.y - radiusY, radiusX * 2.0f, radiusY * 2.0f);
        return inImage (p);
    }

    /** A limb segment: two circles joined by their tangents. */
    juce::Path capsule (juce::Point<float> from, juce::Point<float> to, float radiusFrom, float radiusTo)
    {
        // This is the unit direction from `from` to `to`. The 0.001 floor keeps equal endpoints
        // from dividing by zero; the result is then a zero vector, and the capsule collapses to
        // its two circles.
        const auto along = (to - from) / std::max (0.001f, from.getDistanceFrom (to));
        const juce::Point<float> across { -along.y, along.x };
        juce::Path p;
        p.startNewSubPath (from + across * radiusFrom);
        p.lineTo (to + across * radiusTo);
        p.lineTo (to - across * radiusTo);
        p.lineTo (from - across * radiusFrom);
        p.closeSubPath();
        p.addEllipse (from.x - radiusFrom, from.y - radiusFrom, radiusFrom * 2.0f, radiusFrom * 2.0f);
        p.addEllipse (to.x - radiusTo, to.y - radiusTo, radiusTo * 2.0f, radiusTo * 2.0f);
        // Non-zero winding makes the quad and both circles add together. With even-odd filling,
        // the places where a circle overlaps the quad would become holes.
        p.setUsingNonZeroWinding (true);
        return inImage (p);
    }

    PixelCanvas::Shader stoneShader (const PixelCanvas& canvas, const std::vector<juce::Colour>& shades,
                                     juce::Point<float> centre, float radiusX, float radiusY, float bias, int seed)
    {
        // Captures canvas and shades by reference, so the shader must only be used while both are
        // alive. In this file shades is always a namespace-level ramp and canvas is render's
        // local.
        return [&canvas, &shades, centre, radiusX, radiusY, bias, seed] (int c, int r)
        {
            // The level is the dome light plus a per-shape bias plus two noise layers. One noise
            // layer varies per cell; the other is shared by blocks of three columns by two rows,
            // giving larger mottles. For example, the face's bias of 0.24 lifts it well above the
            // torso's 0.04.
            const auto level = domeLight (designAt (canvas, c, r), centre, radiusX, radiusY) + bias
                + 0.06f * cellNoise (c, r, seed) + 0.04f * cellNoise (c / 3, r / 2, seed + 1);
            return PixelCanvas::ramp (shades, level, c, r);
        };
    }

    /** A limb lit as a stone cylinder: bright along its upper edge, dark along its lower. */
    PixelCanvas::Shader limbShader (const PixelCanvas& canvas, juce::Point<float> from, juce::Point<float> to,
                                    float radiusFrom, float radiusTo, int seed)
    {
        return [&canvas, from, to, radiusFrom, radiusTo, seed] (int c, int r)
        {
            const auto p = designAt (canvas, c, r);
            const auto length = std::max (0.001f, from.getDistanceFrom (to));
            const auto along = (to - from) / length;
            juce::Point<float> up { -along.y, along.x };
            // Of the two normals, this keeps the one pointing up the image (negative y), so the
            // lit edge is always the upper one. For the right upper arm, along is about (0.86,
            // 0.51) and the first normal is (-0.51, 0.86), which is flipped to (0.51, -0.86).
            if (up.y > 0.0f)
                up = -up;
            // t is the cell's position along the segment, clamped to 0 to 1, and it tapers the
            // radius from radiusFrom to radiusTo.
            const auto t = juce::jlimit (0.0f, 1.0f, (p - from).getDotProduct (along) / length);
            const auto radius = radiusFrom + (radiusTo - radiusFrom) * t;
            // across runs from -1 on the lower edge to 1 on the upper edge. A centre-line cell at
            // the shoulder (across 0, t 0) gets 0.42 + 0.12 = 0.54 before noise. The upper edge
            // gets 0.78 and the lower edge 0.06, and the whole segment dims by 0.08 toward its far
            // end.
            const auto across = juce::jlimit (-1.0f, 1.0f, (p - from).getDotProduct (up) / radius);
            const auto level = 0.42f + 0.36f * across + 0.12f * std::sqrt (1.0f - across * across) - 0.08f * t
                + 0.05f * cellNoise (c, r, seed) + 0.03f * cellNoise (c / 3, r / 2, seed + 1);
            return PixelCanvas::ramp (stone, level, c, r);
        };
    }

    /** Sets the cells on a straight line between two cells. */
    void plotLine (PixelCanvas& canvas, juce::Point<int> from, juce::Point<int> to, juce::Colour colour, int onlyOnPart)
    {
        // The loop steps along the longer axis, with at least one step. Every cell of the line is
        // hit, and a zero-length line still plots its single cell without dividing by zero.
        const auto steps = std::max ({ std::abs (to.x - from.x), std::abs (to.y - from.y), 1 });
        for (int i = 0; i <= steps; ++i)
        {
            // Each interpolated position is rounded. From (0,0) to (4,2), steps is 4 and the cells
            // are (0,0), (1,1), (2,1), (3,2), (4,2), since std::round takes 0.5 away from zero.
            const auto c = from.x + (int) std::round ((float) (to.x - from.x) * (float) i / (float) steps);
            const auto r = from.y + (int) std::round ((float) (to.y - from.y) * (float) i / (float) steps);
            // Only recolours cells that are already filled. When onlyOnPart is not negative, it
            // also requires that part. Each cell keeps its own tag, so lines never add stone or
            // change parts.
            if (canvas.isFilled (c, r) && (onlyOnPart < 0 || canvas.partAt (c, r) == onlyOnPart))
                canvas.setCell (c, r, colour, canvas.partAt (c, r));
        }
    }

    /** A crack through the stone along design points: dark cells, lit along their lower edge. */
    void drawCrack (PixelCanvas& canvas, std::initializer_list<juce::Point<float>> designPoints, int onlyOnPart = -1)
    {
        std::vector<juce::Point<int>> cells;
        for (auto p : designPoints)
            cells.push_back (cellAtDesign (canvas, p));
        for (size_t i = 1; i < cells.size(); ++i)
        {
            // The light line runs one row below the crack and is drawn first. The dark pass then
            // overwrites it wherever the two touch, leaving light only under the crack.
            auto lit = cells[i - 1].translated (0, 1), litEnd = cells[i].translated (0, 1);
            plotLine (canvas, lit, litEnd, stone[6], onlyOnPart);
        }
        for (size_t i = 1; i < cells.size(); ++i)
            plotLine (canvas, cells[i - 1], cells[i], crackInk, onlyOnPart);
    }

    /** Mottled verdigris lichen over the stone inside an ellipse. */
    void drawLichen (PixelCanvas& canvas, juce::Point<float> centre, float radiusX, float radiusY, int seed)
    {
        canvas.paintOnto (ellipse (centre, radiusX, radiusY),
                          [&canvas, centre, radiusX, radiusY, seed] (int c, int r)
                          {
                              const auto p = designAt (canvas, c, r);
                              // density is 1 at the ellipse centre, 0 on its edge and negative
                              // beyond it.
                              const auto dx = (p.x - centre.x) / radiusX, dy = (p.y - centre.y) / radiusY;
                              const auto density = 1.0f - std::sqrt (dx * dx + dy * dy);
                              const auto existing = canvas.colourAt (c, r);
                              // Cells whose density plus scaled noise is under 0.35 keep their
                              // colour, which gives a ragged patch. At density 0.5, a cell is kept
                              // only when its noise is below about -0.33. The remaining cells take
                              // patina, lighter toward the centre.
                              if (density + 0.45f * cellNoise (c, r, seed) < 0.35f)
                                  return existing;
                              return PixelCanvas::ramp (
                                  patina, 0.25f + 0.6f * density + 0.2f * cellNoise (c, r, seed + 3), c, r);
                          });
    }

    //==============================================================================
    void drawPlinth (PixelCanvas& canvas)
    {
        juce::Path upper, lower;
        upper.addRectangle (452.0f, 484.0f, 232.0f, 16.0f);
        lower.addRectangle (434.0f, 498.0f, 268.0f, 20.0f);
        for (auto* block : { &upper, &lower })
        {
            // The bounds come from the design-space block, so the shader's gradient is measured in
            // design pixels.
            const auto area = block->getBounds();
            canvas.fillPath (
                inImage (*block),
                [&canvas, area] (int c, int r)
                {
                    const auto p = designAt (canvas, c, r);
                    // The level darkens downward and rightward, from 0.5 at a block's top-left to
                    // 0.05 at its bottom-right before noise.
                    auto level = 0.5f - 0.25f * (p.y - area.getY()) / area.getHeight()
                        - 0.2f * (p.x - area.getX()) / area.getWidth() + 0.06f * cellNoise (c, r, 71);
                    // The top 4 design pixels override both the gradient and the noise.
                    if (p.y < area.getY() + 4.0f)
                        level = 0.78f; // the lit top face
                    return PixelCanvas::ramp (stone, level, c, r);
                },
                plinth);
        }
        // A chipped corner.
        juce::Path chip;
        // Cuts the top-right corner of the lower block, which spans x 434 to 702 from y 498.
        chip.addTriangle ({ 690.0f, 497.0f }, { 703.0f, 497.0f }, { 703.0f, 510.0f });
        canvas.erase (inImage (chip));
    }

    void drawRobe (PixelCanvas& canvas)
    {
        // The skirt falls from the hips behind the trough to the plinth, in vertical pleats.
        juce::Path skirt;
        // The waist at y 400 lies behind the trough, which hides it because the trough is drawn
        // later.
        skirt.startNewSubPath (512.0f, 400.0f);
        skirt.lineTo (624.0f, 400.0f);
        skirt.quadraticTo (650.0f, 450.0f, 672.0f, 488.0f);
        // Eight scallops step left 26 design pixels each, from x 672 to 464. They bulge down to y
        // 494 or 496 alternately, so the hem is uneven.
        for (int i = 0; i < 8; ++i)
        {
            const auto x = 672.0f - 26.0f * (float) (i + 1);
            skirt.quadraticTo (x + 13.0f, 494.0f + (float) (i % 2) * 2.0f, x, 488.0f);
        }
        skirt.quadraticTo (486.0f, 450.0f, 512.0f, 400.0f);
        skirt.closeSubPath();
        canvas.fillPath (
            inImage (skirt),
            [&canvas] (int c, int r)
            {
                const auto p = designAt (canvas, c, r);
                // t goes from 0 at the waist to 1 at y 490. The half-width grows from 56 to 108
                // with t, and u is the horizontal position scaled to it, roughly -1 to 1.
                const auto t = (p.y - 400.0f) / 90.0f;
                const auto halfWidth = 56.0f + 52.0f * t;
                const auto u = (p.x - faceCentreX) / halfWidth;
                // Over u from -1 to 1 the sine runs 4.5 full periods, which makes the vertical
                // pleats. The -0.28u term darkens the right side and -0.1t darkens toward the hem.
                const auto pleat = std::sin (u * juce::MathConstants<float>::pi * 4.5f);
                const auto level = 0.5f - 0.28f * u + 0.2f * pleat - 0.1f * t + 0.05f * cellNoise (c, r, 61);
                return PixelCanvas::ramp (stone, level, c, r);
            },
            robe);
    }

    void drawTorso (PixelCanvas& canvas)
    {
        // Sloping shoulders, a bodice narrowing to the waist behind the trough.
        juce::Path body;
        body.startNewSubPath (554.0f, 192.0f);
        body.lineTo (582.0f, 192.0f);
        body.quadraticTo (600.0f, 204.0f, 624.0f, 208.0f);
        body.quadraticTo (644.0f, 214.0f, 640.0f, 244.0f);
        body.quadraticTo (612.0f, 286.0f, 610.0f, 330.0f);
        // The body runs down to y 410, behind the trough, and the trough is drawn after it to
        // cover its lower part.
        body.lineTo (620.0f, 410.0f);
        body.lineTo (516.0f, 410.0f);
        body.lineTo (526.0f, 330.0f);
        body.quadraticTo (524.0f, 286.0f, 496.0f, 244.0f);
        body.quadraticTo (492.0f, 214.0f, 512.0f, 208.0f);
        body.quadraticTo (536.0f, 204.0f, 554.0f, 192.0f);
        body.closeSubPath();
        canvas.fillPath (inImage (body), stoneShader (canvas, stone, { 548.0f, 250.0f }, 110.0f, 150.0f, 0.04f, 51),
                         torso);

        // The bust: a soft round highlight over each breast and a shadow beneath.
        for (auto x : { 550.0f, 588.0f })
        {
            // Each breast gets its own dome lit from up and to the left of its centre, with a
            // higher bias, so it reads as a rounded highlight.
            canvas.paintOnto (ellipse ({ x, 258.0f }, 15.0f, 12.0f),
                              stoneShader (canvas, stone, { x - 6.0f, 252.0f }, 18.0f, 15.0f, 0.12f, 52), torso);
            juce::Path under;
            under.startNewSubPath (x - 14.0f, 266.0f);
            under.quadraticTo (x, 276.0f, x + 14.0f, 266.0f);
            // Stroking the curve into the same path replaces the open line with a 3.4-pixel band
            // that can then be filled.
            juce::PathStrokeType (3.4f).createStrokedPath (under, under);
            canvas.paintOnto (
                inImage (under), [] (int c, int r) { return PixelCanvas::ramp (stone, 0.22f, c, r); }, torso);
        }

        // A mantle draped from the left shoulder across to the right hip, its hem lit.
        juce::Path mantle;
        mantle.startNewSubPath (500.0f, 226.0f);
        mantle.quadraticTo (512.0f, 206.0f, 532.0f, 206.0f);
        mantle.quadraticTo (560.0f, 280.0f, 612.0f, 300.0f);
        mantle.lineTo (610.0f, 332.0f);
        mantle.quadraticTo (548.0f, 312.0f, 500.0f, 226.0f);
        mantle.closeSubPath();
        canvas.paintOnto (
            inImage (mantle),
            [&canvas] (int c, int r)
            {
                const auto p = designAt (canvas, c, r);
                // The fold term varies along the diagonal x + 0.9y, giving diagonal drapery folds.
                const auto fold = std::sin ((p.x + p.y * 0.9f) / 5.0f);
                const auto level = domeLight (p, { 530.0f, 240.0f }, 110.0f, 110.0f) - 0.08f + 0.12f * fold
                    + 0.04f * cellNoise (c, r, 53);
                return PixelCanvas::ramp (stone, level, c, r);
            },
            torso);
        juce::Path hem;
        hem.startNewSubPath (532.0f, 206.0f);
        hem.quadraticTo (560.0f, 280.0f, 612.0f, 300.0f);
        juce::PathStrokeType (3.2f).createStrokedPath (hem, hem);
        canvas.paintOnto (
            inImage (hem), [] (int c, int r) { return PixelCanvas::ramp (stone, 0.92f, c, r); }, torso);

        // A bronze sash high on the waist.
        juce::Path sash;
        sash.startNewSubPath (520.0f, 322.0f);
        sash.quadraticTo (568.0f, 334.0f, 616.0f, 322.0f);
        juce::PathStrokeType (8.0f).createStrokedPath (sash, sash);
        canvas.paintOnto (
            inImage (sash),
            [&canvas] (int c, int r)
            {
                // The sash fades from 0.62 at x 516 to 0.17 at x 620 before noise.
                const auto level = 0.62f - 0.45f * (designAt (canvas, c, r).x - 516.0f) / 104.0f;
                return PixelCanvas::ramp (patina, level + 0.08f * cellNoise (c, r, 57), c, r);
            },
            torso);
        // The neckline.
        juce::Path neckline;
        neckline.startNewSubPath (546.0f, 200.0f);
        neckline.quadraticTo (568.0f, 232.0f, 590.0f, 200.0f);
        juce::PathStrokeType (3.4f).createStrokedPath (neckline, neckline);
        canvas.paintOnto (
            inImage (neckline), [] (int c, int r) { return PixelCanvas::ramp (stone, 0.25f, c, r); }, torso);
    }

    void drawHair (PixelCanvas& canvas)
    {
        // Carved waves of hair around the head, falling in two long locks to the shoulders.
        juce::Path hairPath;
        // Builds an oval head and two rounded locks. Non-zero winding keeps their overlaps filled.
        hairPath.addEllipse (524.0f, 54.0f, 88.0f, 112.0f);
        hairPath.addRoundedRectangle (526.0f, 110.0f, 30.0f, 112.0f, 14.0f);
        hairPath.addRoundedRectangle (580.0f, 110.0f, 30.0f, 112.0f, 14.0f);
        hairPath.setUsingNonZeroWinding (true);
        canvas.fillPath (
            inImage (hairPath),
            [&canvas] (int c, int r)
            {
                const auto p = designAt (canvas, c, r);
                // The waves follow y plus half the distance from the centre line, so the strands
                // slant down away from the parting on both sides.
                const auto wave = std::sin ((p.y + 0.5f * std::abs (p.x - faceCentreX)) / 4.2f);
                // The parting is 4 design pixels wide and stops at y 86, where the face drawn
                // later begins, so it shows only on the crown.
                const auto parting = std::abs (p.x - faceCentreX) < 2.0f && p.y < 86.0f;
                const auto level = domeLight (p, { 556.0f, 96.0f }, 64.0f, 100.0f) - 0.04f + 0.12f * wave
                    + 0.04f * cellNoise (c, r, 81) - (parting ? 0.35f : 0.0f);
                return PixelCanvas::ramp (stone, level, c, r);
            },
            hair);
    }

    void drawArm (PixelCanvas& canvas, const Arm& a, int seed)
    {
        // Both segments share the elbow radius of 12.5, so the upper arm and forearm join without
        // a step. The forearm's seed is one higher so its noise differs.
        canvas.fillPath (capsule (a.shoulder, a.elbow, 17.0f, 12.5f),
                         limbShader (canvas, a.shoulder, a.elbow, 17.0f, 12.5f, seed), arm);
        canvas.fillPath (capsule (a.elbow, a.wrist, 12.5f, 10.0f),
                         limbShader (canvas, a.elbow, a.wrist, 12.5f, 10.0f, seed + 1), arm);

        // A bronze band around the upper arm.
        const auto bandCentre = a.shoulder + (a.elbow - a.shoulder) * 0.42f;
        // A short segment along the arm, stroked 40 pixels wide, gives a band lying across the arm
        // at 42% of the way to the elbow.
        const auto along = (a.elbow - a.shoulder) / a.shoulder.getDistanceFrom (a.elbow);
        juce::Path band;
        band.startNewSubPath (bandCentre - along * 3.0f);
        band.lineTo (bandCentre + along * 3.0f);
        juce::PathStrokeType (40.0f).createStrokedPath (band, band);
        canvas.paintOnto (
            inImage (band),
            [&canvas, bandCentre] (int c, int r)
            {
                // Cells above the band's centre take 0.7 and those below take 0.35, so the band
                // looks lit from above.
                const auto level = designAt (canvas, c, r).y < bandCentre.y ? 0.7f : 0.35f;
                return PixelCanvas::ramp (patina, level + 0.1f * cellNoise (c, r, 91), c, r);
            },
            arm);
    }

    void drawNeckAndFace (PixelCanvas& canvas)
    {
        juce::Path neckPath;
        neckPath.addRectangle (553.0f, 160.0f, 30.0f, 42.0f);
        canvas.fillPath (
            inImage (neckPath),
            [&canvas] (int c, int r)
            {
                const auto p = designAt (canvas, c, r);
                // The neck is dark (0.22) above y 178, where the chin ends, and lighter below. A
                // 9-pixel strip on its left gets 0.12 more.
                const auto level =
                    (p.y < 178.0f ? 0.22f : 0.4f) + (p.x < 562.0f ? 0.12f : 0.0f) + 0.05f * cellNoise (c, r, 101);
                return PixelCanvas::ramp (stone, level, c, r);
            },
            neck);

        // An oval face narrowing to the chin.
        juce::Path facePath;
        // Four cubics make an oval 54 design pixels wide (x 541 to 595) and 92 tall (y 86 to 178),
        // symmetric about faceCentreX.
        facePath.startNewSubPath (faceCentreX, 86.0f);
        facePath.cubicTo (588.0f, 86.0f, 595.0f, 104.0f, 595.0f, 122.0f);
        facePath.cubicTo (595.0f, 150.0f, 582.0f, 177.0f, faceCentreX, 178.0f);
        facePath.cubicTo (554.0f, 177.0f, 541.0f, 150.0f, 541.0f, 122.0f);
        facePath.cubicTo (541.0f, 104.0f, 548.0f, 86.0f, faceCentreX, 86.0f);
        facePath.closeSubPath();
        canvas.fillPath (inImage (facePath), stoneShader (canvas, stone, { 562.0f, 126.0f }, 50.0f, 80.0f, 0.24f, 111),
                         face);

        // Sockets shadowed under the brow, the nose's shadow side, under the lower lip.
        const auto shade = [] (float level)
        { return [level] (int c, int r) { return PixelCanvas::ramp (stone, level, c, r); }; };
        // The sockets sit 3 pixels above each eye. The right socket is darker at 0.42, matching
        // the other shaders that darken toward the right.
        canvas.paintOnto (ellipse (leftEye.translated (0.0f, -3.0f), 10.0f, 6.0f), shade (0.5f), face);
        canvas.paintOnto (ellipse (rightEye.translated (0.0f, -3.0f), 10.0f, 6.0f), shade (0.42f), face);
        juce::Path noseShadow;
        // The nose shadow lies just right of the ridge that drawFeatures lights.
        noseShadow.addTriangle ({ 572.0f, 112.0f }, { 579.0f, 140.0f }, { 571.0f, 141.0f });
        canvas.paintOnto (inImage (noseShadow), shade (0.4f), face);
    }

    void drawFeatures (PixelCanvas& canvas)
    {
        // Features are set cell by cell at fixed offsets from converted anchor points, so they
        // keep the same size in art pixels at any image scale.
        const auto at = [&canvas] (juce::Point<float> p) { return cellAtDesign (canvas, p); };

        // Closed eyes: a lid line curving down, lashes at the outer corners, lit lids above.
        for (auto eye : { leftEye, rightEye })
        {
            const auto centre = at (eye);
            // outer is -1 for the left eye and 1 for the right, pointing to the outer corner where
            // the lashes go.
            const auto outer = eye.x < faceCentreX ? -1 : 1;
            for (int dx = -1; dx <= 1; ++dx)
                canvas.setCell (centre.x + dx, centre.y - 1, stone[7], face);
            // The lid's two end cells sit on the centre row and its middle three one row lower, so
            // the lid curves down. The three cells above the lid are the lit lid.
            for (int dx = -2; dx <= 2; ++dx)
                canvas.setCell (centre.x + dx, centre.y + (std::abs (dx) == 2 ? 0 : 1), lashInk, face);
            canvas.setCell (centre.x + 3 * outer, centre.y, lashInk, face);
            canvas.setCell (centre.x + 3 * outer, centre.y + 1, lashInk, face);
        }

        // Brows: a light ridge with a dark line under it.
        for (auto eye : { leftEye, rightEye })
        {
            const auto centre = at (eye.translated (0.0f, -10.0f));
            for (int dx = -2; dx <= 2; ++dx)
            {
                // Rows grow downward, so the brow's two end cells sit one row lower than its
                // middle. Each column puts the light ridge directly above the dark line.
                const auto lift = std::abs (dx) == 2 ? 1 : 0;
                canvas.setCell (centre.x + dx, centre.y + lift, stone[3], face);
                canvas.setCell (centre.x + dx, centre.y + lift - 1, stone[8], face);
            }
        }

        // The nose: a lit ridge, its tip and nostrils.
        const auto bridge = at ({ faceCentreX + 2.0f, 118.0f }), tip = at ({ faceCentreX + 2.0f, 138.0f });
        // The lit ridge runs one column left of the bridge, from the bridge row down to the row
        // above the tip.
        for (int r = bridge.y; r < tip.y; ++r)
            canvas.setCell (bridge.x - 1, r, stone[7], face);
        canvas.setCell (tip.x - 1, tip.y, stone[8], face);
        // The row under the tip alternates darker and lighter cells, and the darker ones form the
        // nostrils.
        canvas.setCell (tip.x - 2, tip.y + 1, stone[2], face);
        canvas.setCell (tip.x - 1, tip.y + 1, stone[3], face);
        canvas.setCell (tip.x, tip.y + 1, stone[2], face);
        canvas.setCell (tip.x + 1, tip.y + 1, stone[3], face);

        // A small mouth with its corners turned down, a lit lower lip.
        const auto mouth = at ({ faceCentreX + 2.0f, 153.0f });
        for (int dx = -1; dx <= 0; ++dx)
        {
            canvas.setCell (mouth.x + dx, mouth.y - 1, stone[4], face);
            canvas.setCell (mouth.x + dx, mouth.y + 1, stone[7], face);
        }
        // 2dx + 1 is ±3 only at dx -2 and dx 1. The two corner cells therefore get the lighter
        // stone[3], and the middle two get stone[2].
        for (int dx = -2; dx <= 1; ++dx)
            canvas.setCell (mouth.x + dx, mouth.y, std::abs (2 * dx + 1) == 3 ? stone[3] : stone[2], face);
    }

    void drawDiadem (PixelCanvas& canvas)
    {
        // A weathered bronze band low on the brow with three points.
        juce::Path crown;
        // The base follows the brow arc from x 534 to 602. The outline then rises to three points
        // with tips at y 72, 50 and 72.
        crown.startNewSubPath (534.0f, 98.0f);
        crown.quadraticTo (568.0f, 80.0f, 602.0f, 98.0f);
        crown.lineTo (604.0f, 88.0f);
        crown.lineTo (592.0f, 72.0f);
        crown.lineTo (584.0f, 80.0f);
        crown.lineTo (568.0f, 50.0f);
        crown.lineTo (552.0f, 80.0f);
        crown.lineTo (544.0f, 72.0f);
        crown.lineTo (532.0f, 88.0f);
        crown.closeSubPath();
        canvas.fillPath (
            inImage (crown),
            [&canvas] (int c, int r)
            {
                const auto p = designAt (canvas, c, r);
                // The bronze fades from 0.62 at the left end to 0.22 at x 604 before noise.
                const auto level = 0.62f - 0.4f * (p.x - 534.0f) / 70.0f + 0.1f * cellNoise (c, r, 121);
                return PixelCanvas::ramp (patina, level, c, r);
            },
            diadem);
        // A dark stone set in the middle point.
        canvas.paintOnto (
            ellipse ({ faceCentreX, 78.0f }, 4.5f, 6.0f),
            [] (int c, int r) {
                // Cells on both an even row and an even column get 0.7 instead of 0.3, scattering
                // glints across the set stone.
                return PixelCanvas::ramp (darkStone, 0.3f + (r % 2 == 0 ? 0.4f : 0.0f) * (c % 2 == 0 ? 1.0f : 0.0f), c,
                                          r);
            },
            diadem);
    }

    //==============================================================================
    void drawTrough (PixelCanvas& canvas)
    {
        const auto body = polygon (troughCorners, std::size (troughCorners));
        canvas.fillPath (
            body,
            [&canvas] (int c, int r)
            {
                const auto p = designAt (canvas, c, r);
                // The level falls from 0.55 at the rim line (y 343) to 0.05 at the base (y 437),
                // and by up to about 0.12 away from x 576. The second noise layer is shared by
                // four columns in a row, which makes horizontal streaks.
                auto level = 0.55f - 0.5f * (p.y - 343.0f) / 94.0f - 0.12f * std::abs (p.x - 576.0f) / 360.0f
                    + 0.06f * cellNoise (c, r, 131) + 0.04f * cellNoise (c / 4, r, 132);
                // These fixed levels override the gradient: 0.95 above y 348, 0.75 for the next 4
                // pixels, and 0.02 below y 432.
                if (p.y < 348.0f)
                    level = 0.95f; // the lit rim
                else if (p.y < 352.0f)
                    level = 0.75f;
                if (p.y > 432.0f)
                    level = 0.02f;
                return PixelCanvas::ramp (darkStone, level, c, r);
            },
            trough);

        // A carved band of lozenges along the front, clear of the labels and the plaque.
        for (float x = 340.0f; x < 820.0f; x += 16.0f)
        {
            // x runs from 340 to 812 in steps of 16. Skipping 420 < x < 742 leaves six lozenges on
            // the left (340 to 420) and four on the right (756 to 804).
            if (x > 420.0f && x < 742.0f)
                continue;
            juce::Path lozenge;
            lozenge.addTriangle ({ x, 418.0f }, { x + 6.0f, 412.0f }, { x + 12.0f, 418.0f });
            lozenge.addTriangle ({ x, 418.0f }, { x + 12.0f, 418.0f }, { x + 6.0f, 424.0f });
            canvas.paintOnto (
                inImage (lozenge),
                [&canvas] (int c, int r)
                {
                    const auto p = designAt (canvas, c, r);
                    // The upper half uses the darkest shade and the lower half a lighter one, so
                    // each lozenge looks cut in with its lower face catching light.
                    return darkStone[p.y < 418.0f ? 0 : 4];
                },
                trough);
        }
    }

    void drawOpening (PixelCanvas& canvas)
    {
        // The dark hollow, one art pixel larger than the clip so no stone shows inside it.
        const auto hollow = polygon (openingCorners, std::size (openingCorners));
        juce::Path border;
        // hollow is already in image pixels, so the stroke is 1.5 cells wide. Half of it, 0.75
        // cell, lies outside the clip shape.
        juce::PathStrokeType ((float) cell * 1.5f).createStrokedPath (border, hollow);
        const PixelCanvas::Shader shader = [&canvas] (int c, int r)
        {
            // The lit back wall covers the band from the opening's top edge at 355 down to 360.
            if (designAt (canvas, c, r).y < 360.0f)
                return openingBackWall;
            return PixelCanvas::ditherThreshold (c, r) < 0.1f ? openingSpeck : openingInk;
        };
        // The opening is drawn after the trough, hands, cracks and lichen, so it covers whatever
        // they put inside it. Only the outlines come later.
        canvas.fillPath (hollow, shader, opening);
        canvas.fillPath (border, shader, opening);
    }

    void drawHand (PixelCanvas& canvas, bool left)
    {
        // The palm against the trough's end, fingers curled over its rim.
        const auto side = left ? -1.0f : 1.0f;
        // endX is just beyond the trough's widest corners at x 208 and 944, so the palm, centred 4
        // pixels further out, lies against the trough end.
        const auto endX = left ? 212.0f : 940.0f;
        const juce::Point<float> palm { endX + side * 4.0f, 360.0f };
        canvas.fillPath (ellipse (palm, 13.0f, 17.0f),
                         stoneShader (canvas, stone, palm.translated (-4.0f, -6.0f), 16.0f, 20.0f, 0.05f, 141), hand);
        for (int i = 0; i < 3; ++i)
        {
            // The fingers step inward 4, 11 and 18 pixels from endX and shorten from 16 to 12
            // pixels. All start at y 338, so they curl over the rim at 343.
            const auto x = endX - side * (4.0f + 7.0f * (float) i);
            juce::Path finger;
            finger.addRoundedRectangle (x - 3.5f, 338.0f, 7.0f, 16.0f - 2.0f * (float) i, 3.5f);
            canvas.fillPath (inImage (finger),
                             stoneShader (canvas, stone, { x - 2.0f, 340.0f }, 6.0f, 12.0f, 0.1f, 142), hand);
        }
        // The thumb along the end's outer face.
        juce::Path thumb;
        // The thumb is centred 10 pixels outside endX and runs from y 360 to 384 down the end's
        // outer face.
        thumb.addRoundedRectangle (endX + side * 10.0f - 4.0f, 360.0f, 8.0f, 24.0f, 4.0f);
        canvas.fillPath (inImage (thumb),
                         stoneShader (canvas, stone, { endX + side * 8.0f, 364.0f }, 8.0f, 16.0f, 0.0f, 143), hand);
    }

    //==============================================================================
    void drawCracks (PixelCanvas& canvas)
    {
        // Each crack is limited to one part, so it stops at that part's edge rather than running
        // onto a neighbour. These calls must follow every fill, because plotLine only touches
        // filled cells with the matching tag.
        drawCrack (canvas, { { 596, 98 }, { 590, 110 }, { 593, 122 }, { 588, 134 }, { 591, 144 } }, face);
        drawCrack (canvas, { { 540, 64 }, { 548, 78 } }, hair);
        drawCrack (canvas, { { 578, 204 }, { 590, 224 }, { 586, 246 }, { 600, 270 }, { 596, 300 } }, torso);
        drawCrack (canvas, { { 470, 228 }, { 462, 244 }, { 470, 256 } }, arm);
        drawCrack (canvas, { { 780, 300 }, { 790, 312 }, { 784, 322 } }, arm);
        drawCrack (canvas, { { 690, 408 }, { 682, 420 }, { 694, 428 }, { 688, 437 } }, trough);
        drawCrack (canvas, { { 380, 346 }, { 392, 351 } }, trough);
        drawCrack (canvas, { { 560, 440 }, { 552, 458 }, { 560, 472 }, { 554, 486 } }, robe);
        drawCrack (canvas, { { 476, 502 }, { 486, 512 }, { 482, 518 } }, plinth);
    }

    void drawLichenPatches (PixelCanvas& canvas)
    {
        // The patches sit on the left shoulder, the trough's left end and front, and the plinth.
        // Each patch has its own seed, so no two share a pattern.
        drawLichen (canvas, { 506.0f, 210.0f }, 18.0f, 10.0f, 151);
        drawLichen (canvas, { 230.0f, 346.0f }, 22.0f, 8.0f, 152);
        drawLichen (canvas, { 784.0f, 431.0f }, 22.0f, 6.0f, 153);
        drawLichen (canvas, { 460.0f, 486.0f }, 24.0f, 8.0f, 154);
        drawLichen (canvas, { 650.0f, 488.0f }, 18.0f, 6.0f, 155);
    }

    void drawOutlines (PixelCanvas& canvas)
    {
        // Seams are drawn only between the listed pairs of parts, so neighbouring stone elsewhere
        // blends without a line. The neck-to-torso seam uses a dark stone shade instead of outline
        // ink.
        canvas.outlineBetween (face, { hair, neck, diadem }, outlineInk);
        canvas.outlineBetween (hair, { torso, arm }, outlineInk);
        canvas.outlineBetween (arm, { torso, robe }, outlineInk);
        canvas.outlineBetween (neck, { torso }, stone[1]);
        canvas.outlineBetween (hand, { trough, arm }, outlineInk);
        canvas.outlineBetween (trough, { torso, robe, arm }, outlineInk);
        canvas.outlineBetween (robe, { plinth }, outlineInk);
        // Runs last, over all eleven stone parts, and tags what it adds as outline, so it needs
        // every part already in place.
        canvas.outlineOutside (
            outlineInk, { plinth, robe, torso, hair, arm, neck, face, diadem, trough, opening, hand }, outline, false);
    }
}

juce::Image LostIdolStatueArtwork::render()
{
    PixelCanvas canvas (width, height, cell);
    // The order is back to front, and later fills cover earlier ones where they overlap. The robe
    // and torso therefore sit behind the arms and trough, and the face sits over the hair.
    drawPlinth (canvas);
    drawRobe (canvas);
    drawTorso (canvas);
    drawHair (canvas);
    drawArm (canvas, leftArm, 31);
    drawArm (canvas, rightArm, 33);
    drawNeckAndFace (canvas);
    // Features are set directly on face cells, so they must follow the face fill.
    drawFeatures (canvas);
    drawDiadem (canvas);
    drawTrough (canvas);
    drawHand (canvas, true);
    drawHand (canvas, false);
    drawCracks (canvas);
    drawLichenPatches (canvas);
    drawOpening (canvas);
    drawOutlines (canvas);
    return canvas.render (width, height);
}

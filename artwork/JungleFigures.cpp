/*
 * Draws the jungle figures into a PixelCanvas whose cells each hold a colour and a part number.
 * The figures are a potted monstera character with headphones and a mood-dependent face, sparkles,
 * sound bars, a heart bubble, track panels framed by a fern-lined vine, and hanging philodendron
 * vines. Each drawing function layers shapes in call order, with later fills covering earlier
 * ones, and tags cells with a part from the enum. outlineFigures reads those parts to draw lines
 * between chosen parts and an ink outline round everything, so it only outlines what was drawn
 * before it. placeOnSheet renders a canvas and copies its opaque pixels onto a sheet made by
 * emptySheet.
 */
#include "artwork/JungleFigures.h"

#include "artwork/JunglePalette.h"

#include <cmath>

namespace JungleFigures
{
    namespace
    {
        using namespace JunglePalette;

        // Parts run consecutively from stemPart. outlineFigures inks every value from stemPart up
        // to but not including outlinePart, so a new part gets the outline only if it is placed
        // before outlinePart. philoFirst to philoLast are four leaf parts, handed out in turn by
        // leafPart.
        enum Part
        {
            none = PixelCanvas::noPart,
            stemPart,
            leafBack,
            leafFront,
            leafVariegated,
            soilPart,
            potPart,
            rimPart,
            facePart,
            bandPart,
            cupPart,
            sparklePart,
            barPart,
            bubblePart,
            heartPart,
            trackPart,
            markerPart,
            vinePart,
            fernPart,
            philoStemPart,
            philoFirst,
            philoLast = philoFirst + 3,
            outlinePart
        };

        constexpr float pi = juce::MathConstants<float>::pi;

        //==============================================================================
        float cellNoise (int column, int row, int seed)
        {
            // The seed selects the noise field, and callers pass different seeds so layers such as
            // marble, soil and waveform bursts vary independently.
            return PixelCanvas::cellNoise (column, row, seed, 1442695041u);
        }

        /** Smooth noise in [-1, 1]: cellNoise on a coarse lattice, blended bilinearly. */
        float smoothNoise (float x, float y, int seed)
        {
            // floor is used rather than a cast, so negative inputs pick the lattice point below: x
            // = -0.5 gives x0 = -1 and fx = 0.5.
            const auto x0 = (int) std::floor (x), y0 = (int) std::floor (y);
            const auto fx = x - (float) x0, fy = y - (float) y0;
            // These are smoothstep weights. fx = 0.25 gives 0.0625 * 2.5 = 0.156, so the value
            // eases into and out of each lattice point instead of changing linearly.
            const auto sx = fx * fx * (3.0f - 2.0f * fx), sy = fy * fy * (3.0f - 2.0f * fy);
            const auto top = juce::jmap (sx, cellNoise (x0, y0, seed), cellNoise (x0 + 1, y0, seed));
            const auto bottom = juce::jmap (sx, cellNoise (x0, y0 + 1, seed), cellNoise (x0 + 1, y0 + 1, seed));
            return juce::jmap (sy, top, bottom);
        }

        juce::Colour over (juce::Colour base, juce::Colour top, float alpha)
        {
            // Mixes base towards a fully opaque top by alpha, ignoring top's own alpha. For
            // example, 0.47 of coral over trackDark gives the selected track background.
            return base.interpolatedWith (top.withAlpha (1.0f), alpha);
        }

        juce::Path ellipse (juce::Point<float> centre, float radiusX, float radiusY)
        {
            juce::Path p;
            p.addEllipse (centre.x - radiusX, centre.y - radiusY, radiusX * 2.0f, radiusY * 2.0f);
            return p;
        }

        juce::Path stroked (const juce::Path& line, float thickness)
        {
            juce::Path out;
            // The stroke width is the full thickness, with curved joins and round ends, so stems,
            // leaflets and smiles end in rounded tips.
            juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
                .createStrokedPath (out, line);
            return out;
        }

        juce::Path transformed (juce::Path p, const juce::AffineTransform& t)
        {
            p.applyTransform (t);
            return p;
        }

        /** Light level of a dome lit from the upper left. */
        float domeLight (juce::Point<float> p, juce::Point<float> centre, float radiusX, float radiusY)
        {
            // nx and ny place p on the ellipse in -1..1, and nz is the height of a unit dome
            // there, lit along (-0.5, -0.6, 0.62). At the centre nz = 1, giving 0.15 + 0.9 * 0.62
            // = 0.708. At (-0.5, -0.5) the raw 1.04 clamps to 1. Outside the ellipse nz is 0.
            const auto nx = juce::jlimit (-1.0f, 1.0f, (p.x - centre.x) / radiusX);
            const auto ny = juce::jlimit (-1.0f, 1.0f, (p.y - centre.y) / radiusY);
            const auto nz = std::sqrt (std::max (0.0f, 1.0f - nx * nx - ny * ny));
            return juce::jlimit (0.0f, 1.0f, 0.15f + 0.9f * std::max (0.0f, nx * -0.5f + ny * -0.6f + nz * 0.62f));
        }

        /** Recolours the cells of a part that have a 4-neighbour of another part (or none). */
        void rimCells (PixelCanvas& canvas, int part, const std::function<juce::Colour (int, int, int)>& colourForSide)
        {
            // Marks are gathered over the whole canvas first and applied afterwards. Each marked
            // cell keeps its part and only changes colour.
            std::vector<std::tuple<int, int, juce::Colour>> marks;
            for (int r = 0; r < canvas.rows(); ++r)
                for (int c = 0; c < canvas.columns(); ++c)
                {
                    if (canvas.partAt (c, r) != part)
                        continue;
                    // side: 1 top, 2 bottom, 3 left, 4 right
                    int side = 0;
                    // Only the first matching test names the side, checked in the order top,
                    // bottom, left, right. A cell with different parts above and to the left is
                    // therefore marked top.
                    if (canvas.partAt (c, r - 1) != part)
                        side = 1;
                    else if (canvas.partAt (c, r + 1) != part)
                        side = 2;
                    else if (canvas.partAt (c - 1, r) != part)
                        side = 3;
                    else if (canvas.partAt (c + 1, r) != part)
                        side = 4;
                    if (side != 0)
                        marks.emplace_back (c, r, colourForSide (c, r, side));
                }
            for (auto& [c, r, colour] : marks)
                canvas.setCell (c, r, colour, part);
        }

        //==============================================================================
        // Leaves

        struct LeafFrame
        {
            // base and tip are in character coordinates and must differ, because every member
            // divides by length. widthFactor scales the blade's half-width relative to its length.
            juce::Point<float> base, tip;
            float widthFactor;

            float length() const { return base.getDistanceFrom (tip); }
            juce::Point<float> along() const { return (tip - base) / length(); }
            // along turned a quarter turn. For a leaf pointing up, along is (0, -1) and across is
            // (1, 0), so positive b lies to the right in y-down coordinates.
            juce::Point<float> across() const { return { -along().y, along().x }; }

            /** (a, b): a from 0 at the base to 1 at the tip, b across in lengths (right positive). */
            juce::Point<float> local (juce::Point<float> p) const
            {
                const auto d = p - base;
                return { (d.x * along().x + d.y * along().y) / length(),
                         (d.x * across().x + d.y * across().y) / length() };
            }

            juce::Point<float> point (float a, float b) const
            {
                // The inverse of local: point (1, 0) is the tip, and point (0, 0.5) lies half a
                // length to the right of the base.
                return base + along() * (a * length()) + across() * (b * length());
            }

            juce::AffineTransform toCharacter() const
            {
                // Maps the unit outline, with base (0, 0) and tip (0, -1), onto the frame. For a
                // leaf pointing straight up, atan2 gives -pi/2 and adding pi/2 gives no rotation,
                // so the tip lands at base + (0, -length).
                const auto angle = std::atan2 (along().y, along().x) + pi * 0.5f;
                return juce::AffineTransform::scale (length()).rotated (angle).translated (base);
            }
        };

        /** A monstera leaf outline: heart-shaped, base at (0, 0), tip at (0, -1). */
        juce::Path monsteraOutline (float widthFactor)
        {
            const auto w = widthFactor;
            juce::Path p;
            // Starts at the notch between the two basal lobes, 0.1 above the base. The lobes bulge
            // down to y 0.14 and reach plus or minus w at y -0.42.
            p.startNewSubPath (0.0f, -0.1f);
            p.cubicTo (-0.3f * w, 0.14f, -1.02f * w, 0.05f, -1.0f * w, -0.42f);
            p.cubicTo (-0.98f * w, -0.82f, -0.35f * w, -1.0f, 0.0f, -1.0f);
            p.cubicTo (0.35f * w, -1.0f, 0.98f * w, -0.82f, 1.0f * w, -0.42f);
            p.cubicTo (1.02f * w, 0.05f, 0.3f * w, 0.14f, 0.0f, -0.1f);
            p.closeSubPath();
            return p;
        }

        void drawMonsteraLeaf (PixelCanvas& canvas, const LeafFrame& leaf, const juce::AffineTransform& placement,
                               int part, bool isVariegated, int slitsPerSide, int seed)
        {
            // The outline, slits and holes are built in character coordinates and then placed.
            // Shaders undo only the placement, which leaves them in the character coordinates that
            // leaf.local expects.
            const auto toCanvas = leaf.toCharacter().followedBy (placement);
            const auto fromCanvas = placement.inverted();
            const auto outline = transformed (monsteraOutline (leaf.widthFactor), toCanvas);

            canvas.fillPath (
                outline,
                [&] (int c, int r)
                {
                    auto p = canvas.centreOf (c, r);
                    fromCanvas.transformPoint (p.x, p.y);
                    const auto q = leaf.local (p);
                    const auto across = q.y / leaf.widthFactor; // -1 .. 1 over the blade
                    // The blade darkens towards its right edge and its tip. At the left edge near
                    // the base the level is 0.62 + 0.28 = 0.9, and at the right edge at the tip it
                    // is 0.62 - 0.28 - 0.2 = 0.14, before veins and noise.
                    auto level = 0.62f - 0.28f * across - 0.2f * q.x + 0.06f * cellNoise (c, r, seed);
                    // Six diagonal vein bands run along the blade, bent into chevrons by abs(q.y).
                    // A cell is a vein when its band phase is within 0.06 of the middle, except
                    // within 0.12 of the midrib.
                    const auto vein = std::abs (std::fmod ((q.x + std::abs (q.y) * 0.8f) * 6.0f, 1.0f) - 0.5f) < 0.06f
                        && std::abs (across) > 0.12f;
                    if (vein)
                        level += 0.16f;
                    // The midrib is within 0.03 lengths of the centre line, from 2% to 90% of the
                    // way to the tip.
                    const auto midrib = std::abs (q.y) < 0.03f && q.x > 0.02f && q.x < 0.9f;
                    if (isVariegated)
                    {
                        // Half moon: the right half cream, marbled green streaks on the left.
                        const auto marble = smoothNoise (q.x * 5.0f, q.y * 9.0f, seed + 3);
                        // Right of the centre line, most cells are cream (marble above -0.55) and
                        // a few green streaks remain. On the left only marble above 0.35 turns
                        // cream. Cells that are not cream fall through to the green shading below.
                        const auto creamSide = across > 0.04f ? marble > -0.55f : marble > 0.35f;
                        if (midrib)
                            return variegated[1];
                        if (creamSide)
                            return PixelCanvas::ramp (variegated, 0.35f + level * 0.8f, c, r);
                    }
                    if (midrib)
                        return monsteraGreen[5];
                    return PixelCanvas::ramp (monsteraGreen, level, c, r);
                },
                part);

            // Fenestrations: slits in from the margin towards the midrib, and holes beside it.
            for (int side : { -1, 1 })
                for (int k = 0; k < slitsPerSide; ++k)
                {
                    // With 3 slits, a is 0.25, 0.5 and 0.75 on the left side and 0.31, 0.56 and
                    // 0.81 on the right, so the two sides alternate. jmax keeps a single slit from
                    // dividing by zero; that slit sits at 0.28 plus the side shift.
                    const auto a =
                        0.28f + 0.5f * (float) k / (float) juce::jmax (1, slitsPerSide - 1) + 0.03f * (float) side;
                    const auto s = (float) side * leaf.widthFactor;
                    juce::Path slit;
                    // Each slit is a quad from 0.34 of the half-width out to 1.2, past the margin,
                    // so it opens the blade at its edge. It widens from 0.03 lengths at the inside
                    // to 0.1 at the margin.
                    slit.startNewSubPath (leaf.point (a - 0.07f, s * 0.34f));
                    slit.lineTo (leaf.point (a + 0.03f, s * 1.2f));
                    slit.lineTo (leaf.point (a + 0.13f, s * 1.2f));
                    slit.lineTo (leaf.point (a - 0.04f, s * 0.34f));
                    slit.closeSubPath();
                    canvas.erase (transformed (slit, placement));
                    // A round hole of radius 4.5 character units sits near the midrib after each
                    // slit but the last, so there is one fewer hole than slits per side.
                    if (k < slitsPerSide - 1)
                        canvas.erase (transformed (ellipse (leaf.point (a + 0.08f, s * 0.17f), 4.5f, 4.5f), placement));
                }
        }

        //==============================================================================
        // The character, in its own 365 x 304 coordinates.

        const juce::Point<float> soilCentre { 170.0f, 199.0f };

        // Three stems curve from the soil line at y 200 towards the three leaf bases. They are
        // drawn before the leaves and pot, which cover their ends.
        void drawStems (PixelCanvas& canvas, const juce::AffineTransform& placement)
        {
            const juce::Point<float> ends[][3] = {
                { { 158.0f, 200.0f }, { 140.0f, 170.0f }, { 112.0f, 162.0f } },
                { { 168.0f, 200.0f }, { 160.0f, 150.0f }, { 134.0f, 128.0f } },
                { { 180.0f, 200.0f }, { 200.0f, 186.0f }, { 228.0f, 172.0f } },
            };
            for (auto& e : ends)
            {
                juce::Path line;
                line.startNewSubPath (e[0]);
                line.quadraticTo (e[1], e[2]);
                canvas.fillPath (
                    transformed (stroked (line, 9.0f), placement),
                    [] (int c, int r) { return PixelCanvas::ramp (stem, 0.55f, c, r); }, stemPart);
            }
        }

        void drawPot (PixelCanvas& canvas, const juce::AffineTransform& placement)
        {
            const auto fromCanvas = placement.inverted();
            // The returned shader copies fromCanvas and refers to canvas. across is -1 at x 90 and
            // +1 at x 250, so the level runs from 0.95 down to 0.05 before bias. The glint band
            // from x 107.6 to 120.4 adds 0.45.
            const auto potShader = [&] (float bias)
            {
                return [&canvas, fromCanvas, bias] (int c, int r)
                {
                    auto p = canvas.centreOf (c, r);
                    fromCanvas.transformPoint (p.x, p.y);
                    const auto across = (p.x - 170.0f) / 80.0f;
                    auto level = 0.5f - 0.45f * across + bias;
                    if (across > -0.78f && across < -0.62f)
                        level += 0.45f; // a glint down the left side
                    return PixelCanvas::ramp (pot, level, c, r);
                };
            };

            // The soil ellipse spans y 191 to 207. The rim, filled later from y 200, covers its
            // lower half, so only the top of the soil shows.
            canvas.fillPath (
                transformed (ellipse (soilCentre, 80.0f, 8.0f), placement),
                [] (int c, int r) { return PixelCanvas::ramp (soil, 0.5f + 0.4f * cellNoise (c, r, 9), c, r); },
                soilPart);

            juce::Path body;
            body.startNewSubPath (96.0f, 214.0f);
            body.lineTo (244.0f, 214.0f);
            body.lineTo (230.0f, 294.0f);
            body.quadraticTo (170.0f, 300.0f, 110.0f, 294.0f);
            body.closeSubPath();
            // The body is shaded 0.1 darker and the rim 0.12 lighter than the base level, so the
            // rim stands out against the body.
            canvas.fillPath (transformed (body, placement), potShader (-0.1f), potPart);

            juce::Path rim;
            rim.addRoundedRectangle (86.0f, 200.0f, 168.0f, 18.0f, 4.0f);
            canvas.fillPath (transformed (rim, placement), potShader (0.12f), rimPart);
        }

        void drawFace (PixelCanvas& canvas, Mood mood, const juce::AffineTransform& placement)
        {
            // Places a character-space path and paints it in one flat colour, passing potPart, the
            // part of the pot the face sits on.
            const auto fill = [&] (const juce::Path& p, juce::Colour colour)
            {
                canvas.paintOnto (
                    transformed (p, placement), [colour] (int, int) { return colour; }, potPart);
            };

            for (float eyeX : { 140.0f, 200.0f })
            {
                // A grooving mood gets closed eyes drawn as upward chevrons peaking at y 237.
                // Other moods get square eyes with their bottoms at y 248, 22 tall when delighted
                // and 16 otherwise, each with a 5 x 5 glint at its top left.
                if (mood == Mood::grooving)
                {
                    juce::Path arc;
                    arc.startNewSubPath (eyeX - 9.0f, 246.0f);
                    arc.lineTo (eyeX, 237.0f);
                    arc.lineTo (eyeX + 9.0f, 246.0f);
                    fill (stroked (arc, 5.5f), faceGlow);
                }
                else
                {
                    const auto tall = mood == Mood::delighted ? 22.0f : 16.0f;
                    juce::Path eye;
                    eye.addRectangle (eyeX - 5.0f, 248.0f - tall, 10.0f, tall);
                    fill (eye, faceGlow);
                    juce::Path glint;
                    glint.addRectangle (eyeX - 5.0f, 248.0f - tall, 5.0f, 5.0f);
                    fill (glint, sparkleLight);
                }

                juce::Path cheek;
                // Cheeks sit outside each eye: x 118 to 128 for the left eye at 140, and x 212 to
                // 222 for the right eye at 200.
                cheek.addRectangle (eyeX + (eyeX < 170.0f ? -22.0f : 12.0f), 254.0f, 10.0f, 5.0f);
                fill (cheek, blush);
            }

            // Delighted gets an open mouth from x 154 to 186, dropping to y 280, with a blush
            // tongue. Other moods get a stroked smile of half-width 24 when grooving and 19
            // otherwise.
            if (mood == Mood::delighted)
            {
                juce::Path mouth;
                mouth.startNewSubPath (154.0f, 258.0f);
                mouth.lineTo (186.0f, 258.0f);
                mouth.quadraticTo (184.0f, 280.0f, 170.0f, 280.0f);
                mouth.quadraticTo (156.0f, 280.0f, 154.0f, 258.0f);
                mouth.closeSubPath();
                fill (mouth, faceGlow);
                fill (ellipse ({ 170.0f, 274.0f }, 6.0f, 4.0f), blush);
            }
            else
            {
                const auto width = mood == Mood::grooving ? 24.0f : 19.0f;
                juce::Path smile;
                smile.startNewSubPath (170.0f - width, 259.0f);
                smile.quadraticTo (170.0f, 280.0f, 170.0f + width, 259.0f);
                fill (stroked (smile, 5.5f), faceGlow);
            }
        }

        void drawHeadphones (PixelCanvas& canvas, const juce::AffineTransform& placement)
        {
            juce::Path band;
            band.startNewSubPath (70.0f, 226.0f);
            // With both control points at y 138, the band's apex is y 160 halfway along. There
            // rise = (226 - 160) / 66 = 1 and the level peaks at 0.9, while the ends at y 226 get
            // 0.35.
            band.cubicTo (56.0f, 138.0f, 284.0f, 138.0f, 270.0f, 226.0f);
            canvas.fillPath (
                transformed (stroked (band, 12.0f), placement),
                [&canvas, placement] (int c, int r)
                {
                    auto p = canvas.centreOf (c, r);
                    placement.inverted().transformPoint (p.x, p.y);
                    const auto rise = (226.0f - p.y) / 66.0f;
                    return PixelCanvas::ramp (headphone, 0.35f + 0.55f * rise + 0.05f * cellNoise (c, r, 4), c, r);
                },
                bandPart);

            // The cups are filled after the band and cover its ends at x 70 and 270. The left cup
            // spans x 52 to 82 and the right 258 to 288, and each is dome-lit around its own
            // centre at y 240.
            for (float side : { -1.0f, 1.0f })
            {
                const auto x = side < 0.0f ? 52.0f : 258.0f;
                juce::Path cup;
                cup.addRoundedRectangle (x, 214.0f, 30.0f, 52.0f, 9.0f);
                canvas.fillPath (
                    transformed (cup, placement),
                    [&canvas, placement, x] (int c, int r)
                    {
                        auto p = canvas.centreOf (c, r);
                        placement.inverted().transformPoint (p.x, p.y);
                        return PixelCanvas::ramp (
                            headphone, 0.25f + 0.8f * domeLight (p, { x + 15.0f, 240.0f }, 18.0f, 30.0f), c, r);
                    },
                    cupPart);
                juce::Path cushion;
                // The dark cushion is the 8-unit strip on the side facing the face: x 74 to 82 on
                // the left cup and 258 to 266 on the right.
                cushion.addRectangle (side < 0.0f ? x + 22.0f : x, 220.0f, 8.0f, 40.0f);
                canvas.paintOnto (
                    transformed (cushion, placement), [] (int, int) { return headphone[0]; }, cupPart);
            }
        }

        //==============================================================================
        void sparkle (PixelCanvas& canvas, juce::Point<float> at, int arm, juce::Colour colour, juce::Colour centre)
        {
            // Draws a plus of arm cells in each direction, then the centre in its own colour, so
            // arm 2 sets 9 cells. The position is in canvas coordinates and goes through no
            // placement.
            const auto c = canvas.cellAt (at);
            for (int i = 1; i <= arm; ++i)
                for (auto d : { juce::Point<int> { i, 0 }, juce::Point<int> { -i, 0 }, juce::Point<int> { 0, i },
                                juce::Point<int> { 0, -i } })
                    canvas.setCell (c.x + d.x, c.y + d.y, colour, sparklePart);
            canvas.setCell (c.x, c.y, centre, sparklePart);
        }

        //==============================================================================
        // Track panels

        juce::Path stadium (juce::Rectangle<float> area, float corner)
        {
            juce::Path p;
            p.addRoundedRectangle (area, corner);
            return p;
        }

        /** Points round a rounded rectangle, pushed in and out along its normal as a wave. */
        juce::Path wavyLoop (juce::Rectangle<float> area, float corner, float amplitude, float wavelength, float phase)
        {
            const auto outline = stadium (area, corner);
            // The outline is flattened with tolerance 0.5, and each segment is cut into steps of
            // about 4 units. Each segment keeps its start but not its end, which is the next
            // segment's start, so an 18-unit segment gives points at 0, 4.5, 9 and 13.5.
            juce::PathFlatteningIterator it (outline, {}, 0.5f);
            std::vector<juce::Point<float>> points;
            while (it.next())
            {
                // Long straight runs are split into short steps so the wave can bend them.
                const juce::Line<float> segment (it.x1, it.y1, it.x2, it.y2);
                const auto steps = juce::jmax (1, (int) (segment.getLength() / 4.0f));
                for (int i = 0; i < steps; ++i)
                    points.push_back (segment.getPointAlongLineProportionally ((float) i / (float) steps));
            }

            juce::Path wave;
            float travelled = 0.0f;
            const auto n = points.size();
            for (size_t i = 0; i < n; ++i)
            {
                // Neighbours wrap around, so the first and last points get normals too. The normal
                // is the prev-to-next chord turned a quarter turn, and the 0.001 floor avoids
                // dividing by zero when both neighbours coincide.
                const auto prev = points[(i + n - 1) % n], next = points[(i + 1) % n];
                auto normal = juce::Point<float> (next.y - prev.y, prev.x - next.x);
                const auto len = std::max (0.001f, normal.getDistanceFromOrigin());
                normal /= len;
                if (i > 0)
                    travelled += points[i].getDistanceFrom (points[i - 1]);
                // The offset follows arc length rather than point index, so the wave keeps its
                // wavelength on curves and straights alike. phase shifts the wave for each panel.
                const auto offset = amplitude * std::sin (2.0f * pi * travelled / wavelength + phase);
                const auto p = points[i] + normal * offset;
                if (i == 0)
                    wave.startNewSubPath (p);
                else
                    wave.lineTo (p);
            }
            wave.closeSubPath();
            return wave;
        }

        void drawFrond (PixelCanvas& canvas, juce::Point<float> base, float angle, float length, float bend, int seed)
        {
            // The rachis as a gentle curve, with paired leaflets sweeping towards the tip.
            const auto direction = [&] (float t)
            {
                // The heading turns linearly from angle at the base to angle + bend at the tip, so
                // bend sets how far the frond curls.
                const auto a = angle + bend * t;
                return juce::Point<float> (std::cos (a), std::sin (a));
            };
            juce::Path rachis;
            auto p = base;
            rachis.startNewSubPath (p);
            std::vector<std::pair<juce::Point<float>, float>> stations;
            constexpr int steps = 12;
            for (int i = 1; i <= steps; ++i)
            {
                const auto t = (float) i / (float) steps;
                p += direction (t) * (length / (float) steps);
                rachis.lineTo (p);
                stations.push_back ({ p, angle + bend * t });
            }
            canvas.fillPath (stroked (rachis, 4.5f), fern[0], fernPart);

            // Leaflet pairs sit at every second station, 1, 3 and so on up to 11, giving six
            // pairs. Their length falls from 0.34 of the frond at station 1 to 0.11 at station 11,
            // which for a 46-unit frond is about 15.5 down to 5.2.
            for (size_t i = 1; i < stations.size(); i += 2)
            {
                const auto t = (float) i / (float) steps;
                const auto leafletLength = (1.0f - t * 0.75f) * length * 0.36f;
                for (float side : { -1.0f, 1.0f })
                {
                    // Leaflets spread one radian either side of the local heading. The side -1
                    // leaflet gets the lighter base shade of 0.75, the other side 0.45.
                    const auto a = stations[i].second + side * 1.0f;
                    const auto tipPoint =
                        stations[i].first + juce::Point<float> (std::cos (a), std::sin (a)) * leafletLength;
                    juce::Path leaflet;
                    leaflet.startNewSubPath (stations[i].first);
                    leaflet.lineTo (tipPoint);
                    const auto shade = side < 0.0f ? 0.75f : 0.45f;
                    canvas.fillPath (
                        stroked (leaflet, 5.5f),
                        [shade, seed] (int c, int r)
                        { return PixelCanvas::ramp (fern, shade + 0.15f * cellNoise (c, r, seed), c, r); },
                        fernPart);
                }
            }
        }

        void drawVineFrame (PixelCanvas& canvas, const TrackPanel& panel)
        {
            const auto track = panel.track;
            // The corner radius of 0.18 track heights matches the stadium that drawTrack fills.
            // The loop uses amplitude 6 and wavelength 74, with the panel seed as the phase in
            // radians.
            const auto loop = wavyLoop (track, track.getHeight() * 0.18f, 6.0f, 74.0f, (float) panel.seed);
            canvas.fillPath (
                stroked (loop, 12.0f),
                [] (int c, int r)
                {
                    // A twisted rope: diagonal bands of darker bark.
                    const auto band = ((c + r) / 2) % 3;
                    return vine[band == 0 ? 1 : 2];
                },
                vinePart);
            // Edge cells of the vine get vine[4] on top, vine[0] on the bottom and vine[3] on the
            // left and right.
            rimCells (canvas, vinePart,
                      [] (int, int, int side) { return side == 1 ? vine[4]
                                                    : side == 2  ? vine[0]
                                                                 : vine[3]; });

            // Fern fronds out of the vine, pointing away from the track.
            juce::Random random (panel.seed * 7919);
            const auto top = track.getY(), bottom = track.getBottom();
            const auto spacing = 104.0f;
            int count = 0;
            // Frond pairs come every 104 to 130 units, starting 0.45 track heights in from the
            // left end and stopping 0.3 track heights short of the right. Top fronds rise from 3
            // above the track and lean alternately; bottom fronds start 34 further right and hang
            // down. The seed offsets of 50, 90 and 91 keep each frond's noise apart.
            for (float x = track.getX() + track.getHeight() * 0.45f; x < track.getRight() - track.getHeight() * 0.3f;
                 x += spacing + random.nextFloat() * 26.0f, ++count)
            {
                const auto lean = (count % 2 == 0 ? -1.0f : 1.0f);
                const auto length = 46.0f + random.nextFloat() * 12.0f;
                drawFrond (canvas, { x, top - 3.0f }, -pi * 0.5f + lean * 0.95f, length, lean * 0.45f,
                           panel.seed + count);
                drawFrond (canvas, { x + 34.0f, bottom + 3.0f }, pi * 0.5f - lean * 0.95f, length - 6.0f, -lean * 0.4f,
                           panel.seed + 50 + count);
            }

            // Two big fronds curl out of the left end.
            const juce::Point<float> leftEnd { track.getX() + 4.0f, track.getCentreY() };
            // In y-down coordinates, pi * 1.15 points up and to the left, and pi * 0.85 points
            // down and to the left.
            drawFrond (canvas, leftEnd.translated (0.0f, -24.0f), pi * 1.15f, 38.0f, 0.5f, panel.seed + 90);
            drawFrond (canvas, leftEnd.translated (0.0f, 24.0f), pi * 0.85f, 34.0f, -0.5f, panel.seed + 91);
        }

        /** A column of the sample waveform: half-height in cells at a cell column. */
        int sampleAmplitude (int column, int seed, int maxCells)
        {
            // Five Gaussian bursts lie about 37 columns apart, each moved by up to 8 columns, with
            // width 4 to 9 and peak 0.55 to 1 set by noise. The envelope is the largest burst at
            // this column, jittered by 0.6 to 1 and floored at 0.08. With maxCells 10, a peak of 1
            // and jitter 0.8 give 8 cells; the floor gives round(0.8) = 1.
            const auto x = (float) column;
            float envelope = 0.0f;
            for (int burst = 0; burst < 5; ++burst)
            {
                const auto centre = 20.0f + 37.0f * (float) burst + 8.0f * cellNoise (burst, seed, 2);
                const auto width = 4.0f + 5.0f * std::abs (cellNoise (burst, seed, 3));
                const auto d = (x - centre) / width;
                envelope =
                    std::max (envelope, std::exp (-d * d) * (0.55f + 0.45f * std::abs (cellNoise (burst, seed, 4))));
            }
            const auto jitter = 0.6f + 0.4f * std::abs (cellNoise (column, seed, 5));
            return (int) std::round ((float) maxCells * std::max (0.08f, envelope * jitter));
        }

        void drawTrack (PixelCanvas& canvas, const TrackPanel& panel)
        {
            const auto track = panel.track;
            // The track gets a dark fill, then a light bottom edge and forest on its other edges.
            canvas.fillPath (stadium (track, track.getHeight() * 0.18f), trackDark, trackPart);
            rimCells (canvas, trackPart, [] (int, int, int side) { return side == 2 ? trackLight : forest; });

            const auto first = canvas.cellAt (track.getTopLeft());
            const auto last = canvas.cellAt (track.getBottomRight());
            const auto centreRow = canvas.cellAt ({ 0.0f, track.getCentreY() }).y;
            const auto selFirst = canvas.cellAt ({ panel.selection.getStart(), 0.0f }).x;
            const auto selLast = canvas.cellAt ({ panel.selection.getEnd(), 0.0f }).x;
            const auto hasSelection = ! panel.selection.isEmpty();
            // Sets the waveform's half-height limit to 30% of the track height in cells. For
            // example, a 100-unit track with 5-unit cells gives 6.
            const auto maxCells = (int) (track.getHeight() * 0.3f / (float) cell);

            for (int c = first.x; c <= last.x; ++c)
            {
                const auto selected = hasSelection && c >= selFirst && c <= selLast;
                const auto background = selected ? over (trackDark, coral, 0.47f) : trackDark;
                const auto inner = [&] (int r)
                {
                    return canvas.partAt (c, r) == trackPart && canvas.partAt (c, r - 1) == trackPart
                        && canvas.partAt (c, r + 1) == trackPart;
                };

                // In selected columns every track cell is recoloured: the two boundary columns in
                // coralStrong, the rest in trackDark with 47% coral.
                if (selected)
                    for (int r = first.y; r <= last.y; ++r)
                        if (canvas.partAt (c, r) == trackPart)
                            canvas.setCell (c, r, c == selFirst || c == selLast ? coralStrong : background, trackPart);

                // A waveform is drawn only if the panel asks for one, the centre row has track
                // cells above and below it in this column, and the column is at least 4 cells in
                // from either end.
                if (! panel.sampleWave || ! inner (centreRow) || c < first.x + 4 || c > last.x - 4)
                    continue;
                // The columns at the selection's start and end get no waveform cells, so those
                // lines stay unbroken.
                if (c == selFirst || c == selLast)
                    continue;
                const auto a = sampleAmplitude (c - first.x, panel.seed, maxCells);
                // Each column covers 2a + 3 rows. The outermost row at each end is a 55% glow over
                // the column's background and the rest are solid, so a = 3 gives rows -4 to 4
                // around the centre, 7 solid and 2 glow.
                for (int r = centreRow - a - 1; r <= centreRow + a + 1; ++r)
                {
                    const auto glow = r == centreRow - a - 1 || r == centreRow + a + 1;
                    const auto colour =
                        glow ? over (background, waveformGlow, 0.55f) : (selected ? selectedWave : waveform);
                    canvas.setCell (c, r, colour, trackPart);
                }
            }
        }

        void drawMarker (PixelCanvas& canvas, juce::Point<float> at, bool sprig)
        {
            // Draws a plus of arm 2 centred on the cell: the inner arm cells in coralStrong, and
            // the tips and centre in cream.
            const auto c = canvas.cellAt (at);
            for (int i = 1; i <= 2; ++i)
                for (auto d : { juce::Point<int> { i, 0 }, juce::Point<int> { -i, 0 }, juce::Point<int> { 0, i },
                                juce::Point<int> { 0, -i } })
                    canvas.setCell (c.x + d.x, c.y + d.y, i == 2 ? cream : coralStrong, markerPart);
            canvas.setCell (c.x, c.y, cream, markerPart);

            if (sprig)
            {
                // A little fern sprig leaning up and left over the marker.
                canvas.setCell (c.x - 2, c.y - 3, fern[3], fernPart);
                canvas.setCell (c.x - 3, c.y - 3, fern[2], fernPart);
                canvas.setCell (c.x - 2, c.y - 2, fern[1], fernPart);
                canvas.setCell (c.x - 3, c.y - 1, fern[2], fernPart);
                canvas.setCell (c.x + 1, c.y - 3, fern[3], fernPart);
            }
        }

        //==============================================================================
        // Philodendron

        juce::Path heartOutline()
        {
            juce::Path p;
            p.startNewSubPath (0.0f, -0.52f);
            // The unit heart has its notch at (0, -0.52), lobes reaching about x 0.78 at y -0.12,
            // and its tip at (0, 1). With angle 0 the tip therefore points down.
            p.cubicTo (0.22f, -0.95f, 0.95f, -0.8f, 0.78f, -0.12f);
            p.cubicTo (0.62f, 0.38f, 0.2f, 0.62f, 0.0f, 1.0f);
            p.cubicTo (-0.2f, 0.62f, -0.62f, 0.38f, -0.78f, -0.12f);
            p.cubicTo (-0.95f, -0.8f, -0.22f, -0.95f, 0.0f, -0.52f);
            p.closeSubPath();
            return p;
        }

        /** A heart-shaped leaf hanging from `stalk`, its tip pointing along `angle` (0 = down). */
        void drawHeartLeaf (PixelCanvas& canvas, juce::Point<float> stalk, float size, float angle, int part, int seed)
        {
            // The centre lies 0.55 size from the stalk along the tip direction (-sin a, cos a),
            // which is where (0, 1) lands after the same rotation. The notch at -0.52 therefore
            // ends 0.03 size from the stalk.
            const auto centre = stalk + juce::Point<float> (-std::sin (angle), std::cos (angle)) * (size * 0.55f);
            const auto toCanvas = juce::AffineTransform::scale (size).rotated (angle).translated (centre);
            const auto fromCanvas = toCanvas.inverted();
            canvas.fillPath (
                transformed (heartOutline(), toCanvas),
                [&canvas, fromCanvas, seed] (int c, int r)
                {
                    auto p = canvas.centreOf (c, r);
                    fromCanvas.transformPoint (p.x, p.y);
                    // The midrib is tested in unit leaf coordinates: a narrow band on the centre
                    // line from y -0.45 to 0.85.
                    if (std::abs (p.x) < 0.05f && p.y > -0.45f && p.y < 0.85f)
                        return philodendron[4];
                    // The leaf is dome-lit around (-0.1, -0.1) and darkened below its centre
                    // towards the tip. At p = (-0.1, -0.1) the dome gives 0.708, so the level is
                    // 0.25 + 0.8 * 0.708 = 0.82 before noise.
                    auto level =
                        0.25f + 0.8f * domeLight (p, { -0.1f, -0.1f }, 0.9f, 1.0f) - 0.2f * std::max (0.0f, p.y);
                    return PixelCanvas::ramp (philodendron, level + 0.06f * cellNoise (c, r, seed), c, r);
                },
                part);
        }

        // Cycles through the four leaf parts, so index 5 gives philoFirst + 1. Leaves drawn next
        // to each other get different parts, which lets outlineFigures draw a line where they
        // overlap.
        int leafPart (int index) { return philoFirst + index % (philoLast - philoFirst + 1); }

        void drawPhilodendronCluster (PixelCanvas& canvas, const TrackPanel& panel)
        {
            const auto track = panel.track;
            // The anchor sits 22 left of the track's right edge and 4 above its top. Leaves are
            // drawn in array order, later ones over earlier ones, and each stem starts on the
            // anchor row, shifted 0.4 of the leaf's dx.
            const juce::Point<float> anchor { track.getRight() - 22.0f, track.getY() - 4.0f };
            struct Hang
            {
                float dx, dy, size, angle;
            };
            const Hang leaves[] = {
                { 40.0f, 10.0f, 40.0f, -0.5f }, { -6.0f, 22.0f, 36.0f, 0.3f },    { 70.0f, 60.0f, 46.0f, -0.25f },
                { 10.0f, 58.0f, 44.0f, 0.1f },  { 96.0f, 120.0f, 40.0f, -0.15f }, { 46.0f, 128.0f, 48.0f, 0.05f },
                { 84.0f, 186.0f, 36.0f, 0.2f },
            };
            int index = 0;
            for (auto& h : leaves)
            {
                const auto stalk = anchor.translated (h.dx, h.dy);
                juce::Path stemLine;
                stemLine.startNewSubPath (anchor.translated (h.dx * 0.4f, 0.0f));
                stemLine.quadraticTo (anchor.translated (h.dx * 0.9f, h.dy * 0.3f), stalk);
                canvas.fillPath (stroked (stemLine, 4.5f), stem[1], philoStemPart);
                // Each leaf gets its own noise seed of panel.seed * 31 + index.
                drawHeartLeaf (canvas, stalk, h.size, h.angle, leafPart (index), panel.seed * 31 + index);
                ++index;
            }
        }
    }

    //==============================================================================
    void drawCharacter (PixelCanvas& canvas, Mood mood, const juce::AffineTransform& placement)
    {
        // Draws back to front: stems, then the back, front and variegated monstera leaves, then
        // the pot over the stem ends, the headphones, and the face last on the pot. placement maps
        // character coordinates into the canvas.
        drawStems (canvas, placement);
        drawMonsteraLeaf (canvas, { { 112.0f, 168.0f }, { 22.0f, 112.0f }, 0.52f }, placement, leafBack, false, 3, 11);
        drawMonsteraLeaf (canvas, { { 134.0f, 134.0f }, { 104.0f, 22.0f }, 0.56f }, placement, leafFront, false, 3, 12);
        drawMonsteraLeaf (canvas, { { 226.0f, 176.0f }, { 262.0f, 44.0f }, 0.42f }, placement, leafVariegated, true, 2,
                          13);
        drawPot (canvas, placement);
        drawHeadphones (canvas, placement);
        drawFace (canvas, mood, placement);
    }

    void drawIdleSparkles (PixelCanvas& canvas)
    {
        // These spots are canvas coordinates, with no placement. The arms alternate 2, 1, 2 and so
        // on.
        const juce::Point<float> spots[] = { { 34.0f, 28.0f },   { 168.0f, 12.0f }, { 332.0f, 36.0f },
                                             { 340.0f, 168.0f }, { 22.0f, 214.0f }, { 316.0f, 232.0f } };
        int i = 0;
        for (auto p : spots)
            sparkle (canvas, p, i++ % 2 == 0 ? 2 : 1, sparkleGreen, sparkleLight);
    }

    void drawSoundBars (PixelCanvas& canvas, int width)
    {
        const auto bar = [&] (float x, float height)
        {
            juce::Path p;
            // Bars are centred on y 250 and 9 wide. The shade falls from 0.95 at a bar's middle to
            // 0.25 at its ends.
            p.addRoundedRectangle (x, 250.0f - height * 0.5f, 9.0f, height, 3.0f);
            canvas.fillPath (
                p,
                [&canvas, height] (int c, int r)
                {
                    const auto y = canvas.centreOf (c, r).y;
                    const auto fromCentre = std::abs (y - 250.0f) / (height * 0.5f);
                    return PixelCanvas::ramp (headphone, 0.95f - 0.7f * fromCentre, c, r);
                },
                barPart);
        };
        const float leftHeights[] = { 34.0f, 62.0f, 44.0f };
        for (int i = 0; i < 3; ++i)
            bar (12.0f + 13.0f * (float) i, leftHeights[i]);
        const float rightHeights[] = { 48.0f, 80.0f, 58.0f, 96.0f, 40.0f, 66.0f, 30.0f };
        for (int i = 0; i < 7; ++i)
        {
            const auto x = 298.0f + 16.0f * (float) i;
            // A right bar is dropped when its x plus 14 reaches the canvas width. With width 365
            // only the first four bars, at x 298 to 346, are drawn.
            if (x + 14.0f < (float) width)
                bar (x, rightHeights[i]);
        }
        sparkle (canvas, { 338.0f, 150.0f }, 1, sparkleGreen, sparkleLight);
        sparkle (canvas, { 30.0f, 40.0f }, 1, sparkleGreen, sparkleLight);
    }

    void drawHeartBubble (PixelCanvas& canvas, int width)
    {
        const auto right = (float) width - 10.0f;
        const juce::Rectangle<float> box { right - 120.0f, 30.0f, 120.0f, 88.0f };
        juce::Path bubble;
        // The bubble is the box with 12-unit chamfered corners. A tail leaves the bottom edge
        // between x + 22 and x + 46, with its point 14 left of the box and 30 below it.
        bubble.startNewSubPath (box.getX() + 12.0f, box.getY());
        bubble.lineTo (box.getRight() - 12.0f, box.getY());
        bubble.lineTo (box.getRight(), box.getY() + 12.0f);
        bubble.lineTo (box.getRight(), box.getBottom() - 12.0f);
        bubble.lineTo (box.getRight() - 12.0f, box.getBottom());
        bubble.lineTo (box.getX() + 46.0f, box.getBottom());
        bubble.lineTo (box.getX() - 14.0f, box.getBottom() + 30.0f);
        bubble.lineTo (box.getX() + 22.0f, box.getBottom());
        bubble.lineTo (box.getX() + 12.0f, box.getBottom());
        bubble.lineTo (box.getX(), box.getBottom() - 12.0f);
        bubble.lineTo (box.getX(), box.getY() + 12.0f);
        bubble.closeSubPath();
        canvas.fillPath (bubble, trackDark, bubblePart);
        rimCells (canvas, bubblePart, [] (int, int, int) { return leaf; });

        const auto centre = box.getCentre().translated (0.0f, 2.0f);
        juce::Path heart;
        heart.addEllipse (centre.x - 30.0f, centre.y - 28.0f, 32.0f, 32.0f);
        heart.addEllipse (centre.x - 2.0f, centre.y - 28.0f, 32.0f, 32.0f);
        heart.addTriangle (centre.x - 29.0f, centre.y - 4.0f, centre.x + 29.0f, centre.y - 4.0f, centre.x,
                           centre.y + 30.0f);
        // Non-zero winding unions the two circles and the triangle, so their overlaps stay filled.
        heart.setUsingNonZeroWinding (true);
        canvas.fillPath (
            heart,
            [&canvas, centre] (int c, int r)
            {
                const auto p = canvas.centreOf (c, r);
                // Cells more than 10 left of and above the centre get pinkLight, cells more than
                // 14 below it get coralStrong, and the rest get pink.
                const auto light = (p.x - centre.x) < -10.0f && (p.y - centre.y) < -10.0f;
                return light ? pinkLight : (p.y - centre.y > 14.0f ? coralStrong : pink);
            },
            heartPart);

        const juce::Point<float> spots[] = { { 30.0f, 34.0f },  { 322.0f, 176.0f }, { 420.0f, 164.0f },
                                             { 18.0f, 200.0f }, { 384.0f, 236.0f }, { 330.0f, 10.0f } };
        int i = 0;
        for (auto p : spots)
            if (p.x + 15.0f < (float) width)
                sparkle (canvas, p, i++ % 2 == 0 ? 2 : 1, pink, pinkLight);
    }

    void drawTrackPanel (PixelCanvas& canvas, const TrackPanel& panel)
    {
        // The track is drawn first, then the vine frame over its edge. Markers go 2 units inside
        // the top and bottom edges at both selection ends, with sprigs only on the top ones, and
        // the philodendron cluster comes last.
        drawTrack (canvas, panel);
        drawVineFrame (canvas, panel);
        if (! panel.selection.isEmpty())
        {
            const auto top = panel.track.getY() + 2.0f, bottom = panel.track.getBottom() - 2.0f;
            drawMarker (canvas, { panel.selection.getStart(), top }, true);
            drawMarker (canvas, { panel.selection.getStart(), bottom }, false);
            drawMarker (canvas, { panel.selection.getEnd(), top }, true);
            drawMarker (canvas, { panel.selection.getEnd(), bottom }, false);
        }
        if (panel.philodendronCluster)
            drawPhilodendronCluster (canvas, panel);
    }

    void drawHangingVine (PixelCanvas& canvas, juce::Rectangle<float> area, int seed)
    {
        // Seeded from seed, so a vine always comes out the same. The nextFloat calls for sway,
        // then each leaf's size and angle, must keep their order.
        juce::Random random (seed * 104729);
        const auto cx = area.getCentreX();
        juce::Path stemLine;
        stemLine.startNewSubPath (cx, area.getY());
        const auto sway = 14.0f + random.nextFloat() * 8.0f;
        // Draws an S-shaped stem from the top centre, swaying 14 to 22 units each way and ending
        // 28 above the bottom.
        stemLine.cubicTo (cx + sway, area.getY() + area.getHeight() * 0.35f, cx - sway,
                          area.getY() + area.getHeight() * 0.65f, cx + sway * 0.3f, area.getBottom() - 28.0f);
        canvas.fillPath (stroked (stemLine, 5.0f), stem[1], philoStemPart);

        const auto leafCount = 5;
        const auto stepDown = (area.getHeight() - 40.0f) / (float) leafCount;
        for (int i = 0; i < leafCount; ++i)
        {
            // Leaves alternate sides, starting on the left. They step down by (height - 40) / 5
            // from 14 below the top and shrink by 2 per leaf, capped at 0.3 of the area width. The
            // node x follows a sine, not the stem curve.
            const auto side = i % 2 == 0 ? -1.0f : 1.0f;
            const auto y = area.getY() + 14.0f + stepDown * (float) i;
            const auto size = juce::jmin (area.getWidth() * 0.3f, 44.0f - 2.0f * (float) i + random.nextFloat() * 4.0f);
            const juce::Point<float> node { cx + sway * 0.4f * std::sin ((float) i * 1.7f), y };
            const auto stalk = node.translated (side * size * 0.45f, 4.0f);
            juce::Path petiole;
            petiole.startNewSubPath (node);
            petiole.lineTo (stalk);
            canvas.fillPath (stroked (petiole, 4.0f), stem[1], philoStemPart);
            // The angle's sign is opposite to the side, so each tip turns outward. A left leaf
            // gets a positive angle, and its tip direction (-sin a, cos a) points down and to the
            // left.
            drawHeartLeaf (canvas, stalk, size, -side * (0.35f + 0.1f * random.nextFloat()), leafPart (i),
                           seed * 13 + i);
        }
    }

    void outlineFigures (PixelCanvas& canvas)
    {
        // Keep two cells of background inside the canvas edge, so nothing is cut off where
        // the canvas ends and every figure gets its outline.
        constexpr int margin = 2;
        for (int r = 0; r < canvas.rows(); ++r)
            for (int c = 0; c < canvas.columns(); ++c)
                if (r < margin || c < margin || r >= canvas.rows() - margin || c >= canvas.columns() - margin)
                    canvas.clearCell (c, r);

        // Each philodendron part is lined against the other three, which draws lines where
        // overlapping leaves meet.
        for (int p = philoFirst; p <= philoLast; ++p)
        {
            std::vector<int> others;
            for (int q = philoFirst; q <= philoLast; ++q)
                if (q != p)
                    others.push_back (q);
            canvas.outlineBetween (p, others, philodendron[0]);
        }
        // These inner lines separate the front leaf from the back leaf, the variegated leaf from
        // the leaves and stems behind it, and the pot rim from the body and soil.
        canvas.outlineBetween (leafFront, { leafBack }, monsteraGreen[0]);
        canvas.outlineBetween (leafVariegated, { leafBack, leafFront, stemPart }, variegated[0]);
        canvas.outlineBetween (rimPart, { potPart, soilPart }, pot[0]);

        std::vector<int> outlined;
        // Every part from stemPart up to just before outlinePart gets the ink outline, tagged
        // outlinePart.
        for (int p = stemPart; p < outlinePart; ++p)
            outlined.push_back (p);
        canvas.outlineOutside (ink, outlined, outlinePart, false);
    }

    juce::Image emptySheet (int width, int height)
    {
        // The image is created without clearing and then filled with the palette background.
        juce::Image sheet (juce::Image::ARGB, width, height, false);
        sheet.clear (sheet.getBounds(), background);
        return sheet;
    }

    void placeOnSheet (juce::Image& sheet, const PixelCanvas& canvas, juce::Point<int> origin, int width, int height)
    {
        const auto art = canvas.render (width, height);
        juce::Image::BitmapData source (art, juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData target (sheet, juce::Image::BitmapData::readWrite);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const auto colour = source.getPixelColour (x, y);
                const int tx = origin.x + x, ty = origin.y + y;
                // Only fully opaque pixels are copied, overwriting the sheet. Partly transparent
                // pixels are dropped rather than blended, and pixels beyond the sheet are clipped.
                if (colour.getAlpha() == 255 && tx >= 0 && ty >= 0 && tx < sheet.getWidth() && ty < sheet.getHeight())
                    target.setPixelColour (tx, ty, colour);
            }
    }
}

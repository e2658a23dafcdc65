/*
 * Paints a pixel-art workshop, a brass tube with a gauge and floor clutter and a goggled mouse
 * turning a nut with a spanner, onto a PixelCanvas of coarse cells. Each draw function fills paths
 * through shader lambdas that pick a palette shade per cell from a light level plus noise, and
 * tags every cell with a Part. render runs these functions back to front on a fresh canvas, then
 * drawOutlines uses the part tags to add edge lines between chosen parts and an outer ink line,
 * and finally converts the cells to an image. renderTail builds the tail and a patch of overalls
 * on a separate canvas of the same size. Positions are image pixels, except the glass, gauge and
 * sketch book, which come from a smaller design space scaled by imagePerDesignX and
 * imagePerDesignY.
 */
#include "artwork/RepairMouseScene.h"

#include <cmath>

namespace RepairMouseScene
{
    namespace
    {
        // The design space is 1160 by 447 units, and these two factors turn design units into
        // image pixels for fromDesign and the exported area functions. For a 2021-pixel width, the
        // base picture's declared size, imagePerDesignX comes to about 1.742.
        constexpr float imagePerDesignX = (float) width / 1160.0f;
        constexpr float imagePerDesignY = (float) height / 447.0f;

        // Scales position and size by the same factors, so at 2021 x 778 the design rectangle
        // (218, 177, 535, 130) becomes roughly (380, 308, 932, 226) in image pixels.
        juce::Rectangle<float> fromDesign (float x, float y, float w, float h)
        {
            return { x * imagePerDesignX, y * imagePerDesignY, w * imagePerDesignX, h * imagePerDesignY };
        }

        // Each canvas cell carries one of these tags beside its colour. repaintPart,
        // outlineBetween and outlineOutside select cells by tag. none shares the canvas's no-part
        // value, and the tags after it number upward from that value.
        enum Part
        {
            none = PixelCanvas::noPart,
            floorBoards,
            pipe,
            valve,
            gauge,
            bezel,
            tube,
            band,
            bolt,
            cap,
            nut,
            glass,
            toolbox,
            spool,
            oilCan,
            tool,
            book,
            page,
            fur,
            ear,
            earInner,
            head,
            snout,
            nose,
            overalls,
            button,
            strap,
            goggle,
            lens,
            eye,
            arm,
            paw,
            foot,
            wrench,
            tailPart,
            outline
        };

        // Palettes, dark to light.
        const std::vector<juce::Colour> brass { juce::Colour (0xff2a1a0c), juce::Colour (0xff3c2714),
                                                juce::Colour (0xff5e3f1c), juce::Colour (0xff845a26),
                                                juce::Colour (0xffa97831), juce::Colour (0xffc99a48),
                                                juce::Colour (0xffe2bc66), juce::Colour (0xfff4dc98) };
        // Every palette is ordered dark to light. The shaders hand PixelCanvas::ramp a level that
        // is higher for lit areas, and drawRivet uses the first entries as shadow and the last as
        // highlight, so a palette needs at least two shades.
        const std::vector<juce::Colour> copper { juce::Colour (0xff3a1c12), juce::Colour (0xff6a321c),
                                                 juce::Colour (0xff9a4c28), juce::Colour (0xffc46e3a),
                                                 juce::Colour (0xffe0965a), juce::Colour (0xfff2c08a) };
        const std::vector<juce::Colour> steel { juce::Colour (0xff1e1f22), juce::Colour (0xff36383c),
                                                juce::Colour (0xff54575c), juce::Colour (0xff7a7e84),
                                                juce::Colour (0xffa4a9ae), juce::Colour (0xffcfd3d6),
                                                juce::Colour (0xfff0f2f2) };
        // drawGlass ramps only through this palette, so even its reflection band at level 1 stays
        // within these four shades.
        const std::vector<juce::Colour> glassInk { juce::Colour (0xff070d0f), juce::Colour (0xff0c1417),
                                                   juce::Colour (0xff111a1d), juce::Colour (0xff15232a) };
        const std::vector<juce::Colour> wood { juce::Colour (0xff24170e), juce::Colour (0xff3a2616),
                                               juce::Colour (0xff543820), juce::Colour (0xff704c2c),
                                               juce::Colour (0xff8e643a) };
        const std::vector<juce::Colour> red { juce::Colour (0xff3e0f0c), juce::Colour (0xff6a1c16),
                                              juce::Colour (0xff942a1f), juce::Colour (0xffbc3e2a),
                                              juce::Colour (0xffdc5e3c), juce::Colour (0xfff08a5c) };
        const std::vector<juce::Colour> green { juce::Colour (0xff10201a), juce::Colour (0xff1b3528),
                                                juce::Colour (0xff295038), juce::Colour (0xff3a6c4a),
                                                juce::Colour (0xff54905f), juce::Colour (0xff7cb47c) };
        const std::vector<juce::Colour> paper { juce::Colour (0xff8c7650), juce::Colour (0xffb09a70),
                                                juce::Colour (0xffcdb68a), juce::Colour (0xffe4cea0),
                                                juce::Colour (0xfff3e4c2) };
        const std::vector<juce::Colour> furGrey { juce::Colour (0xff2f2b2d), juce::Colour (0xff4a4547),
                                                  juce::Colour (0xff676163), juce::Colour (0xff878183),
                                                  juce::Colour (0xffa7a2a2), juce::Colour (0xffc8c4c2),
                                                  juce::Colour (0xffe4e1dd) };
        const std::vector<juce::Colour> pink { juce::Colour (0xff6e2a3c), juce::Colour (0xff9c4258),
                                               juce::Colour (0xffc8647a), juce::Colour (0xffe58e9e),
                                               juce::Colour (0xfff5b9c2) };
        const std::vector<juce::Colour> denim { juce::Colour (0xff2a180c), juce::Colour (0xff432814),
                                                juce::Colour (0xff5f3a1e), juce::Colour (0xff7d4f2a),
                                                juce::Colour (0xff9b6a3c), juce::Colour (0xffb9885a) };
        const std::vector<juce::Colour> leather { juce::Colour (0xff1a110a), juce::Colour (0xff2e1d10),
                                                  juce::Colour (0xff4a2f18) };
        const std::vector<juce::Colour> lensTint { juce::Colour (0xff12302f), juce::Colour (0xff1f4c4a),
                                                   juce::Colour (0xff33706a), juce::Colour (0xff5aa49a),
                                                   juce::Colour (0xffa8e8de) };
        // The main outline colour for drawOutlines and for the outer line in renderTail.
        const juce::Colour ink (0xff140d08);
        // Used for the sketch and waveform lines drawn on the book's pages.
        const juce::Colour pencil (0xff4e5a74);
        // Colour of the dial. drawGaugeAndPipe darkens it by 0.25 in the outer ring of the face.
        const juce::Colour gaugeFace (0xffe9d8ad);
        // Used for the open pupil and for the dotted lash line of a closed eye.
        const juce::Colour eyeInk (0xff0c0a0a);

        // The tube and its fittings.
        const juce::Rectangle<float> tubeBody { 340.0f, 270.0f, 1020.0f, 306.0f };
        // Scaled by the same factor as the glass area, so the corner keeps its proportion to the
        // window. drawGlass adds 6 to it when it grows the area by 6, which keeps the rounded
        // corner concentric with the unexpanded one.
        constexpr float glassCorner = 15.0f * imagePerDesignX;
        // The x centres of the three hoops. drawTube skips rail rivets within 40 pixels of any of
        // them and gives only the first and third a bolt.
        const float bandCentres[] = { 624.0f, 854.0f, 1084.0f };
        // The caps overlap the ends of tubeBody, which spans x 340 to 1360: the left cap covers
        // 300 to 388 and the right cap 1304 to 1412. Because drawTube fills them after the body,
        // they hide its rounded ends.
        const juce::Rectangle<float> leftCap { 300.0f, 256.0f, 88.0f, 334.0f };
        const juce::Rectangle<float> rightCap { 1304.0f, 248.0f, 108.0f, 350.0f };
        // Centre of the nut on the right cap. drawArmsAndWrench also uses it as the pivot from
        // which the spanner direction and the paw positions are measured.
        const juce::Point<float> nutCentre { 1410.0f, 430.0f };
        // Top edge of the floor strip. Boxes, the spool, the oil can and the gauge riser end
        // exactly at this y so they stand on the boards.
        constexpr float floorTop = 744.0f;

        // The mouse.
        const juce::Point<float> headCentre { 1584.0f, 352.0f };
        // Radii of the head ellipse. The goggle strap band is centred horizontally on headCentre
        // and extends 200 pixels to either side.
        constexpr float headRadiusX = 116.0f, headRadiusY = 100.0f;
        // Lens centres. The strap, the brass bridge between the lenses and the eye positions are
        // all computed from these two points.
        const juce::Point<float> nearLens { 1525.0f, 362.0f }, farLens { 1598.0f, 362.0f };
        constexpr float bezelRadius = 37.0f, lensRadius = 19.0f;
        // Centre of the torso ellipse. The overalls shading dome sits 40 pixels below it.
        const juce::Point<float> torsoCentre { 1632.0f, 596.0f };
        constexpr float torsoRadiusX = 118.0f, torsoRadiusY = 140.0f;
        // Far end of the spanner shaft. Together with nutCentre it sets the shaft's direction and
        // where the paws grip.
        const juce::Point<float> wrenchEnd { 1640.0f, 576.0f };
        // Start of the tail's curve in renderTail, and roughly where the overalls patch is placed
        // to hide the join.
        const juce::Point<float> tailRoot { 1728.0f, 654.0f };

        //==============================================================================
        float cellNoise (int column, int row, int seed) { return PixelCanvas::cellNoise (column, row, seed); }

        // Thin forwarders to PixelCanvas's static helpers, so the shader lambdas below can call
        // them without qualification.
        float domeLight (juce::Point<float> p, juce::Point<float> centre, float radiusX, float radiusY)
        {
            return PixelCanvas::domeLight (p, centre, radiusX, radiusY);
        }

        /** Light across a cylinder lying along the x axis, f = 0 at its top edge, 1 at its bottom. */
        float cylinderLight (float f)
        {
            // The light peaks at 1 where f is 0.26, a quarter of the way down, and falls by 1.35
            // per unit on either side, with an extra 0.25 per unit below the peak so the underside
            // darkens faster. The result is clamped to 0..1. For example, f = 0 gives 0.649, f =
            // 0.5 gives 0.616, and f = 1 gives about -0.18, which is clamped to 0.
            return juce::jlimit (0.0f, 1.0f,
                                 1.0f - 1.35f * std::abs (f - 0.26f) - (f > 0.26f ? 0.25f * (f - 0.26f) : 0.0f));
        }

        // Converts a centre and two radii to the bounding box that addEllipse wants. For instance,
        // centre x 262 with radiusX 26 starts the box at x 236 with width 52.
        juce::Path ellipse (juce::Point<float> centre, float radiusX, float radiusY)
        {
            juce::Path p;
            p.addEllipse (centre.x - radiusX, centre.y - radiusY, radiusX * 2.0f, radiusY * 2.0f);
            return p;
        }

        juce::Path rounded (juce::Rectangle<float> r, float corner)
        {
            juce::Path p;
            p.addRoundedRectangle (r, corner);
            return p;
        }

        // The first point starts the subpath, each later point adds a straight edge, and
        // closeSubPath adds the edge back to the start, so the points must be listed in order
        // around the shape.
        juce::Path polygon (std::initializer_list<juce::Point<float>> points)
        {
            juce::Path p;
            bool first = true;
            for (auto pt : points)
            {
                if (first)
                    p.startNewSubPath (pt);
                else
                    p.lineTo (pt);
                first = false;
            }
            p.closeSubPath();
            return p;
        }

        // Turns a centre line into its filled outline, with curved joins and rounded end caps, so
        // strokes can go through canvas.fillPath like any closed area.
        juce::Path stroke (const juce::Path& centreLine, float thickness)
        {
            juce::Path out;
            juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
                .createStrokedPath (out, centreLine);
            return out;
        }

        // Strokes a single segment from a to b. The rounded caps extend the shape by half the
        // thickness past each end, which lets consecutive segments overlap without gaps.
        juce::Path line (juce::Point<float> a, juce::Point<float> b, float thickness)
        {
            juce::Path p;
            p.startNewSubPath (a);
            p.lineTo (b);
            return stroke (p, thickness);
        }

        // Places six corners at radius from centre. JUCE measures the start angle clockwise from
        // straight up, so the pi / 6 offset leaves a flat edge at the top and bottom and corners
        // pointing left and right.
        juce::Path hexagon (juce::Point<float> centre, float radius)
        {
            juce::Path p;
            p.addPolygon (centre, 6, radius, juce::MathConstants<float>::pi / 6.0f);
            return p;
        }

        // The returned shader lights each cell by domeLight of its centre relative to the ellipse,
        // adds bias, and adds noise scaled by 0.06. It captures shades and canvas by reference, so
        // both must outlive every use of the shader. The palettes are globals here, and each
        // shader is used only inside the fill call on that canvas.
        PixelCanvas::Shader dome (const std::vector<juce::Colour>& shades, const PixelCanvas& canvas,
                                  juce::Point<float> centre, float radiusX, float radiusY, float bias, int seed)
        {
            return [&shades, &canvas, centre, radiusX, radiusY, bias, seed] (int c, int r)
            {
                const auto level = domeLight (canvas.centreOf (c, r), centre, radiusX, radiusY) + bias
                    + 0.06f * cellNoise (c, r, seed);
                return PixelCanvas::ramp (shades, level, c, r);
            };
        }

        /** Shading of a horizontal cylinder between the image rows top and bottom. */
        PixelCanvas::Shader horizontalCylinder (const std::vector<juce::Colour>& shades, const PixelCanvas& canvas,
                                                float top, float bottom, float bias, int seed)
        {
            // f is the cell centre's fraction of the way from top to bottom, so bottom must differ
            // from top. For the tube, with top 270 and bottom 576, a cell centred at y 350 gives f
            // of about 0.26, the brightest band.
            return [&shades, &canvas, top, bottom, bias, seed] (int c, int r)
            {
                const auto f = (canvas.centreOf (c, r).y - top) / (bottom - top);
                return PixelCanvas::ramp (shades, cylinderLight (f) + bias + 0.04f * cellNoise (c, r, seed), c, r);
            };
        }

        /** Shading of a vertical cylinder between the image columns left and right. */
        PixelCanvas::Shader verticalCylinder (const std::vector<juce::Colour>& shades, const PixelCanvas& canvas,
                                              float left, float right, float bias, int seed)
        {
            // The same shading turned sideways. On the gauge riser, which runs from centre.x - 16
            // to centre.x + 16, a cell centred 8 pixels in from the left gets f = 0.25, next to
            // the highlight.
            return [&shades, &canvas, left, right, bias, seed] (int c, int r)
            {
                const auto f = (canvas.centreOf (c, r).x - left) / (right - left);
                return PixelCanvas::ramp (shades, cylinderLight (f) + bias + 0.04f * cellNoise (c, r, seed), c, r);
            };
        }

        // Every cell gets the same level, varied only by noise scaled by 0.05. The palette is
        // captured by reference.
        PixelCanvas::Shader flat (const std::vector<juce::Colour>& shades, float level, int seed)
        {
            return [&shades, level, seed] (int c, int r)
            { return PixelCanvas::ramp (shades, level + 0.05f * cellNoise (c, r, seed), c, r); };
        }

        /** Gives covered cells of one part (or of any, with part -1) a new colour and part. */
        void repaintPart (PixelCanvas& canvas, const juce::Path& path, int onlyPart, const PixelCanvas::Shader& shader,
                          int newPart)
        {
            // Only the cells under the path's bounding box are scanned, and that range is clamped
            // to the canvas. A cell changes only if it is already filled, carries the wanted part
            // (any part when onlyPart is negative) and has its centre inside the path. This lets
            // the fur turn into overalls and the head turn into strap without touching empty cells
            // or other parts.
            const auto area = path.getBounds();
            const auto first = canvas.cellAt (area.getTopLeft()), last = canvas.cellAt (area.getBottomRight());
            for (int r = std::max (0, first.y); r <= std::min (canvas.rows() - 1, last.y); ++r)
                for (int c = std::max (0, first.x); c <= std::min (canvas.columns() - 1, last.x); ++c)
                    if (canvas.isFilled (c, r) && (onlyPart < 0 || canvas.partAt (c, r) == onlyPart)
                        && path.contains (canvas.centreOf (c, r)))
                        canvas.setCell (c, r, shader (c, r), newPart);
        }

        // Maps an image point to its cell and sets that one cell, with the given part.
        void setPixel (PixelCanvas& canvas, juce::Point<float> imagePoint, juce::Colour colour, int part)
        {
            const auto cellPoint = canvas.cellAt (imagePoint);
            canvas.setCell (cellPoint.x, cellPoint.y, colour, part);
        }

        /** A one-art-pixel line of cells from a to b. */
        void drawThinLine (PixelCanvas& canvas, juce::Point<float> a, juce::Point<float> b, juce::Colour colour,
                           int part, bool onlyOnFilled = false)
        {
            const auto steps = (int) std::ceil (a.getDistanceFrom (b) / (float) cell * 2.0f) + 1;
            for (int i = 0; i <= steps; ++i)
            {
                const auto p = a + (b - a) * ((float) i / (float) steps);
                const auto cp = canvas.cellAt (p);
                // With onlyOnFilled, empty cells are skipped and filled cells keep their current
                // part. Seams, highlights and pencil lines therefore recolour only what is already
                // drawn and never change which part a cell belongs to. Without it, every sampled
                // cell takes the given part.
                if (! onlyOnFilled || canvas.isFilled (cp.x, cp.y))
                    canvas.setCell (cp.x, cp.y, colour, onlyOnFilled ? canvas.partAt (cp.x, cp.y) : part);
            }
        }

        // Draws a 2 x 2 block: the lightest shade at top left, the middle shade at top right, the
        // second-darkest at bottom left and the darkest at bottom right. All four cells take the
        // part of the top-left cell, so the outline passes treat the rivet as part of whatever it
        // sits on.
        void drawRivet (PixelCanvas& canvas, juce::Point<float> centre, const std::vector<juce::Colour>& shades)
        {
            const auto c = canvas.cellAt (centre);
            const auto part = canvas.partAt (c.x, c.y);
            canvas.setCell (c.x, c.y, shades[shades.size() - 1], part);
            canvas.setCell (c.x + 1, c.y, shades[shades.size() / 2], part);
            canvas.setCell (c.x, c.y + 1, shades[1], part);
            canvas.setCell (c.x + 1, c.y + 1, shades[0], part);
        }

        //==============================================================================
        void drawFloor (PixelCanvas& canvas)
        {
            // A rounded strip 30 pixels deep from floorTop, inset 8 pixels from each side of the
            // image.
            canvas.fillPath (
                rounded ({ 8.0f, floorTop, (float) width - 16.0f, 30.0f }, 6.0f),
                [&canvas] (int c, int r)
                {
                    const auto p = canvas.centreOf (c, r);
                    // The first cell row below floorTop is a bright lip at level 0.85. Below it,
                    // the level starts at 0.45 and falls by 0.1 across the 30-pixel depth.
                    auto level = p.y < floorTop + (float) cell ? 0.85f : 0.45f - 0.1f * (p.y - floorTop) / 30.0f;
                    // Noise sampled at c / 6 gives grain in horizontal runs of six cells, and a
                    // finer per-cell noise is added on top.
                    level += 0.08f * cellNoise (c / 6, r, 21) + 0.04f * cellNoise (c, r, 22);
                    // Each row gets a dark cell every 23 columns, and the pattern shifts 7 columns
                    // left per row: row 0 has seams at c 0, 23 and so on, and row 1 at c 16, 39
                    // and so on. The top lip row is kept free of seams.
                    if ((c + 7 * r) % 23 == 0 && p.y > floorTop + (float) cell)
                        level = 0.0f; // plank seams, staggered
                    return PixelCanvas::ramp (wood, level, c, r);
                },
                floorBoards);
        }

        // Draws the pipe work first and then the gauge over it. The gauge's centre and radius come
        // from design coordinates, so they scale with the image.
        void drawGaugeAndPipe (PixelCanvas& canvas)
        {
            const auto centre = gaugeCentre();
            // A copper riser from the floor up to the gauge, and a branch into the tube's left cap.
            canvas.fillPath (rounded ({ centre.x - 16.0f, centre.y + 40.0f, 32.0f, floorTop - centre.y - 40.0f }, 4.0f),
                             verticalCylinder (copper, canvas, centre.x - 16.0f, centre.x + 16.0f, 0.0f, 31), pipe);
            // The branch runs from the gauge centre to 8 pixels past the left cap's left edge.
            // drawTube fills the cap afterwards and covers the branch's end, so the pipe appears
            // to enter it.
            canvas.fillPath (rounded ({ centre.x, 404.0f, leftCap.getX() - centre.x + 8.0f, 34.0f }, 4.0f),
                             horizontalCylinder (copper, canvas, 404.0f, 438.0f, 0.0f, 32), pipe);
            // A domed copper joint where the riser and the branch meet, centred on the branch's
            // middle row at y 421.
            canvas.fillPath (ellipse ({ centre.x, 421.0f }, 26.0f, 26.0f),
                             dome (copper, canvas, { centre.x, 421.0f }, 26.0f, 26.0f, 0.0f, 33), pipe);
            // Two brass collars across the branch at x 240 and 284. They are tagged band, so the
            // outline pass edges the pipe against them.
            for (auto x : { 240.0f, 284.0f })
                canvas.fillPath (rounded ({ x, 396.0f, 14.0f, 50.0f }, 3.0f),
                                 verticalCylinder (brass, canvas, x, x + 14.0f, 0.0f, 34), band);
            // A brass foot where the riser meets the floor, 80 pixels wide and ending at floorTop.
            canvas.fillPath (rounded ({ centre.x - 40.0f, floorTop - 18.0f, 80.0f, 18.0f }, 4.0f),
                             horizontalCylinder (brass, canvas, floorTop - 18.0f, floorTop, 0.0f, 35), band);

            // A red hand wheel on the branch.
            const juce::Point<float> wheel { 262.0f, 374.0f };
            // The valve stem runs from the wheel down to the top of the branch at y 404.
            canvas.fillPath (line (wheel, { 262.0f, 404.0f }, 10.0f), flat (steel, 0.5f, 36), valve);
            juce::Path rim;
            // A 52 x 18 ellipse stroked 9 pixels wide gives a flattened rim, so the wheel is seen
            // from an angle.
            rim.addEllipse (wheel.x - 26.0f, wheel.y - 9.0f, 52.0f, 18.0f);
            canvas.fillPath (stroke (rim, 9.0f), dome (red, canvas, wheel, 30.0f, 12.0f, 0.1f, 37), valve);
            canvas.fillPath (ellipse (wheel, 6.0f, 6.0f), red[2], valve);

            // The gauge: a domed brass bezel around a cream dial with ticks and a needle.
            const auto radius = gaugeFaceRadius();
            // The gauge neck hangs from the face's lower edge and reaches down over the riser's
            // top.
            canvas.fillPath (rounded ({ centre.x - 14.0f, centre.y + radius, 28.0f, 36.0f }, 3.0f),
                             verticalCylinder (brass, canvas, centre.x - 14.0f, centre.x + 14.0f, 0.0f, 38), bezel);
            // Three concentric fills at radius + 18, radius + 8 and radius + 1. Each covers the
            // middle of the one before, leaving a domed brass bezel, a dark inner ring and then
            // the dial.
            canvas.fillPath (ellipse (centre, radius + 18.0f, radius + 18.0f),
                             dome (brass, canvas, centre, radius + 18.0f, radius + 18.0f, 0.05f, 39), bezel);
            canvas.fillPath (ellipse (centre, radius + 8.0f, radius + 8.0f), brass[1], bezel);
            canvas.fillPath (
                ellipse (centre, radius + 1.0f, radius + 1.0f),
                [&canvas, centre, radius] (int c, int r)
                {
                    // d is the distance from the centre as a fraction of the face radius, so cells
                    // beyond 0.86 of the radius form a darker rim on the dial.
                    const auto d = canvas.centreOf (c, r).getDistanceFrom (centre) / radius;
                    return d > 0.86f ? gaugeFace.darker (0.25f) : gaugeFace;
                },
                gauge);
            // Nine ticks, 33 degrees apart, from -42 to 222 degrees. With y pointing down, the
            // direction (sin, -cos) measures angles clockwise from straight up; k = 4 gives 90
            // degrees, a tick pointing right. Each tick runs from 20 to 8 pixels inside the face
            // edge.
            for (int k = 0; k < 9; ++k)
            {
                const auto angle = juce::degreesToRadians (-42.0f + 33.0f * (float) k);
                const juce::Point<float> direction { std::sin (angle), -std::cos (angle) };
                drawThinLine (canvas, centre + direction * (radius - 20.0f), centre + direction * (radius - 8.0f),
                              brass[1], gauge);
            }
            // The needle points from the centre to 6 pixels left and 36 pixels up.
            drawThinLine (canvas, centre, centre + juce::Point<float> { -6.0f, -36.0f }, juce::Colour (0xff9c281d),
                          gauge);
            // One brass cell over the needle's pivot.
            canvas.fillCells ({ canvas.cellAt (centre).x, canvas.cellAt (centre).y, 1, 1 }, brass[1], gauge);
            // Eight rivets on the bezel at radius + 12, spaced an eighth of a turn apart and
            // starting 0.3 radians past the positive x axis.
            for (int k = 0; k < 8; ++k)
            {
                const auto angle = juce::MathConstants<float>::twoPi * (float) k / 8.0f + 0.3f;
                drawRivet (canvas,
                           centre + juce::Point<float> { std::cos (angle), std::sin (angle) } * (radius + 12.0f),
                           brass);
            }
        }

        //==============================================================================
        void drawTube (PixelCanvas& canvas)
        {
            // The tube body gets a rounded outline with a 40-pixel corner and a small 0.02 lift in
            // brightness.
            canvas.fillPath (rounded (tubeBody, 40.0f),
                             horizontalCylinder (brass, canvas, tubeBody.getY(), tubeBody.getBottom(), 0.02f, 41),
                             tube);

            // Rivets along the upper and lower rails.
            for (float x = 420.0f; x < 1300.0f; x += 56.0f)
            {
                bool nearBand = false;
                for (auto b : bandCentres)
                    nearBand = nearBand || std::abs (x - b) < 40.0f;
                if (nearBand)
                    continue;
                // The two rails sit 16 pixels inside the tube's top edge (270) and bottom edge
                // (576).
                drawRivet (canvas, { x, 286.0f }, brass);
                drawRivet (canvas, { x, 560.0f }, brass);
            }

            // Brass bands hooped round the tube, the two outer ones with a bolt on top.
            for (auto centreX : bandCentres)
            {
                // Each hoop is 44 pixels wide and spans y 254 to 594, so it stands 16 pixels proud
                // of the tube at the top and 18 at the bottom.
                const juce::Rectangle<float> hoop { centreX - 22.0f, 254.0f, 44.0f, 340.0f };
                canvas.fillPath (
                    rounded (hoop, 10.0f),
                    [&canvas, hoop] (int c, int r)
                    {
                        const auto p = canvas.centreOf (c, r);
                        // The hoop is shaded as a cylinder both across and down, and the two
                        // lights are summed with weights of 0.55. Where both peak the level
                        // reaches 1.1, and toward the hoop's corners both terms drop.
                        const auto across = cylinderLight ((p.x - hoop.getX()) / hoop.getWidth());
                        const auto down = cylinderLight ((p.y - hoop.getY()) / hoop.getHeight());
                        return PixelCanvas::ramp (brass, 0.55f * across + 0.55f * down + 0.04f * cellNoise (c, r, 42),
                                                  c, r);
                    },
                    band);
                // One rivet near each end of the hoop, shifted 4 pixels left of its centre line.
                drawRivet (canvas, { centreX - 4.0f, 268.0f }, brass);
                drawRivet (canvas, { centreX - 4.0f, 574.0f }, brass);
                // The middle band, bandCentres[1], is the one without a bolt. The exact float
                // comparison works because both values come from the same array element.
                if (centreX != bandCentres[1])
                {
                    // The bolt head spans y 232 to 256, so it sits on the hoop's top at 254. A
                    // wider flat washer is drawn under it.
                    canvas.fillPath (rounded ({ centreX - 14.0f, 232.0f, 28.0f, 24.0f }, 3.0f),
                                     verticalCylinder (steel, canvas, centreX - 14.0f, centreX + 14.0f, 0.0f, 43),
                                     bolt);
                    canvas.fillPath (rounded ({ centreX - 20.0f, 250.0f, 40.0f, 8.0f }, 2.0f), steel[2], bolt);
                }
            }

            // The end caps, the right one with the big nut the mouse is turning.
            for (auto capArea : { leftCap, rightCap })
            {
                // The caps are shaded mostly top to bottom, with down weighted 0.7 and across
                // 0.35, so their shading follows the tube's.
                canvas.fillPath (
                    rounded (capArea, 24.0f),
                    [&canvas, capArea] (int c, int r)
                    {
                        const auto p = canvas.centreOf (c, r);
                        const auto across = cylinderLight ((p.x - capArea.getX()) / capArea.getWidth());
                        const auto down = cylinderLight ((p.y - capArea.getY()) / capArea.getHeight());
                        return PixelCanvas::ramp (brass, 0.35f * across + 0.7f * down + 0.04f * cellNoise (c, r, 44), c,
                                                  r);
                    },
                    cap);
                // The flange is the cap shrunk by 16 pixels on the left and right and 26 pixels at
                // the top and bottom. Rivets go every 48 pixels down its middle. The left cap
                // spans 282 to 564 and gets 6 rivets; the right cap spans 274 to 572 and gets 7.
                const auto flange = capArea.reduced (16.0f, 26.0f);
                for (float y = flange.getY(); y <= flange.getBottom(); y += 48.0f)
                    drawRivet (canvas, { capArea.getCentreX() - 4.0f, y }, steel);
                // A highlight 10 pixels in from each cap's left edge. Because onlyOnFilled is set,
                // it stays on drawn cells and keeps their part.
                drawThinLine (canvas, { capArea.getX() + 10.0f, capArea.getY() + 20.0f },
                              { capArea.getX() + 10.0f, capArea.getBottom() - 20.0f }, brass[6], cap, true);
            }
            // A steel disc darkened by a -0.35 bias, with a brass hexagon on top of it, both
            // tagged nut.
            canvas.fillPath (ellipse (nutCentre, 34.0f, 34.0f),
                             dome (steel, canvas, nutCentre, 34.0f, 34.0f, -0.35f, 45), nut);
            canvas.fillPath (hexagon (nutCentre, 24.0f), dome (brass, canvas, nutCentre, 24.0f, 24.0f, -0.05f, 46),
                             nut);
        }

        // Drawn after the tube, caps and bands, so the dark window replaces their cells wherever
        // it overlaps them.
        void drawGlass (PixelCanvas& canvas)
        {
            // The dark glass, a touch larger than the skin's clip so no brass shows inside it;
            // a faint reflection runs along its upper part.
            const auto area = glassArea().expanded (6.0f);
            canvas.fillPath (
                rounded (area, glassCorner + 6.0f),
                [&canvas, area] (int c, int r)
                {
                    // f runs from 0 at the expanded area's top to 1 at its bottom. The level falls
                    // from 0.62 to 0.07, and the band between 10% and 15% of the way down is
                    // raised to 1 as the reflection. That band is 5% of the height, about 12 pixel
                    // rows for an area 238 pixels tall.
                    const auto f = (canvas.centreOf (c, r).y - area.getY()) / area.getHeight();
                    auto level = 0.62f - 0.55f * f;
                    if (f > 0.1f && f < 0.15f)
                        level = 1.0f;
                    return PixelCanvas::ramp (glassInk, level + 0.05f * cellNoise (c, r, 47), c, r);
                },
                glass);
            // Gives the tube, caps and bands a brass[1] edge where they meet the glass, framing
            // the window.
            canvas.outlineBetween (tube, { glass }, brass[1]);
            canvas.outlineBetween (cap, { glass }, brass[1]);
            canvas.outlineBetween (band, { glass }, brass[1]);
        }

        //==============================================================================
        void drawToolbox (PixelCanvas& canvas)
        {
            // An open path of three segments, stroked 12 pixels wide, forms the handle. It is
            // drawn before the box, so the lid covers its feet.
            juce::Path handle;
            handle.startNewSubPath (96.0f, 612.0f);
            handle.lineTo (96.0f, 584.0f);
            handle.lineTo (196.0f, 584.0f);
            handle.lineTo (196.0f, 612.0f);
            canvas.fillPath (stroke (handle, 12.0f), flat (steel, 0.55f, 51), toolbox);
            // The box body runs from y 640 to floorTop. Its shading spans 600 to floorTop + 40,
            // wider than the body itself, so only the middle of the cylinder curve shows.
            canvas.fillPath (rounded ({ 30.0f, 640.0f, 236.0f, floorTop - 640.0f }, 6.0f),
                             horizontalCylinder (red, canvas, 600.0f, floorTop + 40.0f, 0.0f, 52), toolbox);
            // The lid is a trapezoid, 224 pixels wide at the top and 252 at the bottom,
            // overhanging the body on both sides.
            canvas.fillPath (polygon ({ { 36.0f, 606.0f }, { 260.0f, 606.0f }, { 274.0f, 644.0f }, { 22.0f, 644.0f } }),
                             horizontalCylinder (red, canvas, 596.0f, 656.0f, 0.1f, 53), toolbox);
            // A dark line just under the lid's lower edge separates the lid from the body.
            drawThinLine (canvas, { 22.0f, 646.0f }, { 274.0f, 646.0f }, red[0], toolbox);
            // A brass latch plate centred on the lid's lower edge, with a rivet on it.
            canvas.fillPath (rounded ({ 134.0f, 632.0f, 28.0f, 28.0f }, 3.0f), flat (brass, 0.7f, 54), toolbox);
            drawRivet (canvas, { 144.0f, 642.0f }, brass);
            // Four steel rivets at the corners of the body, at x 48 and 240 and y 664 and 720.
            for (auto x : { 48.0f, 240.0f })
                for (auto y : { 664.0f, 720.0f })
                    drawRivet (canvas, { x, y }, steel);
            // A screwdriver left lying on the lid.
            canvas.fillPath (line ({ 60.0f, 600.0f }, { 120.0f, 594.0f }, 12.0f), flat (green, 0.6f, 55), tool);
            // The screwdriver's thin steel blade continues from where the green handle ends.
            canvas.fillPath (line ({ 120.0f, 594.0f }, { 182.0f, 590.0f }, 5.0f), flat (steel, 0.8f, 56), tool);
        }

        void drawSpool (PixelCanvas& canvas)
        {
            // The wire coil runs from y 672 to floorTop.
            const juce::Rectangle<float> coil { 306.0f, 672.0f, 70.0f, floorTop - 672.0f };
            canvas.fillPath (
                juce::Path (rounded (coil, 2.0f)),
                [&canvas, coil] (int c, int r)
                {
                    const auto p = canvas.centreOf (c, r);
                    // Shaded as a horizontal cylinder, with every even cell row 0.12 darker, which
                    // gives stripes of wound wire.
                    const auto level =
                        cylinderLight ((p.y - coil.getY()) / coil.getHeight()) - (r % 2 == 0 ? 0.12f : 0.0f);
                    return PixelCanvas::ramp (copper, level, c, r);
                },
                spool);
            // Two wooden flanges at either end of the coil. The right one, at x 378, gets a dark
            // axle hole.
            for (auto x : { 304.0f, 378.0f })
                canvas.fillPath (ellipse ({ x, 706.0f }, 14.0f, 40.0f),
                                 dome (wood, canvas, { x, 706.0f }, 14.0f, 40.0f, 0.15f, 57), spool);
            canvas.fillPath (ellipse ({ 378.0f, 706.0f }, 4.0f, 8.0f), wood[0], spool);
            // A loose end of wire curves from the spool down to near the floor.
            juce::Path wire;
            wire.startNewSubPath (376.0f, 690.0f);
            wire.quadraticTo (420.0f, 700.0f, 410.0f, 740.0f);
            canvas.fillPath (stroke (wire, 5.0f), copper[4], spool);
        }

        void drawOilCan (PixelCanvas& canvas)
        {
            // JUCE measures arc angles clockwise from straight up, so 0.2 to 2.9 radians sweeps
            // down the right side of the 22 x 26 ellipse, putting the handle on the can's right.
            juce::Path handle;
            handle.addCentredArc (506.0f, 692.0f, 22.0f, 26.0f, 0.0f, 0.2f, 2.9f, true);
            canvas.fillPath (stroke (handle, 9.0f), flat (green, 0.35f, 61), oilCan);
            // The spout runs up and to the left from the shoulder. It is drawn before the body, so
            // the shoulder covers its base.
            canvas.fillPath (line ({ 468.0f, 648.0f }, { 402.0f, 584.0f }, 8.0f), flat (brass, 0.75f, 62), oilCan);
            // The shoulder is a trapezoid narrowing from 80 pixels wide at y 674 to 28 pixels at y
            // 646.
            canvas.fillPath (
                polygon ({ { 428.0f, 674.0f }, { 508.0f, 674.0f }, { 482.0f, 646.0f }, { 454.0f, 646.0f } }),
                verticalCylinder (green, canvas, 428.0f, 508.0f, 0.1f, 63), oilCan);
            // The body runs from y 668 to floorTop and overlaps the shoulder's base.
            canvas.fillPath (rounded ({ 424.0f, 668.0f, 88.0f, floorTop - 668.0f }, 8.0f),
                             verticalCylinder (green, canvas, 424.0f, 512.0f, 0.0f, 64), oilCan);
            // A brass band across the body, 18 pixels tall.
            canvas.fillPath (juce::Path (rounded ({ 424.0f, 692.0f, 88.0f, 18.0f }, 0.0f)),
                             verticalCylinder (brass, canvas, 424.0f, 512.0f, 0.0f, 65), oilCan);
            // A small brass cap on top of the shoulder.
            canvas.fillPath (rounded ({ 462.0f, 638.0f, 12.0f, 10.0f }, 2.0f), brass[5], oilCan);
        }

        void drawFloorTools (PixelCanvas& canvas)
        {
            // A hammer and a screwdriver lying on the boards, and a few loose nuts and a cog.
            canvas.fillPath (line ({ 560.0f, 734.0f }, { 712.0f, 726.0f }, 14.0f), flat (wood, 0.75f, 71), tool);
            canvas.fillPath (rounded ({ 700.0f, 694.0f, 36.0f, 50.0f }, 4.0f),
                             verticalCylinder (steel, canvas, 700.0f, 736.0f, 0.0f, 72), tool);
            // A red screwdriver handle, with a steel blade continuing to the right.
            canvas.fillPath (rounded ({ 784.0f, 720.0f, 72.0f, 22.0f }, 8.0f),
                             horizontalCylinder (red, canvas, 720.0f, 742.0f, 0.1f, 73), tool);
            canvas.fillPath (line ({ 856.0f, 731.0f }, { 960.0f, 734.0f }, 6.0f), flat (steel, 0.8f, 74), tool);
            // Two loose nuts, each a small steel hexagon with a dark hole.
            for (auto centre : { juce::Point<float> { 614.0f, 700.0f }, juce::Point<float> { 968.0f, 712.0f } })
            {
                canvas.fillPath (hexagon (centre, 12.0f), dome (steel, canvas, centre, 12.0f, 12.0f, 0.1f, 75), nut);
                canvas.fillPath (ellipse (centre, 3.0f, 3.0f), steel[0], nut);
            }

            // The cog is one path built from eight thick spokes, running from radius 14 to 28,
            // plus a 40-pixel hub disc, so a single dome shader lights it as one piece. A dark
            // centre hole goes on top.
            const juce::Point<float> cog { 1352.0f, 718.0f };
            juce::Path teeth;
            for (int k = 0; k < 8; ++k)
            {
                const auto angle = juce::MathConstants<float>::twoPi * (float) k / 8.0f;
                const juce::Point<float> d { std::cos (angle), std::sin (angle) };
                teeth.addPath (line (cog + d * 14.0f, cog + d * 28.0f, 11.0f));
            }
            teeth.addEllipse (cog.x - 20.0f, cog.y - 20.0f, 40.0f, 40.0f);
            canvas.fillPath (teeth, dome (brass, canvas, cog, 28.0f, 28.0f, 0.05f, 76), tool);
            canvas.fillPath (ellipse (cog, 6.0f, 6.0f), brass[1], tool);
        }

        void drawSketchBook (PixelCanvas& canvas)
        {
            // An open book lying on the floor: leather cover, two pages dipping towards the spine,
            // a pencil sketch of the tube and its gauge on the left, a waveform on the right.
            const auto area = sketchBookArea();
            const auto spineX = area.getCentreX();
            // The cover is a trapezoid, 10 pixels narrower on each side at the top than at the
            // bottom.
            canvas.fillPath (polygon ({ { area.getX() + 10.0f, area.getY() + 10.0f },
                                        { area.getRight() - 10.0f, area.getY() + 10.0f },
                                        { area.getRight(), area.getBottom() },
                                        { area.getX(), area.getBottom() } }),
                             flat (denim, 0.3f, 81), book);
            // Pages start 4 pixels below the area's top and end 14 pixels above its bottom, so the
            // cover shows as a border below them.
            const auto pageTop = area.getY() + 4.0f, pageBottom = area.getBottom() - 14.0f;
            // Each page starts at the spine, curves over a control point above the top edge out to
            // its outer corner, drops to its outer bottom corner, and curves back to the spine.
            // This makes the top and bottom edges bow like open pages.
            auto pagePath = [&] (float outerX, float outerBottomX)
            {
                juce::Path p;
                p.startNewSubPath (spineX, pageTop + 16.0f);
                p.quadraticTo ((spineX + outerX) * 0.5f, pageTop - 6.0f, outerX, pageTop + 6.0f);
                p.lineTo (outerBottomX, pageBottom);
                p.quadraticTo ((spineX + outerBottomX) * 0.5f, pageBottom - 8.0f, spineX, pageBottom + 4.0f);
                p.closeSubPath();
                return p;
            };
            // fromSpine is 0 at the spine and 1 at the area's sides. Cells within a quarter of the
            // spine darken by up to 0.55, and farther out the level falls slightly with distance
            // squared. For example, the spine itself gets 0.40, 0.25 out gives about 0.94, and the
            // edge gives 0.80.
            const auto pageShader = [&canvas, spineX, area] (int c, int r)
            {
                const auto p = canvas.centreOf (c, r);
                const auto fromSpine = std::abs (p.x - spineX) / (area.getWidth() * 0.5f);
                const auto level =
                    0.95f - 0.55f * std::max (0.0f, 0.25f - fromSpine) * 4.0f - 0.15f * fromSpine * fromSpine;
                return PixelCanvas::ramp (paper, level + 0.03f * cellNoise (c, r, 82), c, r);
            };
            // The two pages mirror each other. Each outer edge sits 14 pixels in from the area's
            // side at the top and 6 pixels in at the bottom.
            canvas.fillPath (pagePath (area.getX() + 14.0f, area.getX() + 6.0f), pageShader, page);
            canvas.fillPath (pagePath (area.getRight() - 14.0f, area.getRight() - 6.0f), pageShader, page);
            // A dark line down the spine where the two pages meet.
            drawThinLine (canvas, { spineX, pageTop + 16.0f }, { spineX, pageBottom + 2.0f }, paper[0], page);

            // Left page: the tube with its bands and the gauge.
            const auto left = area.getX() + 36.0f;
            const auto sketchTop = area.getY() + 44.0f;
            drawThinLine (canvas, { left + 30.0f, sketchTop }, { spineX - 20.0f, sketchTop }, pencil, page, true);
            drawThinLine (canvas, { left + 30.0f, sketchTop + 40.0f }, { spineX - 20.0f, sketchTop + 40.0f }, pencil,
                          page, true);
            drawThinLine (canvas, { spineX - 20.0f, sketchTop }, { spineX - 20.0f, sketchTop + 40.0f }, pencil, page,
                          true);
            drawThinLine (canvas, { left + 30.0f, sketchTop }, { left + 30.0f, sketchTop + 40.0f }, pencil, page, true);
            drawThinLine (canvas, { left + 70.0f, sketchTop - 8.0f }, { left + 70.0f, sketchTop + 48.0f }, pencil, page,
                          true);
            juce::Path dial;
            dial.addEllipse (left - 8.0f, sketchTop - 8.0f, 32.0f, 32.0f);
            // Pencil dots every 0.3 radians on a circle of radius 16, 21 dots from 0 to 6.0,
            // sketch the gauge at the page's top left.
            for (float a = 0.0f; a < juce::MathConstants<float>::twoPi; a += 0.3f)
                setPixel (canvas, { left + 8.0f + 16.0f * std::cos (a), sketchTop + 8.0f + 16.0f * std::sin (a) },
                          pencil, page);
            // Three faint lines in paper[1], each 20 pixels shorter than the one above, sit under
            // the sketch.
            for (int k = 0; k < 3; ++k)
                drawThinLine (canvas, { left, sketchTop + 64.0f + 12.0f * (float) k },
                              { spineX - 24.0f - 20.0f * (float) k, sketchTop + 64.0f + 12.0f * (float) k }, paper[1],
                              page, true);

            // Right page: a waveform with two brackets marking a selection.
            const auto waveLeft = spineX + 18.0f, waveRight = area.getRight() - 28.0f;
            const auto waveY = area.getY() + 66.0f;
            juce::Point<float> previous { waveLeft, waveY };
            for (float x = waveLeft; x <= waveRight; x += 4.0f)
            {
                // u runs from 0 to 1 across the width. The envelope rises from 0.3 at the ends to
                // 1 in the middle, and sin(u * 22) gives about 3.5 cycles. The peak height is 26
                // pixels times the envelope, and samples 4 pixels apart are joined by pencil
                // lines.
                const auto u = (x - waveLeft) / (waveRight - waveLeft);
                const auto envelope = 0.3f + 0.7f * std::sin (u * juce::MathConstants<float>::pi);
                const juce::Point<float> next { x, waveY - 26.0f * envelope * std::sin (u * 22.0f) };
                drawThinLine (canvas, previous, next, pencil, page, true);
                previous = next;
            }
            // Two red brackets, 80 pixels tall, mark a selection: one 40 pixels in from the
            // waveform's left end and one 34 pixels in from its right end.
            for (auto x : { waveLeft + 40.0f, waveRight - 34.0f })
                drawThinLine (canvas, { x, waveY - 40.0f }, { x, waveY + 40.0f }, juce::Colour (0xff9c281d), page,
                              true);
        }

        //==============================================================================
        void drawMouseBody (PixelCanvas& canvas)
        {
            // Feet first, then the body in its overalls.
            for (auto foot : { juce::Point<float> { 1566.0f, 738.0f }, juce::Point<float> { 1682.0f, 740.0f } })
                canvas.fillPath (ellipse (foot, 44.0f, 12.0f), dome (pink, canvas, foot, 44.0f, 14.0f, 0.1f, 91),
                                 Part::foot);

            // The whole torso starts as fur. The overalls are carved from it afterwards.
            canvas.fillPath (ellipse (torsoCentre, torsoRadiusX, torsoRadiusY),
                             dome (furGrey, canvas, torsoCentre, torsoRadiusX, torsoRadiusY, -0.12f, 92), fur);
            // The overalls shader is a denim dome 40 pixels lower than the torso. The bib, legs,
            // straps and converted trousers all share it, so they read as one piece.
            const auto overallsShade = dome (denim, canvas, torsoCentre + juce::Point<float> { 0.0f, 40.0f },
                                             torsoRadiusX, torsoRadiusY, 0.05f, 93);
            juce::Path trousers;
            // A 400-pixel-wide band from y 590 down. repaintPart turns only fur cells inside it
            // into overalls, so the feet and everything else keep their parts.
            trousers.addRectangle (torsoCentre.x - 200.0f, 590.0f, 400.0f, 200.0f);
            repaintPart (canvas, trousers, fur, overallsShade, overalls);
            // The bib is filled over the upper torso, from y 474 to 604.
            canvas.fillPath (rounded ({ 1556.0f, 474.0f, 152.0f, 130.0f }, 12.0f), overallsShade, overalls);
            // Two trouser legs reach down over the feet to y 740.
            for (auto x : { 1566.0f, 1652.0f })
                canvas.fillPath (juce::Path (rounded ({ x, 690.0f, 60.0f, 50.0f }, 6.0f)), overallsShade, overalls);
            // The shoulder straps run up from the bib's top corners.
            canvas.fillPath (line ({ 1584.0f, 492.0f }, { 1556.0f, 450.0f }, 16.0f), overallsShade, overalls);
            canvas.fillPath (line ({ 1680.0f, 492.0f }, { 1712.0f, 452.0f }, 16.0f), overallsShade, overalls);
            // Pocket, stitching and brass buttons on the bib; a patch on one knee.
            canvas.fillPath (juce::Path (rounded ({ 1604.0f, 524.0f, 56.0f, 40.0f }, 0.0f)), flat (denim, 0.3f, 94),
                             overalls);
            drawThinLine (canvas, { 1604.0f, 524.0f }, { 1660.0f, 524.0f }, denim[5], overalls);
            // Two brass buttons at the tops of the straps.
            for (auto x : { 1582.0f, 1682.0f })
                canvas.fillPath (ellipse ({ x, 500.0f }, 8.0f, 8.0f),
                                 dome (brass, canvas, { x, 500.0f }, 8.0f, 8.0f, 0.2f, 95), button);
            // A lighter square patch on one knee.
            canvas.fillPath (juce::Path (rounded ({ 1664.0f, 694.0f, 32.0f, 28.0f }, 0.0f)), flat (denim, 0.62f, 96),
                             overalls);
            // A dark centre seam down the trousers. Because onlyOnFilled is set, it stays on drawn
            // cells and keeps their parts.
            drawThinLine (canvas, { 1630.0f, 606.0f }, { 1630.0f, 700.0f }, denim[1], overalls, true);
            // A spanner sticking out of the hip pocket.
            canvas.fillPath (line ({ 1720.0f, 612.0f }, { 1756.0f, 566.0f }, 8.0f), flat (steel, 0.7f, 97), tool);
        }

        void drawMouseHead (PixelCanvas& canvas, bool eyesClosed)
        {
            // The far ear is drawn first and the head after, so the head covers each ear's base.
            // The pink inner ear is offset toward the face.
            const juce::Point<float> nearEar { 1482.0f, 248.0f }, farEar { 1702.0f, 232.0f };
            canvas.fillPath (ellipse (farEar, 72.0f, 70.0f), dome (furGrey, canvas, farEar, 72.0f, 70.0f, 0.0f, 101),
                             ear);
            canvas.fillPath (ellipse (farEar + juce::Point<float> { -6.0f, 6.0f }, 48.0f, 46.0f),
                             flat (pink, 0.5f, 102), earInner);
            canvas.fillPath (ellipse (nearEar, 64.0f, 62.0f), dome (furGrey, canvas, nearEar, 64.0f, 62.0f, 0.05f, 103),
                             ear);
            canvas.fillPath (ellipse (nearEar + juce::Point<float> { 4.0f, 6.0f }, 42.0f, 40.0f),
                             flat (pink, 0.6f, 104), earInner);

            // The head ellipse, slightly darkened by a -0.08 bias.
            canvas.fillPath (ellipse (headCentre, headRadiusX, headRadiusY),
                             dome (furGrey, canvas, headCentre, headRadiusX, headRadiusY, -0.08f, 105), head);
            // A tuft of hair on the crown.
            canvas.fillPath (polygon ({ { 1560.0f, 260.0f },
                                        { 1572.0f, 224.0f },
                                        { 1586.0f, 256.0f },
                                        { 1600.0f, 230.0f },
                                        { 1606.0f, 262.0f } }),
                             flat (furGrey, 0.7f, 106), head);

            // The snout points left and down towards the work, with a pink nose and whiskers.
            const juce::Point<float> snoutCentre { 1536.0f, 428.0f };
            // The snout ellipse is drawn over the lower left of the head, and the nose sits at its
            // left end.
            canvas.fillPath (ellipse (snoutCentre, 52.0f, 30.0f),
                             dome (furGrey, canvas, snoutCentre, 52.0f, 30.0f, 0.2f, 107), snout);
            const juce::Point<float> noseCentre { 1490.0f, 420.0f };
            canvas.fillPath (ellipse (noseCentre, 14.0f, 12.0f),
                             dome (pink, canvas, noseCentre, 14.0f, 12.0f, 0.1f, 108), nose);
            // The mouth line goes under the nose. Because onlyOnFilled is set, it keeps the
            // snout's part wherever it lands on drawn cells.
            drawThinLine (canvas, { 1500.0f, 444.0f }, { 1548.0f, 446.0f }, furGrey[0], snout, true);
            // Each whisker is a start and end point drawn as a thin line. They are tagged none, so
            // no Part-based pass selects them.
            for (auto whisker :
                 { std::pair<juce::Point<float>, juce::Point<float>> { { 1500.0f, 432.0f }, { 1462.0f, 424.0f } },
                   std::pair<juce::Point<float>, juce::Point<float>> { { 1506.0f, 440.0f }, { 1468.0f, 450.0f } },
                   std::pair<juce::Point<float>, juce::Point<float>> { { 1580.0f, 428.0f }, { 1648.0f, 420.0f } },
                   std::pair<juce::Point<float>, juce::Point<float>> { { 1580.0f, 438.0f }, { 1646.0f, 448.0f } } })
                drawThinLine (canvas, whisker.first, whisker.second, furGrey[5], none);

            // Goggles: a leather strap round the head, two brass-rimmed lenses with the eyes behind.
            juce::Path strapBand;
            // A band 24 pixels tall, centred on the lens row and 400 pixels wide. Only head cells
            // become strap, so the snout and ears are not crossed by it.
            strapBand.addRectangle (headCentre.x - 200.0f, nearLens.y - 12.0f, 400.0f, 24.0f);
            repaintPart (canvas, strapBand, head, flat (leather, 0.5f, 109), Part::strap);
            // The brass bridge runs from 24 pixels right of the near lens to 24 pixels left of the
            // far lens.
            canvas.fillPath (
                rounded ({ nearLens.x + 24.0f, nearLens.y - 8.0f, farLens.x - nearLens.x - 48.0f, 14.0f }, 4.0f),
                flat (brass, 0.6f, 110), goggle);
            // For each lens there are three layers: a bezel that darkens down and to the right, a
            // dark ring 4 pixels wider than the glass, and the tinted lens. For example, the bezel
            // level is 0.72 at its centre and about 0.31 at 37 pixels below it.
            for (auto centre : { nearLens, farLens })
            {
                canvas.fillPath (
                    ellipse (centre, bezelRadius, bezelRadius),
                    [&canvas, centre] (int c, int r)
                    {
                        const auto p = canvas.centreOf (c, r) - centre;
                        return PixelCanvas::ramp (brass, 0.72f - p.y / 90.0f - p.x / 200.0f, c, r);
                    },
                    goggle);
                canvas.fillPath (ellipse (centre, lensRadius + 4.0f, lensRadius + 4.0f), brass[1], goggle);
                canvas.fillPath (
                    ellipse (centre, lensRadius, lensRadius),
                    [&canvas, centre] (int c, int r)
                    {
                        const auto p = canvas.centreOf (c, r) - centre;
                        auto level = 0.55f - 0.25f * (p.y / lensRadius);
                        // Cells where x + y is within 6 of -18 form a diagonal bright band above
                        // and left of the lens centre.
                        if (std::abs (p.x + p.y + 18.0f) < 6.0f)
                            level = 1.0f; // a glint across the glass
                        return PixelCanvas::ramp (lensTint, level, c, r);
                    },
                    lens);

                // The eye looks down to the left at the nut; closed it is a lid with a dark lash line.
                const auto eyeCentre = centre + juce::Point<float> { -4.0f, 4.0f };
                if (eyesClosed)
                {
                    // The closed eye is a fur-coloured lid of radius 14. Lash dots go every 4
                    // pixels along y = 2 + 0.03x², which drops to about 7.9 at x = ±14, so the
                    // line curves downward at its ends.
                    canvas.fillPath (ellipse (eyeCentre, 14.0f, 14.0f), flat (furGrey, 0.62f, 112), eye);
                    for (float x = -14.0f; x <= 14.0f; x += 4.0f)
                        setPixel (canvas, eyeCentre + juce::Point<float> { x, 2.0f + 0.03f * x * x }, eyeInk, eye);
                }
                else
                {
                    // The open eye is a dark 10 x 12 pupil with one white glint cell up and to the
                    // left.
                    canvas.fillPath (ellipse (eyeCentre, 10.0f, 12.0f), eyeInk, eye);
                    setPixel (canvas, eyeCentre + juce::Point<float> { -4.0f, -6.0f }, juce::Colours::white, eye);
                }
            }
            // Four steel rivets per bezel, 3 pixels inside its rim, at 0.78 radians plus quarter
            // turns, which puts them roughly on the diagonals.
            for (auto centre : { nearLens, farLens })
                for (int k = 0; k < 4; ++k)
                {
                    const auto angle = juce::MathConstants<float>::halfPi * (float) k + 0.78f;
                    drawRivet (canvas,
                               centre
                                   + juce::Point<float> { std::cos (angle), std::sin (angle) } * (bezelRadius - 3.0f),
                               steel);
                }
        }

        void drawArmsAndWrench (PixelCanvas& canvas)
        {
            // direction is the unit vector from the nut toward wrenchEnd, about (0.844, 0.536)
            // since that span is roughly 272 pixels. The paws sit 112 and 178 pixels along it, at
            // about (1505, 490) and (1560, 525).
            const auto direction = (wrenchEnd - nutCentre) / wrenchEnd.getDistanceFrom (nutCentre);
            const auto nearPaw = nutCentre + direction * 112.0f, farPaw = nutCentre + direction * 178.0f;

            // The far arm reaches across the chest, the near one down from the shoulder.
            canvas.fillPath (line ({ 1696.0f, 496.0f }, farPaw, 36.0f), flat (furGrey, 0.5f, 121), arm);
            // The near arm is lit by a dome near the head and aims slightly up and right of the
            // near paw.
            canvas.fillPath (line ({ 1584.0f, 470.0f }, nearPaw + juce::Point<float> { 8.0f, -6.0f }, 36.0f),
                             dome (furGrey, canvas, { 1550.0f, 460.0f }, 80.0f, 60.0f, 0.05f, 122), arm);

            // A big ring spanner from the nut to the mouse's paws.
            juce::Path ring;
            ring.addEllipse (nutCentre.x - 48.0f, nutCentre.y - 48.0f, 96.0f, 96.0f);
            ring.addEllipse (nutCentre.x - 28.0f, nutCentre.y - 28.0f, 56.0f, 56.0f);
            ring.setUsingNonZeroWinding (false);
            const auto shaftShade = [&canvas, direction] (int c, int r)
            {
                const auto p = canvas.centreOf (c, r) - nutCentre;
                // side is the cross product with the unit direction, so it is signed: positive on
                // one side of the line through the nut and negative on the other. The level is 0.6
                // on the line and changes by 0.425 at the shaft's 17-pixel edges.
                const auto side = p.x * direction.y - p.y * direction.x; // distance from the shaft's centre line
                return PixelCanvas::ramp (steel, 0.6f - side / 40.0f + 0.04f * cellNoise (c, r, 123), c, r);
            };
            // The shaft starts 40 pixels from the nut centre, inside the ring, so the ring drawn
            // next covers the join.
            canvas.fillPath (line (nutCentre + direction * 40.0f, wrenchEnd, 34.0f), shaftShade, wrench);
            canvas.fillPath (ring, dome (steel, canvas, nutCentre, 46.0f, 46.0f, 0.08f, 124), wrench);
            // A disc at wrenchEnd, shaded like the shaft, rounds off the handle's end.
            canvas.fillPath (ellipse (wrenchEnd, 19.0f, 19.0f), shaftShade, wrench);

            // Each paw is a pink dome with two finger lines. Because onlyOnFilled is set, the
            // lines stay on drawn cells and keep their parts.
            for (auto pawCentre : { nearPaw, farPaw })
            {
                canvas.fillPath (ellipse (pawCentre, 24.0f, 22.0f),
                                 dome (pink, canvas, pawCentre, 24.0f, 22.0f, 0.3f, 125), paw);
                drawThinLine (canvas, pawCentre + juce::Point<float> { -6.0f, -12.0f },
                              pawCentre + juce::Point<float> { -6.0f, 10.0f }, pink[1], paw, true);
                drawThinLine (canvas, pawCentre + juce::Point<float> { 6.0f, -12.0f },
                              pawCentre + juce::Point<float> { 6.0f, 10.0f }, pink[1], paw, true);
            }
        }

        // Runs after every part is placed, because these passes depend on which parts lie next to
        // each other. Each outlineBetween call names one part, the parts it is edged against, and
        // the line colour.
        void drawOutlines (PixelCanvas& canvas)
        {
            canvas.outlineBetween (head, { ear, earInner, fur, overalls }, ink);
            canvas.outlineBetween (ear, { earInner }, furGrey[1]);
            canvas.outlineBetween (snout, { head, Part::strap }, furGrey[1]);
            canvas.outlineBetween (goggle, { head, Part::strap, snout, ear }, brass[1]);
            canvas.outlineBetween (arm, { fur, overalls, head, snout, button }, ink);
            canvas.outlineBetween (wrench, { arm, fur, overalls, cap, nut, snout, head }, ink);
            canvas.outlineBetween (paw, { wrench, arm, overalls, fur }, ink);
            canvas.outlineBetween (overalls, { fur, Part::foot }, ink);
            canvas.outlineBetween (button, { overalls }, ink);
            canvas.outlineBetween (band, { tube }, brass[1]);
            canvas.outlineBetween (cap, { tube, pipe, band }, ink);
            canvas.outlineBetween (nut, { cap }, ink);
            canvas.outlineBetween (bezel, { pipe }, ink);
            canvas.outlineBetween (gauge, { bezel }, brass[0]);
            canvas.outlineBetween (pipe, { band }, ink);
            canvas.outlineBetween (valve, { pipe }, ink);
            canvas.outlineBetween (tool, { toolbox }, ink);
            canvas.outlineBetween (oilCan, { spool }, ink);
            canvas.outlineBetween (page, { book }, paper[0]);
            canvas.outlineBetween (
                floorBoards, { toolbox, spool, oilCan, tool, book, pipe, band, Part::foot, overalls, nut }, wood[0]);
            // The list holds every Part in this file except none, tailPart and outline. Whisker
            // cells, which are tagged none, are therefore not among the parts passed, and outline
            // is given as the part for this pass.
            canvas.outlineOutside (
                ink,
                { floorBoards, pipe,     valve,  gauge,       bezel,  tube, band, bolt, cap,      nut,        glass,
                  toolbox,     spool,    oilCan, tool,        book,   page, fur,  ear,  earInner, head,       snout,
                  nose,        overalls, button, Part::strap, goggle, lens, eye,  arm,  paw,      Part::foot, wrench },
                outline, true);
        }
    }

    // The glass window in image pixels, about (380, 308, 932, 226) at 2021 x 778. drawGlass grows
    // it by 6 pixels on each side.
    juce::Rectangle<float> glassArea() { return fromDesign (218.0f, 177.0f, 535.0f, 130.0f); }
    // The gauge centre at design point (101.7, 161.7), which is about (177, 281) at 2021 x 778.
    juce::Point<float> gaugeCentre() { return { 101.7f * imagePerDesignX, 161.7f * imagePerDesignY }; }
    // The dial radius, 31 design units, which is about 54 pixels at a 2021-pixel width.
    float gaugeFaceRadius() { return 31.0f * imagePerDesignX; }
    // The book's area, about (984, 587, 315, 146) at 2021 x 778.
    juce::Rectangle<float> sketchBookArea() { return fromDesign (565.0f, 337.0f, 181.0f, 84.0f); }

    // Every call builds a fresh canvas. eyesClosed reaches only drawMouseHead, so open and closed
    // renders match everywhere except the eyes.
    juce::Image render (bool eyesClosed)
    {
        PixelCanvas canvas (width, height, cell);
        // Back-to-front order: each later call draws over the earlier ones, and repaintPart only
        // finds parts that are already on the canvas.
        drawFloor (canvas);
        drawGaugeAndPipe (canvas);
        drawTube (canvas);
        drawGlass (canvas);
        drawToolbox (canvas);
        drawSpool (canvas);
        drawOilCan (canvas);
        drawFloorTools (canvas);
        drawSketchBook (canvas);
        drawMouseBody (canvas);
        drawMouseHead (canvas, eyesClosed);
        drawArmsAndWrench (canvas);
        // The outlines go last, once every part's cells are settled.
        drawOutlines (canvas);
        return canvas.render (width, height);
    }

    // Uses a separate canvas of the same size, so the tail and its overalls patch come out as
    // their own layer, transparent everywhere else.
    juce::Image renderTail()
    {
        PixelCanvas canvas (width, height, cell);

        // The tail curls from under the overalls across the boards and up at the tip, thinning out.
        const juce::Point<float> c1 { 1830.0f, 744.0f }, c2 { 2004.0f, 730.0f }, tip { 1972.0f, 596.0f };
        // A cubic Bézier from tailRoot (u = 0) through control points c1 and c2 to tip (u = 1).
        const auto at = [&] (float u)
        {
            const auto v = 1.0f - u;
            return tailRoot * (v * v * v) + c1 * (3.0f * v * v * u) + c2 * (3.0f * v * u * u) + tip * (u * u * u);
        };
        // The curve is cut into 40 segments. Each is stroked as a line with rounded caps, so
        // neighbouring segments overlap without gaps.
        constexpr int segments = 40;
        for (int i = 0; i < segments; ++i)
        {
            const auto u0 = (float) i / segments, u1 = (float) (i + 1) / segments;
            // Thickness tapers from 26 pixels at the root to 10.4 at the last segment, where u0 is
            // 39 / 40.
            const auto thickness = 26.0f - 16.0f * u0;
            canvas.fillPath (
                line (at (u0), at (u1), thickness),
                [&canvas, &at, u0] (int c, int r)
                {
                    const auto p = canvas.centreOf (c, r);
                    const auto centre = at (u0);
                    // Each segment is lit relative to its own start point, darkening by 1 per 30
                    // pixels downward and 1 per 90 pixels rightward.
                    const auto level = 0.62f - (p.y - centre.y) / 30.0f - (p.x - centre.x) / 90.0f;
                    return PixelCanvas::ramp (pink, level + 0.04f * cellNoise (c, r, 131), c, r);
                },
                tailPart);
        }
        // Ring marks along the tail.
        for (int i = 3; i < segments; i += 4)
        {
            const auto p = at ((float) i / segments);
            setPixel (canvas, p, pink[1], tailPart);
        }
        // A denim patch near tailRoot makes the tail look as if it comes from under the overalls,
        // and the outline pass then edges the patch against the tail.
        canvas.fillPath (ellipse (tailRoot + juce::Point<float> { -10.0f, -4.0f }, 24.0f, 22.0f),
                         flat (denim, 0.4f, 132), overalls);
        canvas.outlineBetween (overalls, { tailPart }, ink);
        canvas.outlineOutside (ink, { tailPart, overalls }, outline, true);
        return canvas.render (width, height);
    }
}

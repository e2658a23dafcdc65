/*
 * Paints the cassette body on a canvas of 6-pixel cells, using design coordinates of 1160 x 542
 * mapped onto the 1835 x 857 image. render runs the passes in a fixed order: body, wear, label,
 * window, button holes, slot, screws, outlines. Each pass tags its cells with a Part, and the
 * bevel and outline passes pick their cells by those tags, so they must run after the fills they
 * shade. The label printing is drawn on a separate canvas of 4-pixel cells and composited over the
 * rendered body at the end.
 */
#include "artwork/CassetteChassisArtwork.h"

#include "artwork/CassetteArtKit.h"
#include "artwork/PixelFont.h"

#include <cmath>

using namespace CassetteArtKit;

namespace
{
    // Image pixels per art pixel.
    constexpr int cell = 6;
    // Finer cells for the printed lettering, which gets its own canvas in printLabel.
    constexpr int letterCell = 4;

    // The skin lays the image over a 1160 x 542 design.
    constexpr float imagePerDesignX = (float) CassetteChassisArtwork::width / 1160.0f;
    // About 1.582 image pixels per design pixel on both axes; e.g. the left reel centre (191, 256)
    // lands near (302.1, 404.8).
    constexpr float imagePerDesignY = (float) CassetteChassisArtwork::height / 542.0f;

    juce::Point<float> fromDesign (float x, float y) { return { x * imagePerDesignX, y * imagePerDesignY }; }
    juce::Rectangle<float> fromDesign (float x, float y, float w, float h)
    {
        return { x * imagePerDesignX, y * imagePerDesignY, w * imagePerDesignX, h * imagePerDesignY };
    }
    juce::Rectangle<float> fromDesign (juce::Rectangle<float> r)
    {
        return fromDesign (r.getX(), r.getY(), r.getWidth(), r.getHeight());
    }

    // Design rectangles the skin draws into or over.
    const juce::Rectangle<float> plotArea { 247.0f, 190.0f, 659.0f, 145.0f };
    // The window reaches 11 design units past the plot at each side and 9 above and below: (236,
    // 181, 681, 163).
    const juce::Rectangle<float> windowArea = plotArea.expanded (11.0f, 9.0f);
    const juce::Point<float> leftReel { 191.0f, 256.0f }, rightReel { 961.0f, 256.0f };
    constexpr float openingRadius = 108.0f;
    const juce::Rectangle<float> labelArea { 60.0f, 54.0f, 852.0f, 88.0f };
    constexpr float stripeHeight = 18.0f;
    const juce::Rectangle<float> textBand { 474.0f, 86.0f, 432.0f, 36.0f };
    // One area per button; drawButtonHoles cuts a hole under each, holeMargin larger all round.
    const juce::Rectangle<float> buttonAreas[] = { { 178.0f, 405.0f, 70.0f, 68.0f },
                                                   { 912.0f, 405.0f, 70.0f, 68.0f },
                                                   { 923.0f, 78.0f, 60.0f, 58.0f },
                                                   { 997.0f, 78.0f, 60.0f, 58.0f } };
    constexpr float holeMargin = 4.0f;
    constexpr float slotTop = 394.0f, slotBottom = 530.0f;
    // A trapezoid, 508 units wide at the top and 596 at the bottom.
    constexpr float slotTopLeft = 326.0f, slotTopRight = 834.0f, slotBottomLeft = 282.0f, slotBottomRight = 878.0f;
    const juce::Point<float> screws[] = {
        { 30.0f, 30.0f }, { 1130.0f, 30.0f }, { 30.0f, 512.0f }, { 1132.0f, 514.0f }, { 580.0f, 370.0f }
    };
    constexpr float screwRadius = 9.0f;
    constexpr float cornerRadius = 24.0f;
    constexpr float scratchMargin = 24.0f; // scratches stay off the rim

    // Region tags; bevel, outlineBetween, partAt and the paint passes select cells by these
    // values.
    enum Part
    {
        none = PixelCanvas::noPart,
        body,
        label,
        stripe,
        band,
        print,
        window,
        opening,
        hole,
        slot,
        slotHole,
        guideHole,
        screw,
        outline
    };

    //==============================================================================
    juce::Path windowShape (float grow)
    {
        juce::Path p;
        // grow widens the window, its corner radius and both openings by the same design amount;
        // the rim pass uses 7, the window fill 0.
        p.addRoundedRectangle (fromDesign (windowArea.expanded (grow)), (14.0f + grow) * imagePerDesignX);
        for (auto centre : { leftReel, rightReel })
            p.addEllipse (fromDesign (juce::Rectangle<float> (openingRadius + grow, openingRadius + grow) * 2.0f)
                              .withCentre (fromDesign (centre.x, centre.y)));
        // The reel circles overlap the rounded window (the left one spans x 83..299 against the
        // window's left edge at 236), and non-zero winding makes the overlaps fill as one shape
        // instead of leaving holes.
        p.setUsingNonZeroWinding (true);
        return p;
    }

    juce::Path slotShape (float grow)
    {
        juce::Path p;
        // Corners in order top left, top right, bottom right, bottom left; grow pushes every edge
        // outward.
        p.startNewSubPath (fromDesign (slotTopLeft - grow, slotTop - grow));
        p.lineTo (fromDesign (slotTopRight + grow, slotTop - grow));
        p.lineTo (fromDesign (slotBottomRight + grow, slotBottom + grow));
        p.lineTo (fromDesign (slotBottomLeft - grow, slotBottom + grow));
        p.closeSubPath();
        return p;
    }

    void drawBody (PixelCanvas& canvas)
    {
        const auto whole = juce::Rectangle<float> (0.0f, 0.0f, (float) CassetteChassisArtwork::width,
                                                   (float) CassetteChassisArtwork::height);
        const auto centre = whole.getCentre();
        // Inset by one cell from the image edge, leaving a margin around the body for the outside
        // outline drawn last.
        canvas.fillPath (
            roundedRectangle (whole.reduced ((float) cell), cornerRadius * imagePerDesignX),
            [&canvas, centre, whole] (int c, int r)
            {
                // Broad light from the upper left, grime settling towards the edges.
                const auto p = canvas.centreOf (c, r);
                const auto fx = (p.x - centre.x) / (whole.getWidth() * 0.5f);
                const auto fy = (p.y - centre.y) / (whole.getHeight() * 0.5f);
                const auto edge = std::max (std::abs (fx), std::abs (fy));
                // fx and fy run -1..1 from the centre, so light falls towards the lower right, and
                // the sixth power darkens only near the rim. Top-left corner: 0.78 + 0.1 + 0.12 -
                // 0.3 = 0.70; centre 0.78; bottom-right 0.26. The second noise term, indexed by c
                // / 5 and r / 4, adds blotches several cells wide.
                auto level = 0.78f - 0.1f * fx - 0.12f * fy - 0.3f * std::pow (edge, 6.0f) + 0.05f * noise (c, r, 1)
                    + 0.04f * noise (c / 5, r / 4, 2);
                return PixelCanvas::ramp (cream, level, c, r);
            },
            body);
        // Raised bevel two cells deep: light cream on the upper and left edge, dark on the lower
        // and right.
        bevel (canvas, body, cream[5], cream[1], 2);

        // The seam where the two shell halves meet, a little inside the rim.
        const auto seam = fromDesign (14.0f, 14.0f, 1132.0f, 514.0f);
        juce::Path seamLine;
        seamLine.addRoundedRectangle (seam, 16.0f * imagePerDesignX);
        juce::Path seamStroke;
        // The seam is a stroke 5.4 pixels wide in a darker cream, tagged body so later passes
        // treat it as plastic.
        juce::PathStrokeType ((float) cell * 0.9f).createStrokedPath (seamStroke, seamLine);
        canvas.paintOnto (seamStroke, flat (cream, 0.36f, 0.04f, 3), body);
    }

    void drawWear (PixelCanvas& canvas)
    {
        // Scuffs: short light and dark scratches, and specks of dirt, only on the plastic.
        juce::Random random (1979);
        for (int i = 0; i < 70; ++i)
        {
            // Starts fall within x 24..1076 and y 24..518 design units.
            const auto start =
                fromDesign (scratchMargin + random.nextFloat() * (1160.0f - 2.0f * scratchMargin - 60.0f),
                            scratchMargin + random.nextFloat() * (542.0f - 2.0f * scratchMargin));
            const auto angle = random.nextFloat() * juce::MathConstants<float>::twoPi;
            const auto length = 20.0f + random.nextFloat() * 70.0f;
            const auto light = random.nextBool();
            juce::Path line;
            line.startNewSubPath (start);
            // The vertical part is scaled by 0.35, so scratches run mostly sideways; start is
            // already in image pixels, so the length of 20..90 is in image pixels too.
            line.lineTo (start + juce::Point<float> (std::cos (angle), std::sin (angle) * 0.35f) * length);
            juce::Path stroke;
            juce::PathStrokeType ((float) cell * 0.8f).createStrokedPath (stroke, line);
            canvas.paintOnto (stroke, flat (cream, light ? 0.9f : 0.46f, 0.03f, 4), body);
        }
        // Specks are tested only on body cells, so the corners outside the shell are left alone.
        for (int r = 0; r < canvas.rows(); ++r)
            for (int c = 0; c < canvas.columns(); ++c)
                if (canvas.partAt (c, r) == body && noise (c, r, 9) > 0.93f)
                    canvas.setCell (c, r, noise (c, r, 10) > 0.0f ? cream[1] : cream[2], body);

        // Two old stains.
        for (auto stain : { juce::Point<float> (1060.0f, 420.0f), juce::Point<float> (96.0f, 170.0f) })
            canvas.paintOnto (
                ellipse (fromDesign (stain.x, stain.y), 40.0f * imagePerDesignX, 24.0f * imagePerDesignY),
                [&canvas] (int c, int r)
                {
                    const auto old = canvas.colourAt (c, r);
                    // Cells whose noise is -0.2 or below keep their colour, so each stain has a
                    // broken edge; the rest move 28% towards the second-darkest cream.
                    return noise (c, r, 11) > -0.2f ? old.interpolatedWith (cream[1], 0.28f) : old;
                },
                body);
    }

    //==============================================================================
    void drawLabel (PixelCanvas& canvas)
    {
        const auto area = fromDesign (labelArea);
        canvas.fillPath (
            roundedRectangle (area, 6.0f * imagePerDesignX),
            [&canvas, area] (int c, int r)
            {
                // Paper yellowed towards its edges.
                const auto p = canvas.centreOf (c, r);
                const auto fx = std::abs (p.x - area.getCentreX()) / (area.getWidth() * 0.5f);
                const auto fy = std::abs (p.y - area.getCentreY()) / (area.getHeight() * 0.5f);
                // Level 0.8 in the middle, dropping to 0.58 at the label edge, where the larger of
                // fx and fy reaches 1.
                const auto level = 0.8f - 0.22f * std::pow (std::max (fx, fy), 4.0f) + 0.05f * noise (c, r, 12);
                return PixelCanvas::ramp (paper, level, c, r);
            },
            label);

        // The red stripe along the top, with a thin second line under it.
        const auto stripeArea = area.withHeight (stripeHeight * imagePerDesignY);
        canvas.fillPath (
            [&]
            {
                juce::Path p;
                // Only the two top corners are rounded, matching the label's top while the
                // stripe's lower edge meets the paper square.
                p.addRoundedRectangle (stripeArea.getX(), stripeArea.getY(), stripeArea.getWidth(),
                                       stripeArea.getHeight(), 6.0f * imagePerDesignX, 6.0f * imagePerDesignX, true,
                                       true, false, false);
                return p;
            }(),
            [&canvas, stripeArea] (int c, int r)
            {
                const auto f = (canvas.centreOf (c, r).y - stripeArea.getY()) / stripeArea.getHeight();
                // f runs from 0 at the stripe top to 1 at its bottom, taking the red from 0.78
                // down to 0.43.
                return PixelCanvas::ramp (labelRed, 0.78f - 0.35f * f + 0.05f * noise (c, r, 13), c, r);
            },
            stripe);
        canvas.fillPath (roundedRectangle (fromDesign (labelArea.getX() + 8.0f, labelArea.getY() + stripeHeight + 5.0f,
                                                       labelArea.getWidth() - 16.0f, 3.0f),
                                           0.0f),
                         labelRed[2], stripe);

        // The dark band the skin writes on.
        canvas.fillPath (roundedRectangle (fromDesign (textBand), 7.0f * imagePerDesignX),
                         flat (tapeDark, 0.5f, 0.06f, 14), band);
        // Colours swapped against a raised bevel, so the band reads as sunken into the label.
        bevel (canvas, band, tapeDark[0], paper[4], 1);

        // Ruled writing lines on the left half.
        for (float y : { 104.0f, 124.0f })
            canvas.fillPath (roundedRectangle (fromDesign (240.0f, y, 218.0f, 4.0f), 0.0f), paper[0], print);
        // Raised one-cell bevel around the label.
        bevel (canvas, label, paper[4], paper[0], 1);
    }

    /** The printing on the label: a boxed side letter and the tape length. */
    juce::Image printLabel()
    {
        // Same size as the chassis image, so render can draw it at (0, 0).
        PixelCanvas letters (CassetteChassisArtwork::width, CassetteChassisArtwork::height, letterCell);
        const auto toCell = [] (juce::Point<float> design)
        {
            const auto p = fromDesign (design.x, design.y);
            // Rounds to the nearest 4-pixel cell; e.g. design (80, 82) maps to image (126.6,
            // 129.7) and cell (32, 32).
            return juce::Point<int> ((int) std::round (p.x / (float) letterCell),
                                     (int) std::round (p.y / (float) letterCell));
        };

        // "A" in a red box, twice the size of the other lettering.
        const auto boxCell = toCell ({ 80.0f, 82.0f });
        // 22 cells is 88 image pixels, with a frame two cells thick.
        const int boxSize = 22;
        for (int r = 0; r < boxSize; ++r)
            for (int c = 0; c < boxSize; ++c)
                if (r < 2 || c < 2 || r >= boxSize - 2 || c >= boxSize - 2)
                    letters.setCell (boxCell.x + c, boxCell.y + r, labelRed[2], 1);
        for (int y = 0; y < PixelFont::glyphHeight; ++y)
            for (int x = 0; x < PixelFont::glyphWidth; ++x)
                if (PixelFont::glyphCell ('A', x, y))
                    letters.fillCells ({ boxCell.x + 6 + x * 2, boxCell.y + 4 + y * 2, 2, 2 }, printInk, 1);

        const auto length = toCell ({ 150.0f, 101.0f });
        // Design (150, 101) lands on cell (59, 40).
        PixelFont::draw (letters, "C-60", length.x, length.y, printInk, 1);
        return letters.render (CassetteChassisArtwork::width, CassetteChassisArtwork::height);
    }

    //==============================================================================
    void drawWindow (PixelCanvas& canvas)
    {
        // A raised rim of plastic around the window, then the sunken dark window itself.
        canvas.paintOnto (
            windowShape (7.0f),
            [&canvas] (int c, int r)
            {
                const auto p = canvas.centreOf (c, r);
                // The rim above the reel centre line (design y 256) is lit and the part below is
                // shadowed, giving a raised lip.
                return PixelCanvas::ramp (cream, p.y < fromDesign (0.0f, 256.0f).y ? 0.9f : 0.34f, c, r);
            },
            body);
        canvas.fillPath (
            windowShape (0.0f),
            [&canvas] (int c, int r)
            {
                const auto p = canvas.centreOf (c, r);
                // f is 0 at the window's top edge (design y 181) and 1 at its bottom, taking the
                // level from 0.42 down to 0.22.
                const auto f = (p.y - fromDesign (0.0f, windowArea.getY()).y)
                    / fromDesign (0.0f, 0.0f, 0.0f, windowArea.getHeight()).getHeight();
                return PixelCanvas::ramp (tapeDark, 0.42f - 0.2f * f + 0.06f * noise (c, r, 15), c, r);
            },
            window);
        // The reel openings are deeper still: darker with a shadowed upper rim.
        for (auto centre : { leftReel, rightReel })
            canvas.fillPath (
                ellipse (fromDesign (centre.x, centre.y), openingRadius * imagePerDesignX,
                         openingRadius * imagePerDesignY),
                [&canvas, centre] (int c, int r)
                {
                    const auto p = canvas.centreOf (c, r) - fromDesign (centre.x, centre.y);
                    const auto d = p.getDistanceFromOrigin() / (openingRadius * imagePerDesignX);
                    // d is the distance from the reel centre in opening radii: level 0.16 at the
                    // centre, rising to 0.36 at the edge.
                    return PixelCanvas::ramp (tapeDark, 0.16f + 0.2f * d * d + 0.05f * noise (c, r, 16), c, r);
                },
                opening);
        // Both bevels put the darkest shade on the upper and left edge, so the window and openings
        // look sunken.
        bevel (canvas, window, tapeDark[0], tapeDark[4], 2);
        bevel (canvas, opening, tapeDark[0], tapeDark[3], 2);
    }

    void drawButtonHoles (PixelCanvas& canvas)
    {
        for (auto area : buttonAreas)
        {
            // Each hole is 4 design units larger than its button on every side.
            const auto holeArea = fromDesign (area.expanded (holeMargin));
            canvas.fillPath (roundedRectangle (holeArea, 4.0f * imagePerDesignX), flat (tapeDark, 0.35f, 0.05f, 17),
                             hole);
        }
        // One sunken bevel covers all four holes, as they share the hole tag.
        bevel (canvas, hole, tapeDark[0], cream[2], 2);
    }

    void drawSlot (PixelCanvas& canvas)
    {
        canvas.fillPath (
            slotShape (0.0f),
            [&canvas] (int c, int r)
            {
                const auto p = canvas.centreOf (c, r);
                // f is 0 at the slot top and 1 at its bottom, so the recess brightens from 0.28 to
                // 0.44 going down, shadowed under its upper edge.
                const auto f = (p.y - fromDesign (0.0f, slotTop).y)
                    / fromDesign (0.0f, 0.0f, 0.0f, slotBottom - slotTop).getHeight();
                return PixelCanvas::ramp (cream, 0.28f + 0.16f * f + 0.04f * noise (c, r, 18), c, r);
            },
            slot);
        // Darkest cream on the upper left and light on the lower right: a sunken bevel.
        bevel (canvas, slot, cream[0], cream[4], 2);

        // Capstan holes either side of the strip, and the two small guide holes below it.
        for (auto centre : { juce::Point<float> (386.0f, 478.0f), juce::Point<float> (774.0f, 478.0f) })
        {
            canvas.fillPath (
                ellipse (fromDesign (centre.x, centre.y), 15.0f * imagePerDesignX, 15.0f * imagePerDesignY),
                flat (tapeDark, 0.3f, 0.05f, 19), slotHole);
            // A deeper core of radius 6, offset 2 units down and right, shares the slotHole tag,
            // so the bevel below treats each hole as one shape.
            canvas.fillPath (
                ellipse (fromDesign (centre.x + 2.0f, centre.y + 2.0f), 6.0f * imagePerDesignX, 6.0f * imagePerDesignY),
                tapeDark[4], slotHole);
        }
        bevel (canvas, slotHole, tapeDark[0], cream[2], 1);
        for (float x : { 514.0f, 620.0f })
            canvas.fillPath (roundedRectangle (fromDesign (x, 480.0f, 26.0f, 20.0f), 3.0f), tapeDark[1], guideHole);
    }

    void drawScrews (PixelCanvas& canvas)
    {
        int index = 0;
        for (auto centre : screws)
            drawScrew (canvas, fromDesign (centre.x, centre.y), screwRadius * imagePerDesignX,
                       0.4f + 0.7f * (float) index++, screw);
    }

    void drawOutlines (PixelCanvas& canvas)
    {
        // Dark ink where label and stripe cells meet body cells.
        canvas.outlineBetween (label, { body }, outlineInk);
        canvas.outlineBetween (stripe, { body }, outlineInk);
        // The slot edge gets the darkest cream instead of ink, a softer line.
        canvas.outlineBetween (slot, { body }, cream[0]);
        canvas.outlineBetween (body, { window }, outlineInk);
        // Last, an ink outline around the whole body, in the margin left by drawBody.
        canvas.outlineOutside (outlineInk, { body }, outline, true);
    }
}

juce::Image CassetteChassisArtwork::render()
{
    PixelCanvas canvas (width, height, cell);
    drawBody (canvas);
    drawWear (canvas);
    drawLabel (canvas);
    drawWindow (canvas);
    drawButtonHoles (canvas);
    drawSlot (canvas);
    drawScrews (canvas);
    drawOutlines (canvas);

    auto image = canvas.render (width, height);
    juce::Graphics g (image);
    // The lettering canvas matches the image size, so it is composited at the origin on top of
    // everything painted before.
    g.drawImageAt (printLabel(), 0, 0);
    return image;
}

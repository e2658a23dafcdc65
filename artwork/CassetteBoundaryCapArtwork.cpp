/*
 * Builds the boundary cap on a 10 x 135 grid at one pixel per cell and stretches it onto the 95 x
 * 214 image. Cells are set directly in three passes: a brass gradient across the bar with dark
 * outline columns and end rows, then three grooves, then two square slotted screws, each pass
 * overwriting cells of the one before.
 */
#include "artwork/CassetteBoundaryCapArtwork.h"

#include "artwork/CassetteArtKit.h"

using namespace CassetteArtKit;

namespace
{
    // Drawn as 10 x 135 art pixels, one per design pixel of the cap as the skin draws it.
    constexpr int columns = 10;
    constexpr int rows = 135;

    // Across the bar: outline, highlight, a rounded brass body, shadow, outline.
    const float shades[columns] = { -1.0f, 0.98f, 0.84f, 0.74f, 0.66f, 0.58f, 0.5f, 0.4f, 0.24f, -1.0f };
    const int screwRows[] = { 14, 116 };
    const int grooveRows[] = { 44, 67, 90 };
    constexpr int screwSize = 4;

    enum Part
    {
        none = PixelCanvas::noPart,
        barPart,
        screw
    };
}

juce::Image CassetteBoundaryCapArtwork::render()
{
    PixelCanvas canvas (columns, rows, 1);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
        {
            const auto edgeRow = r == 0 || r == rows - 1;
            // Columns 0 and 9 hold -1 and take the outline ink, as do rows 0 and 134; the noise is
            // indexed by r / 3, so it changes only every third row and leaves short vertical
            // streaks.
            const auto colour = shades[c] < 0.0f || edgeRow
                ? outlineInk
                : PixelCanvas::ramp (brass, shades[c] + 0.05f * noise (c, r / 3, 61), c, r);
            canvas.setCell (c, r, colour, barPart);
        }
    for (int r : grooveRows)
        for (int c = 1; c < columns - 1; ++c)
        {
            // Darkest brass above and lightest below reads as a cut lit from above; columns 0 and
            // 9 keep their outline.
            canvas.setCell (c, r, brass[0], barPart);
            canvas.setCell (c, r + 1, brass[5], barPart);
        }
    for (int r : screwRows)
    {
        // (10 - 4) / 2 = 3, so each screw covers columns 3 to 6 and rows 14..17 or 116..119.
        const int first = (columns - screwSize) / 2;
        for (int y = 0; y < screwSize; ++y)
            for (int x = 0; x < screwSize; ++x)
            {
                const auto cornerCell = (x == 0 || x == screwSize - 1) && (y == 0 || y == screwSize - 1);
                // Cells with x + y == 3 form the diagonal slot; the others darken by 0.18 per step
                // from the top left, e.g. (1, 0) at 0.72.
                const auto slot = x + y == screwSize - 1;
                const auto level = 0.9f - 0.18f * (float) (x + y);
                canvas.setCell (first + x, r + y,
                                cornerCell ? brass[1] : (slot ? steel[0] : PixelCanvas::ramp (steel, level, x, y)),
                                screw);
            }
    }
    return canvas.renderStretched (width, height);
}

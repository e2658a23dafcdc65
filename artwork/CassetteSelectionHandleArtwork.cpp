/*
 * Renders the selection handle. It fills a dome-lit brass plate inset one cell from the canvas
 * edge and bevels it. It then punches a 3 x 3 grid of holes with bright lips, and draws the
 * outline last so it wraps both plate and holes.
 */
#include "artwork/CassetteSelectionHandleArtwork.h"

#include "artwork/CassetteArtKit.h"

using namespace CassetteArtKit;

namespace
{
    // 18 x 18 art pixels: one per design pixel of the drawn handle.
    constexpr int cell = 12;
    constexpr int holes = 3;
    constexpr int holeSize = 2;
    constexpr int firstHole = 4;
    constexpr int holeSpacing = 4;

    enum Part
    {
        none = PixelCanvas::noPart,
        plate,
        hole,
        outline
    };
}

juce::Image CassetteSelectionHandleArtwork::render()
{
    PixelCanvas canvas (width, height, cell);
    const auto face =
        juce::Rectangle<float> (0.0f, 0.0f, (float) (canvas.columns() * cell), (float) (canvas.rows() * cell))
            .reduced ((float) cell);
    canvas.fillPath (
        roundedRectangle (face, (float) cell * 1.5f),
        [&canvas, face] (int c, int r)
        {
            const auto level = domeLight (canvas.centreOf (c, r), face.getCentre(), face.getWidth(), face.getHeight());
            return PixelCanvas::ramp (brass, 0.1f + 0.85f * level + 0.04f * noise (c, r, 51), c, r);
        },
        plate);
    bevel (canvas, plate, brass[5], brass[1], 1);

    // A 3 x 3 grid of punched holes, each with a bright lip below and to the right.
    for (int i = 0; i < holes; ++i)
        for (int j = 0; j < holes; ++j)
        {
            // Holes start at cells 4, 8 and 12 in each direction, and each is 2 x 2 cells.
            const auto c = firstHole + i * holeSpacing, r = firstHole + j * holeSpacing;
            canvas.fillCells ({ c, r, holeSize, holeSize }, outlineInk, hole);
            canvas.setCell (c + 1, r + 1, brass[0], hole);
            // For the hole at (4, 4), the dark cells cover columns and rows 4 to 5, with cell (5,
            // 5) in brass[0]. The lip row 6 spans columns 4 to 6, and the lip column 6 covers rows
            // 4 to 5. The lips are tagged plate, so the outline counts them as plate.
            canvas.fillCells ({ c, r + holeSize, holeSize + 1, 1 }, brass[5], plate);
            canvas.fillCells ({ c + holeSize, r, 1, holeSize }, brass[4], plate);
        }
    canvas.outlineOutside (outlineInk, { plate, hole }, outline, false);
    return canvas.render (width, height);
}

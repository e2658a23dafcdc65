/*
 * Keeps three parallel row-major arrays, one each for colour, part and the filled flag, where the
 * flag decides whether the other two mean anything: readers report transparent and noPart for
 * empty or out-of-range cells. All path drawing goes through forEachCellInside, which tests only
 * each cell's centre. The two outline passes collect their target cells first and change them
 * afterwards, so cells marked during a pass do not affect the rest of that pass. The static
 * helpers (dither threshold, noise, dome lighting, shade ramp) are building blocks for shaders
 * that colour cells one at a time.
 */
#include "artwork/PixelCanvas.h"

#include <algorithm>
#include <cmath>

// Counts round up so a partial cell at the right or bottom edge still exists: a width of 1045 with
// a cell size of 4 gives (1045 + 3) / 4 = 262 columns.
PixelCanvas::PixelCanvas (int imageWidth, int imageHeight, int cellSize)
    : cell (cellSize), numColumns ((imageWidth + cellSize - 1) / cellSize),
      numRows ((imageHeight + cellSize - 1) / cellSize), colours ((size_t) (numColumns * numRows)),
      parts ((size_t) (numColumns * numRows), noPart), filled ((size_t) (numColumns * numRows), false)
{
}

juce::Point<float> PixelCanvas::centreOf (int column, int row) const noexcept
{
    return { ((float) column + 0.5f) * (float) cell, ((float) row + 0.5f) * (float) cell };
}

juce::Point<int> PixelCanvas::cellAt (juce::Point<float> imagePoint) const noexcept
{
    // floor rather than truncation keeps points just left of or above the grid out of it: x = -1
    // with a cell size of 4 gives column -1, not 0.
    return { (int) std::floor (imagePoint.x / (float) cell), (int) std::floor (imagePoint.y / (float) cell) };
}

bool PixelCanvas::contains (int column, int row) const noexcept
{
    return column >= 0 && row >= 0 && column < numColumns && row < numRows;
}

juce::Colour PixelCanvas::colourAt (int column, int row) const
{
    // clearCell leaves the old colour in place, so the filled flag must be checked before the
    // colour is trusted.
    return contains (column, row) && filled[(size_t) index (column, row)] ? colours[(size_t) index (column, row)]
                                                                          : juce::Colours::transparentBlack;
}

int PixelCanvas::partAt (int column, int row) const
{
    return contains (column, row) && filled[(size_t) index (column, row)] ? parts[(size_t) index (column, row)]
                                                                          : noPart;
}

bool PixelCanvas::isFilled (int column, int row) const
{
    return contains (column, row) && filled[(size_t) index (column, row)];
}

void PixelCanvas::setCell (int column, int row, juce::Colour colour, int part)
{
    // Out-of-range cells are skipped, so shapes may run past the canvas edges.
    if (! contains (column, row))
        return;
    const auto i = (size_t) index (column, row);
    colours[i] = colour;
    parts[i] = part;
    filled[i] = true;
}

void PixelCanvas::clearCell (int column, int row)
{
    if (! contains (column, row))
        return;
    const auto i = (size_t) index (column, row);
    filled[i] = false;
    parts[i] = noPart;
}

void PixelCanvas::forEachCellInside (const juce::Path& imagePath, const std::function<void (int, int)>& visit) const
{
    // Only the cells under the path's bounding box are tested; the clamps below drop the parts of
    // that box that fall outside the grid.
    const auto area = imagePath.getBounds();
    const auto first = cellAt (area.getTopLeft());
    const auto last = cellAt (area.getBottomRight());
    for (int row = std::max (0, first.y); row <= std::min (numRows - 1, last.y); ++row)
        for (int column = std::max (0, first.x); column <= std::min (numColumns - 1, last.x); ++column)
            if (imagePath.contains (centreOf (column, row)))
                visit (column, row);
}

void PixelCanvas::fillPath (const juce::Path& imagePath, const Shader& shader, int part)
{
    forEachCellInside (imagePath, [&] (int column, int row) { setCell (column, row, shader (column, row), part); });
}

void PixelCanvas::fillPath (const juce::Path& imagePath, juce::Colour colour, int part)
{
    fillPath (
        imagePath, [colour] (int, int) { return colour; }, part);
}

void PixelCanvas::paintOnto (const juce::Path& imagePath, const Shader& shader, int onlyOnPart)
{
    forEachCellInside (imagePath,
                       [&] (int column, int row)
                       {
                           // A negative onlyOnPart means any part; only the colour changes, and
                           // the cell keeps its part and its filled flag.
                           if (isFilled (column, row) && (onlyOnPart < 0 || partAt (column, row) == onlyOnPart))
                               colours[(size_t) index (column, row)] = shader (column, row);
                       });
}

void PixelCanvas::erase (const juce::Path& imagePath)
{
    forEachCellInside (imagePath, [this] (int column, int row) { clearCell (column, row); });
}

void PixelCanvas::fillCells (juce::Rectangle<int> cells, juce::Colour colour, int part)
{
    for (int row = cells.getY(); row < cells.getBottom(); ++row)
        for (int column = cells.getX(); column < cells.getRight(); ++column)
            setCell (column, row, colour, part);
}

void PixelCanvas::outlineOutside (juce::Colour colour, const std::vector<int>& outlinedParts, int outlinePart,
                                  bool diagonals)
{
    // A neighbour outside the grid is never filled, so edge cells are not outlined against it.
    const auto isOutlined = [&] (int column, int row)
    {
        return isFilled (column, row)
            && std::find (outlinedParts.begin(), outlinedParts.end(), partAt (column, row)) != outlinedParts.end();
    };

    // The marks are applied only after the scan; setting them during it would make fresh outline
    // cells count as filled neighbours and could spread the outline further.
    std::vector<juce::Point<int>> marks;
    for (int row = 0; row < numRows; ++row)
        for (int column = 0; column < numColumns; ++column)
        {
            if (isFilled (column, row))
                continue;
            bool touches = false;
            for (int dy = -1; dy <= 1 && ! touches; ++dy)
                for (int dx = -1; dx <= 1 && ! touches; ++dx)
                    if ((dx != 0 || dy != 0) && (diagonals || dx == 0 || dy == 0))
                        touches = isOutlined (column + dx, row + dy);
            if (touches)
                marks.push_back ({ column, row });
        }

    for (auto m : marks)
        setCell (m.x, m.y, colour, outlinePart);
}

void PixelCanvas::outlineBetween (int part, const std::vector<int>& against, juce::Colour colour)
{
    std::vector<juce::Point<int>> marks;
    for (int row = 0; row < numRows; ++row)
        for (int column = 0; column < numColumns; ++column)
        {
            if (partAt (column, row) != part)
                continue;
            const int neighbours[4][2] = { { 1, 0 }, { -1, 0 }, { 0, 1 }, { 0, -1 } };
            for (auto& n : neighbours)
            {
                const auto other = partAt (column + n[0], row + n[1]);
                // partAt reports noPart for an empty cell, so this check keeps empty neighbours
                // from matching a noPart entry in `against`.
                if (isFilled (column + n[0], row + n[1])
                    && std::find (against.begin(), against.end(), other) != against.end())
                {
                    marks.push_back ({ column, row });
                    break;
                }
            }
        }

    // Only the colour changes, so the cells keep their part for later passes.
    for (auto m : marks)
        colours[(size_t) index (m.x, m.y)] = colour;
}

juce::Image PixelCanvas::render (int imageWidth, int imageHeight) const
{
    juce::Image image (juce::Image::ARGB, imageWidth, imageHeight, true);
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < imageHeight; ++y)
        for (int x = 0; x < imageWidth; ++x)
        {
            // Integer division maps cellSize pixels onto each cell, for example pixel x 9 with a
            // cell size of 4 lands in column 2; pixels past the grid read as empty and stay
            // transparent.
            const int column = x / cell, row = y / cell;
            if (isFilled (column, row))
                pixels.setPixelColour (x, y, colours[(size_t) index (column, row)]);
        }
    return image;
}

juce::Image PixelCanvas::renderStretched (int imageWidth, int imageHeight) const
{
    juce::Image image (juce::Image::ARGB, imageWidth, imageHeight, true);
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < imageHeight; ++y)
        for (int x = 0; x < imageWidth; ++x)
        {
            // Multiplying before dividing maps each pixel proportionally and keeps the column
            // below numColumns: 262 columns on 524 pixels give pixel 523 column 523 * 262 / 524 =
            // 261.
            const int column = x * numColumns / imageWidth, row = y * numRows / imageHeight;
            if (isFilled (column, row))
                pixels.setPixelColour (x, y, colours[(size_t) index (column, row)]);
        }
    return image;
}

float PixelCanvas::ditherThreshold (int column, int row) noexcept
{
    // The & 3 takes the position modulo 4, so the 4x4 pattern repeats across the grid.
    static constexpr int bayer[4][4] = { { 0, 8, 2, 10 }, { 12, 4, 14, 6 }, { 3, 11, 1, 9 }, { 15, 7, 13, 5 } };
    // Entries 0..15 give thresholds from 0.5 / 16 = 0.03125 up to 15.5 / 16 = 0.96875.
    return ((float) bayer[row & 3][column & 3] + 0.5f) / 16.0f;
}

float PixelCanvas::cellNoise (int column, int row, int seed, std::uint32_t seedMultiplier) noexcept
{
    // Unsigned arithmetic wraps on overflow, so the hash is well defined for any column, row and
    // seed, negative ones included.
    auto h =
        (std::uint32_t) column * 374761393u + (std::uint32_t) row * 668265263u + (std::uint32_t) seed * seedMultiplier;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // The low 16 bits, 0..65535, map onto -1..1: 0 gives -1 and 65535 gives 1.
    return (float) (h & 0xffff) / 32767.5f - 1.0f;
}

float PixelCanvas::domeLight (juce::Point<float> p, juce::Point<float> centre, float radiusX, float radiusY,
                              Light light) noexcept
{
    const auto nx = juce::jlimit (-1.0f, 1.0f, (p.x - centre.x) / radiusX);
    const auto ny = juce::jlimit (-1.0f, 1.0f, (p.y - centre.y) / radiusY);
    // nz is the height of a unit hemisphere over the normalised offset and is zero outside the
    // ellipse; at the centre nz is 1, so the default light gives 0.12 + 0.95 * 0.62 = 0.709.
    const auto nz = std::sqrt (std::max (0.0f, 1.0f - nx * nx - ny * ny));
    return juce::jlimit (0.0f, 1.0f,
                         light.ambient + 0.95f * std::max (0.0f, nx * light.x + ny * light.y + nz * light.z));
}

juce::Colour PixelCanvas::ramp (const std::vector<juce::Colour>& shades, float level, int column, int row)
{
    if (shades.empty())
        return juce::Colours::transparentBlack;
    // With five shades and level 0.6, scaled is 2.4, so lower is 2 and fraction is 0.4; shade 3 is
    // taken where the threshold is below 0.4 (6 of every 16 cells) and shade 2 elsewhere.
    const auto scaled = juce::jlimit (0.0f, 1.0f, level) * (float) (shades.size() - 1);
    const auto lower = (int) std::floor (scaled);
    const auto fraction = scaled - (float) lower;
    const auto pick = fraction > ditherThreshold (column, row) ? lower + 1 : lower;
    // The clamp keeps pick in range; at level 1 the fraction is 0, so pick is already the last
    // index.
    return shades[(size_t) juce::jlimit (0, (int) shades.size() - 1, pick)];
}

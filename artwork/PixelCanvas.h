#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <functional>
#include <vector>

/**
    A pixel-art drawing surface: a grid of square cells, each cellSize image pixels wide,
    that is finally blown up without smoothing into an image of an exact pixel size.
    Shapes are given as juce::Path in image pixels and rasterised by testing each
    cell's centre, so edges stay crisp and stepped. Every cell also carries a part
    number, which lets outlines be drawn between parts of a figure.
    Used only by the artwork generator (single thread); allocates freely.
*/
class PixelCanvas
{
public:
    /** Chooses the colour of one covered cell. */
    using Shader = std::function<juce::Colour (int column, int row)>;

    static constexpr int noPart = 0;

    PixelCanvas (int imageWidth, int imageHeight, int cellSize);

    int columns() const noexcept { return numColumns; }
    int rows() const noexcept { return numRows; }
    int cellSize() const noexcept { return cell; }

    /** Image-pixel centre of a cell. */
    juce::Point<float> centreOf (int column, int row) const noexcept;
    /** The cell that holds an image pixel position. */
    juce::Point<int> cellAt (juce::Point<float> imagePoint) const noexcept;

    bool contains (int column, int row) const noexcept;
    juce::Colour colourAt (int column, int row) const;
    int partAt (int column, int row) const;
    bool isFilled (int column, int row) const;

    void setCell (int column, int row, juce::Colour colour, int part);
    void clearCell (int column, int row);

    /** Fills every cell whose centre lies inside the path (image pixels). */
    void fillPath (const juce::Path& imagePath, const Shader& shader, int part);
    void fillPath (const juce::Path& imagePath, juce::Colour colour, int part);
    /** Like fillPath, but only over cells that are already filled (details on a figure). */
    void paintOnto (const juce::Path& imagePath, const Shader& shader, int onlyOnPart = -1);
    /** Removes every cell whose centre lies inside the path. */
    void erase (const juce::Path& imagePath);

    /** Fills a rectangle of cells. */
    void fillCells (juce::Rectangle<int> cells, juce::Colour colour, int part);

    /** Gives every empty cell next to a filled cell of one of the parts the colour. */
    void outlineOutside (juce::Colour colour, const std::vector<int>& parts, int outlinePart, bool diagonals);
    /** Recolours cells of part `part` that touch a filled cell of another part listed in `against`. */
    void outlineBetween (int part, const std::vector<int>& against, juce::Colour colour);

    /** Every filled cell blown up to cellSize x cellSize image pixels. */
    juce::Image render (int imageWidth, int imageHeight) const;
    /** The whole grid stretched onto an image of any size, each pixel taking the cell it
        falls in: for pictures that the skin draws with a different scale on each axis. */
    juce::Image renderStretched (int imageWidth, int imageHeight) const;

    /** 4x4 ordered-dither threshold in [0, 1) for a cell. */
    static float ditherThreshold (int column, int row) noexcept;

    /** The usual multiplier of the seed in cellNoise; another one gives another family of patterns. */
    static constexpr std::uint32_t defaultNoiseSeedMultiplier = 2147483647u;
    /** Repeatable hash noise in [-1, 1] for a cell. */
    static float cellNoise (int column, int row, int seed,
                            std::uint32_t seedMultiplier = defaultNoiseSeedMultiplier) noexcept;

    /** A light for domeLight: its direction and the ambient level. */
    struct Light
    {
        float x, y, z, ambient;
    };
    static constexpr Light upperLeftLight { -0.48f, -0.62f, 0.62f, 0.12f };

    /** Light level in [0, 1] of a dome (an ellipse seen as a bulge) at p. */
    static float domeLight (juce::Point<float> p, juce::Point<float> centre, float radiusX, float radiusY,
                            Light light = upperLeftLight) noexcept;
    /** Picks from a dark-to-light ramp by a level in [0, 1], dithering between steps. */
    static juce::Colour ramp (const std::vector<juce::Colour>& shades, float level, int column, int row);

private:
    /** Calls visit (column, row) for every cell whose centre lies inside the path. */
    void forEachCellInside (const juce::Path& imagePath, const std::function<void (int, int)>& visit) const;

    int index (int column, int row) const noexcept { return row * numColumns + column; }

    int cell;
    int numColumns;
    int numRows;
    std::vector<juce::Colour> colours;
    std::vector<int> parts;
    std::vector<bool> filled;
};

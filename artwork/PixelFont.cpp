/*
 * Holds a small bitmap font as rows of '#' and '.', covering only the characters in its table.
 * glyphCell finds a glyph by a linear search and tells whether one of its cells is inked; draw
 * stamps each character of a string onto a PixelCanvas, one advance apart, and returns the cells
 * it set. A character missing from the table draws nothing but still takes up its advance.
 */
#include "artwork/PixelFont.h"

namespace
{
    struct Glyph
    {
        juce::juce_wchar character;
        // One string per glyph row, each glyphWidth characters long.
        const char* rows[PixelFont::glyphHeight];
    };

    const Glyph glyphs[] = {
        { '-', { ".....", ".....", ".....", "#####", ".....", ".....", "....." } },
        { '0', { ".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###." } },
        { '6', { "..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###." } },
        { 'A', { ".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#" } },
        { 'C', { ".###.", "#...#", "#....", "#....", "#....", "#...#", ".###." } },
        { 'D', { "####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####." } },
        { 'E', { "#####", "#....", "#....", "####.", "#....", "#....", "#####" } },
        { 'G', { ".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".###." } },
        { 'K', { "#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#" } },
        { 'N', { "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#" } },
        { 'O', { ".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###." } },
        { 'P', { "####.", "#...#", "#...#", "####.", "#....", "#....", "#...." } },
        { 'R', { "####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#" } },
        { 'S', { ".####", "#....", "#....", ".###.", "....#", "....#", "####." } },
        { 'T', { "#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.." } },
        { 'U', { "#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###." } },
        { 'V', { "#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.." } },
        { 'W', { "#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#." } },
        { 'X', { "#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#" } },
    };
}

bool PixelFont::glyphCell (juce::juce_wchar character, int x, int y)
{
    // Positions outside the glyph box are never inked, and this check also keeps the row strings
    // from being read out of range.
    if (x < 0 || y < 0 || x >= glyphWidth || y >= glyphHeight)
        return false;
    for (const auto& glyph : glyphs)
        if (glyph.character == character)
            return glyph.rows[y][x] == '#';
    return false;
}

// An empty string has width 0; otherwise each character takes advance columns, less one column for
// the last character.
int PixelFont::widthOf (const juce::String& text) { return text.isEmpty() ? 0 : text.length() * advance - 1; }

std::vector<juce::Point<int>> PixelFont::draw (PixelCanvas& canvas, const juce::String& text, int column, int row,
                                               juce::Colour colour, int part)
{
    std::vector<juce::Point<int>> cells;
    for (int i = 0; i < text.length(); ++i)
        for (int y = 0; y < glyphHeight; ++y)
            for (int x = 0; x < glyphWidth; ++x)
                if (glyphCell (text[i], x, y))
                {
                    // Character i starts i * advance columns to the right of the given column.
                    const juce::Point<int> c { column + i * advance + x, row + y };
                    canvas.setCell (c.x, c.y, colour, part);
                    // Every inked cell is recorded, including any that fell outside the canvas and
                    // that setCell therefore skipped.
                    cells.push_back (c);
                }
    return cells;
}

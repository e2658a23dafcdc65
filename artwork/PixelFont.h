#pragma once

#include "artwork/PixelCanvas.h"

/**
    A 5 x 7 capital-letter pixel font for lettering drawn into a PixelCanvas (engraved
    tags, stamped labels). Characters it does not know are drawn as blanks.
    Artwork generator only; single thread.
*/
class PixelFont
{
public:
    static constexpr int glyphWidth = 5;
    static constexpr int glyphHeight = 7;
    static constexpr int advance = glyphWidth + 1;

    /** Width in cells of a line of text. */
    static int widthOf (const juce::String& text);

    /** Draws text with its top-left cell at (column, row); returns the cells it set. */
    static std::vector<juce::Point<int>> draw (PixelCanvas& canvas, const juce::String& text, int column, int row,
                                               juce::Colour colour, int part);

    /** Whether the glyph of a character sets the cell (x, y) of its 5 x 7 box. */
    static bool glyphCell (juce::juce_wchar character, int x, int y);
};

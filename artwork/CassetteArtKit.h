#pragma once

#include "artwork/PixelCanvas.h"

#include <vector>

/**
    Palette and drawing helpers shared by the cassette pictures, so the shell, reel,
    buttons and small parts are drawn in one style: stepped pixel art, lit from the
    upper left, dithered ramps, dark outlines and a little wear.
    Artwork generator only; single thread; allocates freely.
*/
namespace CassetteArtKit
{
    // Ramps, dark to light.
    extern const std::vector<juce::Colour> cream; // the worn plastic body
    extern const std::vector<juce::Colour> paper; // the label
    extern const std::vector<juce::Colour> labelRed;
    extern const std::vector<juce::Colour> tapeDark;  // window, openings and holes
    extern const std::vector<juce::Colour> tapeBrown; // wound tape on the reel
    extern const std::vector<juce::Colour> keyMetal;  // the button plates
    extern const std::vector<juce::Colour> steel;     // screws
    extern const std::vector<juce::Colour> brass;     // selection handle and cap
    extern const std::vector<juce::Colour> copper;    // lamp rings
    extern const std::vector<juce::Colour> wood;      // knob ring
    extern const std::vector<juce::Colour> knobBlack;
    extern const juce::Colour outlineInk;
    extern const juce::Colour printInk;

    /** Repeatable noise in [-1, 1] per cell. */
    float noise (int column, int row, int seed);

    juce::Path ellipse (juce::Point<float> centre, float radiusX, float radiusY);
    juce::Path circle (juce::Point<float> centre, float radius);
    juce::Path roundedRectangle (juce::Rectangle<float> area, float corner);

    /** A shader picking from a ramp by a base level, with per-cell noise. */
    PixelCanvas::Shader flat (const std::vector<juce::Colour>& shades, float level, float noiseAmount, int seed);

    /** Light level of a dome lit from the upper left, in [0, 1]. */
    float domeLight (juce::Point<float> p, juce::Point<float> centre, float radiusX, float radiusY);

    /** Cells of `part` on its upper/left edge take `light`, on its lower/right edge `dark`
        (`depth` cells deep): a raised bevel, or a sunken one with the colours swapped. */
    void bevel (PixelCanvas& canvas, int part, juce::Colour light, juce::Colour dark, int depth);

    /** A round slotted screw head (cell radius about radius / cellSize). */
    void drawScrew (PixelCanvas& canvas, juce::Point<float> centre, float radius, float slotAngle, int part);

    /** A square screwed plate filling the canvas: rounded corners, bevel, a screw in each
        corner and a dark outline; the icon goes in the middle afterwards. */
    void drawScrewedPlate (PixelCanvas& canvas, const std::vector<juce::Colour>& shades, int plate, int screws,
                           int outline);
}

/*
 * Checks that interactiveBands turns a per-pixel predicate over an area into rectangles. Each row
 * becomes its runs of interactive pixels. Consecutive rows with identical runs merge into one
 * taller band, while a row that differs, or an empty row, starts new bands. The bands come out
 * ordered by row, then by x, and the area's own offset carries into every band.
 */
#include "view/WindowInputShape.h"

#include <gtest/gtest.h>

namespace
{
    using Rectangles = std::vector<juce::Rectangle<int>>;
} // namespace

TEST (WindowInputShape, InteractivePointsBecomeBandsInTheOrderTheShapeExtensionWants)
{
    const struct
    {
        const char* what;
        juce::Rectangle<int> area;
        WindowInputShape::InteractiveTest test;
        Rectangles bands;
    } cases[] = {
        { "nothing interactive", { 0, 0, 8, 4 }, [] (juce::Point<int>) { return false; }, {} },
        { "everything", { 0, 0, 8, 4 }, [] (juce::Point<int>) { return true; }, { { 0, 0, 8, 4 } } },
        { "an area away from the origin",
          { 10, 20, 5, 3 },
          [] (juce::Point<int>) { return true; },
          { { 10, 20, 5, 3 } } },
        { "two runs per row, rows alike: one band",
          { 0, 0, 10, 3 },
          [] (juce::Point<int> p) { return p.x < 2 || p.x >= 7; },
          { { 0, 0, 2, 3 }, { 7, 0, 3, 3 } } },
        { "an L: a wide band, then a narrow one",
          { 0, 0, 6, 4 },
          [] (juce::Point<int> p) { return p.y < 1 || p.x < 2; },
          { { 0, 0, 6, 1 }, { 0, 1, 2, 3 } } },
        { "a gap row splits bands that are alike",
          { 0, 0, 4, 3 },
          [] (juce::Point<int> p) { return p.y != 1; },
          { { 0, 0, 4, 1 }, { 0, 2, 4, 1 } } },
        { "a run up to the right edge",
          { 0, 0, 5, 1 },
          [] (juce::Point<int> p) { return p.x >= 3; },
          { { 3, 0, 2, 1 } } },
        { "a diagonal: one square per row",
          { 0, 0, 3, 3 },
          [] (juce::Point<int> p) { return p.x == p.y; },
          { { 0, 0, 1, 1 }, { 1, 1, 1, 1 }, { 2, 2, 1, 1 } } },
    };

    // An empty vector is expected when no pixel passes the predicate.
    for (const auto& c : cases)
        EXPECT_EQ (WindowInputShape::interactiveBands (c.area, c.test), c.bands) << c.what;
}

/*
 * Scales design-space rectangles and sizes by a skin factor. Each component is rounded to the
 * nearest integer on its own, with halves going to the even neighbour: 5 × 1.5 = 7.5 gives 8,
 * while 3 × 1.5 = 4.5 gives 4.
 */
#include "view/SkinScale.h"

#include <cmath>

int SkinScale::roundHalfToEven (float value) noexcept
{
    // The default floating-point rounding mode rounds halves to the even neighbour.
    return (int) std::nearbyint (value);
}

juce::Rectangle<int> SkinScale::scaled (juce::Rectangle<int> designBounds, float scale) noexcept
{
    return { roundHalfToEven ((float) designBounds.getX() * scale),
             roundHalfToEven ((float) designBounds.getY() * scale),
             roundHalfToEven ((float) designBounds.getWidth() * scale),
             roundHalfToEven ((float) designBounds.getHeight() * scale) };
}

juce::Point<int> SkinScale::scaledSize (juce::Point<int> designSize, float scale) noexcept
{
    return { roundHalfToEven ((float) designSize.x * scale), roundHalfToEven ((float) designSize.y * scale) };
}

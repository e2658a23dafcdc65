/*
 * Reads and writes the text forms of a remembered window position ("x,y") and skin scale, and
 * moves a remembered window rectangle onto the current screens when too little of it shows. Both
 * parsers check the characters and length of the text before converting it, then check the range,
 * so any malformed value comes back as nothing. fitOnScreen adds up the window's overlap with each
 * work area. When that share is too small, it keeps the window's size and places it inside the
 * work area nearest its centre.
 */
#include "view/SavedWindowPlace.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace
{
    const char* const positionSeparator = ",";
    constexpr int longestCoordinateText = 6; // "-32767"
    constexpr int longestScaleText = 16;
    // A scale is at least a tenth: this many decimals are enough digits to read back the same float.
    constexpr int roundTripDecimals = std::numeric_limits<float>::max_digits10 + 1;

    std::optional<int> parseCoordinate (const juce::String& text)
    {
        const auto digits = text.startsWithChar ('-') ? text.substring (1) : text;

        // Checking the whole text's length before getIntValue keeps the value within six
        // characters, so it cannot overflow. A lone "-" leaves no digits, and "--5" fails because
        // its digits still hold a minus.
        if (digits.isEmpty() || text.length() > longestCoordinateText || ! digits.containsOnly ("0123456789"))
            return std::nullopt;

        const int value = text.getIntValue();

        // Five digits can still exceed the limit: "99999" is rejected here.
        if (std::abs (value) > SavedWindowPlace::largestCoordinate)
            return std::nullopt;

        return value;
    }

    /** The squared distance from a point to the nearest point of an area (0 inside it). */
    juce::int64 squaredDistance (juce::Point<int> point, juce::Rectangle<int> area)
    {
        // This is zero while x lies within the area's columns, otherwise the gap to the nearer
        // edge: with area x 0..100 and point x 130, dx is 30.
        const juce::int64 dx = juce::jmax (area.getX() - point.x, 0, point.x - area.getRight());
        const juce::int64 dy = juce::jmax (area.getY() - point.y, 0, point.y - area.getBottom());
        return dx * dx + dy * dy;
    }

    int placeAlong (int start, int length, int areaStart, int areaLength)
    {
        // The jmin pulls the start back so the end fits, and the jmax wins when the window is
        // longer than the area. For example, start 1900, length 800 and area 0..1920 give 1120.
        return juce::jmax (areaStart, juce::jmin (start, areaStart + areaLength - length));
    }
} // namespace

std::optional<juce::Point<int>> SavedWindowPlace::parsePosition (const juce::String& text)
{
    // Only the first comma splits the text, so "1,2,3" hands "2,3" to the y parse, which rejects
    // it.
    const int separator = text.indexOf (positionSeparator);

    if (separator < 0)
        return std::nullopt;

    const auto x = parseCoordinate (text.substring (0, separator));
    const auto y = parseCoordinate (text.substring (separator + 1));

    if (! x.has_value() || ! y.has_value())
        return std::nullopt;

    return juce::Point<int> (*x, *y);
}

juce::String SavedWindowPlace::formatPosition (juce::Point<int> position)
{
    return juce::String (position.x) + positionSeparator + juce::String (position.y);
}

std::optional<float> SavedWindowPlace::parseScale (const juce::String& text, SkinResizeLimits limits)
{
    // Only digits and one point: no signs, exponents, spaces, "inf" or "nan".
    if (text.isEmpty() || text.length() > longestScaleText || ! text.containsOnly ("0123456789.")
        || text.indexOfChar ('.') != text.lastIndexOfChar ('.'))
        return std::nullopt;

    // JUCE reads numbers the same in every locale (strtof would not).
    const auto value = (float) text.getDoubleValue();

    if (! std::isfinite (value) || value < limits.minimumScale || value > limits.maximumScale)
        return std::nullopt;

    return value;
}

juce::String SavedWindowPlace::formatScale (float scale) { return juce::String ((double) scale, roundTripDecimals); }

juce::Rectangle<int> SavedWindowPlace::fitOnScreen (juce::Rectangle<int> window,
                                                    const juce::Array<juce::Rectangle<int>>& workAreas)
{
    // An empty window would make its whole area zero, so it is returned as it is.
    if (workAreas.isEmpty() || window.isEmpty())
        return window;

    juce::int64 visible = 0;
    for (const auto& area : workAreas)
    {
        const auto overlap = window.getIntersection (area);
        visible += (juce::int64) overlap.getWidth() * overlap.getHeight();
    }

    const auto whole = (juce::int64) window.getWidth() * window.getHeight();

    // A 1000x800 window with 300000 pixels visible has a share of 0.375, so it moves.
    if ((float) visible >= smallestVisibleShare * (float) whole)
        return window;

    const auto centre = window.getCentre();
    auto nearest = workAreas.getFirst();

    for (const auto& area : workAreas)
        if (squaredDistance (centre, area) < squaredDistance (centre, nearest))
            nearest = area;

    return window.withPosition (placeAlong (window.getX(), window.getWidth(), nearest.getX(), nearest.getWidth()),
                                placeAlong (window.getY(), window.getHeight(), nearest.getY(), nearest.getHeight()));
}

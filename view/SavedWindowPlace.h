#pragma once

#include "skins/SkinTypes.h"

#include <juce_graphics/juce_graphics.h>

#include <optional>

/**
    The window's place as the settings file keeps it, and where a remembered place lands on
    the screens there are now. The position is the window's top-left corner in logical
    pixels ("x,y"); the scale is the skin's (a decimal number). Text that is not exactly
    such a value, or is out of range, reads as nothing, so the window falls back to its
    default place or size.

    Pure functions; any thread; they allocate only for the texts they return.
*/
class SavedWindowPlace
{
public:
    /** X coordinates are 16-bit: no screen reaches past this. */
    static constexpr int largestCoordinate = 32767;
    /** At least this much of the window's area must lie on the screens' work areas for it to
        stay where it was; otherwise it moves onto the nearest one. */
    static constexpr float smallestVisibleShare = 0.5f;

    /** "x,y" with optional minus signs, each within largestCoordinate; nothing otherwise. */
    static std::optional<juce::Point<int>> parsePosition (const juce::String& text);
    static juce::String formatPosition (juce::Point<int> position);

    /** A plain decimal number within the skin's limits; nothing otherwise. */
    static std::optional<float> parseScale (const juce::String& text, SkinResizeLimits limits);
    /** As many digits as bring back the very same float. */
    static juce::String formatScale (float scale);

    /** `window` when at least smallestVisibleShare of it lies on the `workAreas`; otherwise
        moved (not resized) into the work area nearest its centre, its top-left corner inside
        that area when the window is larger than it. Unchanged without work areas. */
    static juce::Rectangle<int> fitOnScreen (juce::Rectangle<int> window,
                                             const juce::Array<juce::Rectangle<int>>& workAreas);

    SavedWindowPlace() = delete;
};

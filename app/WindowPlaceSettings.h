#pragma once

#include "app/SettingsFile.h"
#include "skins/SkinTypes.h"

#include <juce_graphics/juce_graphics.h>

#include <optional>

/**
    The window's place in the settings file: one position for the window (where the user
    keeps it does not depend on the skin) and one scale per skin (skins have different design
    sizes and limits, so the scale that suits one would make another too large or small;
    each comes back at the size the user gave it). A value that cannot be read
    (SavedWindowPlace) counts as none, so the window takes its default place or size.

    Message thread; `remember` does file I/O. `settings` may be null everywhere (nothing is
    read or written).
*/
class WindowPlaceSettings
{
public:
    static constexpr const char* positionKey = "windowPosition";
    /** Followed by the skin's stable key ("skinScale.kal"). */
    static constexpr const char* scaleKeyPrefix = "skinScale.";

    static std::optional<juce::Point<int>> position (const SettingsFile* settings);
    static std::optional<float> scale (const SettingsFile* settings, SkinId skin, SkinResizeLimits limits);

    /** Writes the window's top-left corner (logical pixels) and the skin's scale. */
    static juce::Result remember (SettingsFile* settings, juce::Point<int> position, SkinId skin, float scale);

    WindowPlaceSettings() = delete;
};

/*
 * Maps the window's place onto settings keys: one position key shared by every skin and one scale
 * key per skin, built from the skin's stable key. Values are parsed and formatted through
 * SavedWindowPlace. A null settings reads as nothing and writes as success.
 */
#include "app/WindowPlaceSettings.h"

#include "skins/SkinRegistry.h"
#include "view/SavedWindowPlace.h"

namespace
{
    juce::String scaleKey (SkinId skin) { return WindowPlaceSettings::scaleKeyPrefix + SkinRegistry::stableKey (skin); }
} // namespace

std::optional<juce::Point<int>> WindowPlaceSettings::position (const SettingsFile* settings)
{
    if (settings == nullptr)
        return std::nullopt;

    return SavedWindowPlace::parsePosition (settings->getValue (positionKey, {}));
}

std::optional<float> WindowPlaceSettings::scale (const SettingsFile* settings, SkinId skin, SkinResizeLimits limits)
{
    if (settings == nullptr)
        return std::nullopt;

    return SavedWindowPlace::parseScale (settings->getValue (scaleKey (skin), {}), limits);
}

juce::Result WindowPlaceSettings::remember (SettingsFile* settings, juce::Point<int> position, SkinId skin, float scale)
{
    if (settings == nullptr)
        return juce::Result::ok();

    juce::StringPairArray values;
    values.set (positionKey, SavedWindowPlace::formatPosition (position));
    values.set (scaleKey (skin), SavedWindowPlace::formatScale (scale));
    // Both values go to the file in one call, and its result is what the caller gets.
    return settings->setValuesAndSave (values);
}

#pragma once

#include "skins/SkinDefinition.h"

#include <memory>
#include <optional>
#include <vector>

/** Creates skins by id and maps ids to their stable keys. Stateless; any thread. */
class SkinRegistry
{
public:
    /** A new skin for the id; ids outside 1..6 mean Monstera. Empty while a skin's
        class is not part of the program yet (the host then changes nothing). */
    static std::unique_ptr<SkinDefinition> create (SkinId id);

    /** The skins offered to the user, in menu order. */
    static std::vector<SkinId> availableSkins();

    /** Every skin id, offered or not, in the order of their ids. */
    static std::vector<SkinId> allSkins();

    /** The lower-case key of the id; ids outside 1..6 give "monstera". */
    static juce::String stableKey (SkinId id);

    /** The offered skin whose key equals the trimmed, lower-cased key, else fallback. */
    static SkinId fromStableKey (const juce::String& key, SkinId fallback);

    /** Any skin, offered or not, whose key equals the trimmed, lower-cased key. */
    static std::optional<SkinId> anySkinFromStableKey (const juce::String& key);
};

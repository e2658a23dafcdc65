#pragma once

#include "skins/SkinDefinition.h"
#include "skins/SkinRecord.h"

#include <memory>
#include <optional>
#include <vector>

/**
    Every skin of the skin table (skins/SkinTable.h) and its record: creates skins by id,
    lists them and maps ids to their stable keys. Ids not in the table mean the table's
    first skin (Monstera). Stateless; any thread, except create (message thread: it makes
    a skin object). The records are made on first use from the skins' own static data, so
    nothing here may be called while static objects are being made.
*/
class SkinRegistry
{
public:
    /** A new skin for the id. */
    static std::unique_ptr<SkinDefinition> create (SkinId id);

    /** The record of the id's skin. */
    static const SkinRecord& record (SkinId id);

    /** The skins offered to the user, in menu order (by shortcut digit). */
    static std::vector<SkinId> availableSkins();

    /** Every skin id, offered or not, in the order of their ids. */
    static std::vector<SkinId> allSkins();

    /** The lower-case key of the id. */
    static juce::String stableKey (SkinId id);

    /** The offered skin whose key equals the trimmed, lower-cased key, else fallback. */
    static SkinId fromStableKey (const juce::String& key, SkinId fallback);

    /** Any skin, offered or not, whose key equals the trimmed, lower-cased key. */
    static std::optional<SkinId> anySkinFromStableKey (const juce::String& key);
};

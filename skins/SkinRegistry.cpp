/*
 * Answers every registry question from one constant array built from the skin table, each row
 * pairing a SkinId with the function that returns that skin's record. Lookups scan the array, and
 * an id that no row carries falls back to the first row, so record, create and stableKey always
 * answer for some skin. Key lookups trim and lower-case the key, then compare it with the stable
 * keys of either the offered skins or all skins.
 */
#include "skins/SkinRegistry.h"

#include "skins/SkinTable.h"

#include <algorithm>

// Each skin's record, defined in the skin's own files.
#define ORVELLE_DECLARE_SKIN_RECORD(identifier, skinNamespace)                                                         \
    namespace skinNamespace                                                                                            \
    {                                                                                                                  \
        const SkinRecord& skinRecord();                                                                                \
    }
// Expanding the table here declares one skinRecord() per row, so adding a table row is all the row
// array below needs.
ORVELLE_SKIN_TABLE (ORVELLE_DECLARE_SKIN_RECORD)
#undef ORVELLE_DECLARE_SKIN_RECORD

namespace
{
    struct Row
    {
        SkinId id;
        const SkinRecord& (*record)();
    };

    // Rows follow the table's order, which is also the order of the SkinId values, so allSkins
    // lists ids in the same order.
    constexpr Row rows[] = {
#define ORVELLE_SKIN_ROW(identifier, skinNamespace) { SkinId::identifier, &skinNamespace::skinRecord },
        ORVELLE_SKIN_TABLE (ORVELLE_SKIN_ROW)
#undef ORVELLE_SKIN_ROW
    };

    // A linear scan over the few rows. An id that matches no row returns rows[0], the table's
    // first skin.
    const Row& rowFor (SkinId id)
    {
        for (const auto& row : rows)
            if (row.id == id)
                return row;
        return rows[0];
    }

    std::optional<SkinId> findKey (const juce::String& key, const std::vector<SkinId>& among)
    {
        const auto wanted = key.trim().toLowerCase();
        for (auto id : among)
            if (wanted == SkinRegistry::stableKey (id))
                return id;
        return std::nullopt;
    }
}

std::unique_ptr<SkinDefinition> SkinRegistry::create (SkinId id)
{
    JUCE_ASSERT_MESSAGE_THREAD
    return record (id).create();
}

const SkinRecord& SkinRegistry::record (SkinId id) { return rowFor (id).record(); }

std::vector<SkinId> SkinRegistry::availableSkins()
{
    std::vector<SkinId> offered;
    for (const auto& row : rows)
        if (row.record().menu.isOffered())
            offered.push_back (row.id);

    // stable_sort keeps table order among skins that share a shortcut digit.
    std::stable_sort (offered.begin(), offered.end(),
                      [] (SkinId a, SkinId b)
                      { return record (a).menu.shortcutDigit < record (b).menu.shortcutDigit; });
    return offered;
}

std::vector<SkinId> SkinRegistry::allSkins()
{
    std::vector<SkinId> all;
    for (const auto& row : rows)
        all.push_back (row.id);
    return all;
}

juce::String SkinRegistry::stableKey (SkinId id) { return record (id).stableKey; }

// Only offered skins match. A key naming a skin without a menu command, such as "wuxia", yields
// the fallback; anySkinFromStableKey finds those.
SkinId SkinRegistry::fromStableKey (const juce::String& key, SkinId fallback)
{
    return findKey (key, availableSkins()).value_or (fallback);
}

std::optional<SkinId> SkinRegistry::anySkinFromStableKey (const juce::String& key) { return findKey (key, allSkins()); }

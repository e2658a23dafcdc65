#include "skins/SkinRegistry.h"

#include "skins/KalSkin.h"
#include "skins/LostIdolSkin.h"
#include "skins/MonsteraSkin.h"
#include "skins/PunkDogSkin.h"
#include "skins/RepairMouseSkin.h"
#include "skins/RetroCassetteSkin.h"
#include "skins/WuxiaBladeSkin.h"

namespace
{
    constexpr SkinId firstValidId = SkinId::retroCassette;
    constexpr SkinId lastValidId = SkinId::kal;

    SkinId normalised (SkinId id)
    {
        const auto value = static_cast<int> (id);
        if (value < static_cast<int> (firstValidId) || value > static_cast<int> (lastValidId))
            return SkinId::monstera;
        return id;
    }
}

std::unique_ptr<SkinDefinition> SkinRegistry::create (SkinId id)
{
    switch (normalised (id))
    {
    case SkinId::kal:
        return std::make_unique<KalSkin>();
    case SkinId::punkDog:
        return std::make_unique<PunkDogSkin>();
    case SkinId::monstera:
        return std::make_unique<MonsteraSkin>();
    case SkinId::retroCassette:
        return std::make_unique<RetroCassetteSkin>();
    case SkinId::wuxiaBlade:
        return std::make_unique<WuxiaBladeSkin>();
    case SkinId::lostIdol:
        return std::make_unique<LostIdolSkin>();
    case SkinId::repairMouse:
        return std::make_unique<RepairMouseSkin>();
    }
    return {};
}

std::vector<SkinId> SkinRegistry::availableSkins() { return { SkinId::kal, SkinId::punkDog }; }

std::vector<SkinId> SkinRegistry::allSkins()
{
    return { SkinId::monstera, SkinId::retroCassette, SkinId::wuxiaBlade, SkinId::punkDog,
             SkinId::lostIdol, SkinId::repairMouse,   SkinId::kal };
}

juce::String SkinRegistry::stableKey (SkinId id)
{
    switch (normalised (id))
    {
    case SkinId::monstera:
        return "monstera";
    case SkinId::retroCassette:
        return "cassette";
    case SkinId::wuxiaBlade:
        return "wuxia";
    case SkinId::punkDog:
        return "punkdog";
    case SkinId::lostIdol:
        return "lostidol";
    case SkinId::repairMouse:
        return "repairmouse";
    case SkinId::kal:
        return "kal";
    }
    return "monstera";
}

SkinId SkinRegistry::fromStableKey (const juce::String& key, SkinId fallback)
{
    const auto wanted = key.trim().toLowerCase();
    for (auto id : availableSkins())
        if (wanted == stableKey (id))
            return id;
    return fallback;
}

std::optional<SkinId> SkinRegistry::anySkinFromStableKey (const juce::String& key)
{
    const auto wanted = key.trim().toLowerCase();
    for (auto id : allSkins())
        if (wanted == stableKey (id))
            return id;
    return std::nullopt;
}

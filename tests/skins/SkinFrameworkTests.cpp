// The skin registry's keys and the font every skin draws with.

#include "skins/EmptySkinDecoration.h"
#include "skins/SkinRegistry.h"
#include "skins/kit/SkinFonts.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>

// Keys are matched after trimming and regardless of case, but only against offered skins.
// "monstera" and "cassette" are real keys of skins that are not offered, so they return the
// fallback. An empty key returns the fallback too.
TEST (SkinRegistry, StableKeysRoundTripOnlyForOfferedSkins)
{
    struct Case
    {
        const char* key;
        SkinId fallback;
        SkinId expected;
    };
    const Case cases[] = {
        { "  KAL \t", SkinId::punkDog, SkinId::kal }, { "PunkDog", SkinId::kal, SkinId::punkDog },
        { "monstera", SkinId::kal, SkinId::kal },     { "cassette", SkinId::punkDog, SkinId::punkDog },
        { "", SkinId::punkDog, SkinId::punkDog },
    };
    for (const auto& c : cases)
        EXPECT_EQ (SkinRegistry::fromStableKey (c.key, c.fallback), c.expected) << c.key;

    // Only these two are offered, in this order. The key checks below cover rows outside that
    // list, so stableKey works for every row, offered or not.
    EXPECT_EQ (SkinRegistry::availableSkins(), (std::vector<SkinId> { SkinId::kal, SkinId::punkDog }));
    EXPECT_EQ (SkinRegistry::stableKey (static_cast<SkinId> (9)), "monstera");
    EXPECT_EQ (SkinRegistry::stableKey (SkinId::repairMouse), "repairmouse");
    EXPECT_EQ (SkinRegistry::stableKey (SkinId::retroCassette), "cassette");

    const auto kal = SkinRegistry::create (SkinId::kal);
    ASSERT_NE (kal, nullptr);
    EXPECT_EQ (kal->displayName(), "KAL");
}

// Every row of the skin table against its record: what adding a skin can get wrong.
TEST (SkinRegistry, EveryRecordAgreesWithItsRowAndNoTwoSkinsShareAKeyOrAShortcut)
{
    std::set<juce::String> keys;
    std::set<int> commandIds;
    std::set<char> digits;
    int expectedId = 0;

    for (const auto id : SkinRegistry::allSkins())
    {
        const auto& record = SkinRegistry::record (id);
        const juce::String key (record.stableKey);
        SCOPED_TRACE (key.toStdString());

        // allSkins() must list ids 0, 1, 2, … with no gaps, because record() and the fallback rely
        // on the row number.
        EXPECT_EQ (static_cast<int> (id), expectedId++) << "rows are numbered in order";
        EXPECT_EQ (record.id, id);
        EXPECT_EQ (SkinRegistry::stableKey (id), key);
        // anySkinFromStableKey resolves every row, offered or not. This is unlike fromStableKey,
        // which falls back for skins that are not offered.
        EXPECT_EQ (SkinRegistry::anySkinFromStableKey (key), std::optional<SkinId> (id));
        // A key must already be lowercase and trimmed, so an exact match and the case-insensitive,
        // trimmed lookup agree.
        EXPECT_TRUE (key.isNotEmpty() && key == key.toLowerCase() && key.trim() == key);
        EXPECT_TRUE (keys.insert (key).second) << "keys are unique";
        // Every skin shares one design width, and only its height may differ.
        EXPECT_EQ (record.designSize.x, DesignPixels::width);
        EXPECT_GT (record.designSize.y, 0);

        ASSERT_NE (record.create, nullptr);
        const auto skin = SkinRegistry::create (id);
        ASSERT_NE (skin, nullptr);
        EXPECT_EQ (skin->id(), id);
        EXPECT_EQ (skin->displayName(), juce::String::fromUTF8 (record.displayName));
        EXPECT_EQ (skin->designSize(), record.designSize);

        // Rows that are not offered carry no menu entry, so only offered rows take part in the
        // uniqueness checks for command ids and shortcut digits.
        if (record.menu.isOffered())
        {
            EXPECT_TRUE (commandIds.insert (record.menu.commandId).second) << "command ids are unique";
            EXPECT_TRUE (juce::CharacterFunctions::isDigit (record.menu.shortcutDigit));
            EXPECT_TRUE (digits.insert (record.menu.shortcutDigit).second) << "shortcuts are unique";
            EXPECT_TRUE (juce::String::fromUTF8 (record.menu.nameUtf8).isNotEmpty());
        }
    }
    EXPECT_EQ (SkinRegistry::record (static_cast<SkinId> (expectedId)).id, SkinId::monstera)
        << "an id past the last row falls back to the first";
}

TEST (SkinFonts, MenloStandsInWithAMonospacedFamily)
{
    const auto family = SkinFonts::menloFamily();
    // The expected face depends on the machine: Menlo where it is installed, otherwise DejaVu Sans
    // Mono.
    const bool hasMenlo = juce::Font::findAllTypefaceNames().contains ("Menlo");

    for (const bool bold : { false, true })
    {
        const auto font = SkinFonts::menlo (22.0f, bold);
        EXPECT_FLOAT_EQ (font.getHeight(), 22.0f);
        EXPECT_EQ (font.isBold(), bold);
        auto typeface = font.getTypefacePtr();
        ASSERT_NE (typeface, nullptr);
        EXPECT_EQ (typeface->getName(), hasMenlo ? "Menlo" : "DejaVu Sans Mono");
        if (bold)
        {
            EXPECT_TRUE (typeface->getStyle().containsIgnoreCase ("bold")) << typeface->getStyle();
        }

        // Monospaced: every glyph advances the same distance.
        juce::GlyphArrangement narrow, wide;
        // Four narrow glyphs and four wide ones must span the same width within half a pixel. This
        // holds only for a monospaced face.
        narrow.addLineOfText (font, "iiii", 0, 0);
        wide.addLineOfText (font, "MMMM", 0, 0);
        EXPECT_NEAR (narrow.getBoundingBox (0, -1, false).getWidth(), wide.getBoundingBox (0, -1, false).getWidth(),
                     0.5f);
    }
    EXPECT_FALSE (family.isEmpty());
}

TEST (SkinDecoration, EmptyDecorationTakesNoClicksAndPaintsNothing)
{
    EmptySkinDecoration decoration;
    decoration.setBounds (0, 0, 20, 20);
    decoration.setActivityState (SkinActivityState::selecting);
    bool clicks = true, childClicks = true;
    decoration.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);

    // The trailing true clears the image to transparent, so any painting would raise the alpha at
    // the centre.
    juce::Image image (juce::Image::ARGB, 20, 20, true);
    {
        juce::Graphics g (image);
        decoration.paintEntireComponent (g, false);
    }
    EXPECT_EQ (image.getPixelAt (10, 10).getAlpha(), 0);
}

/*
 * Tests that WindowPlaceSettings reads and writes the window's remembered place and each skin's
 * scale in a SettingsFile, and that SondrelApplication::MainWindow opens with them. Settings files
 * are written by hand as a PROPERTIES root with VALUE name/val children, so each case controls
 * exactly what is read. The first test feeds rejected values and a damaged file, and expects the
 * default bounds and no write. The second saves places and scales, reopens the file, and checks
 * the last place, each skin's own scale, and a place pulled back onto the screen.
 */
#include "app/WindowPlaceSettings.h"
#include "app/SondrelApplication.h"
#include "skins/SkinRegistry.h"
#include "support/TestFolder.h"
#include "view/MainComponent.h"

#include <gtest/gtest.h>

namespace
{
    // Under these limits scale() accepts 0.75 and 0.4 but rejects 7.5.
    const SkinResizeLimits kalLimits { 1.0f / 3.0f, 1.0f, 0.5f };

    /** A settings file holding these entries (name, value) after a default skin. */
    juce::File writeSettings (const TestFolder& folder,
                              std::initializer_list<std::pair<const char*, const char*>> entries)
    {
        // A defaultSkin entry comes first, so the second test can check that remember keeps keys
        // it does not own.
        juce::XmlElement root ("PROPERTIES");
        auto* skin = root.createNewChildElement ("VALUE");
        skin->setAttribute ("name", "defaultSkin");
        skin->setAttribute ("val", "kal");

        for (const auto& [name, value] : entries)
        {
            auto* entry = root.createNewChildElement ("VALUE");
            entry->setAttribute ("name", name);
            // The value is taken as UTF-8, so the non-ASCII case reaches the file as multi-byte
            // text rather than one character per byte.
            entry->setAttribute ("val", juce::String::fromUTF8 (value));
        }

        const auto file = folder.child ("Sondrel.settings");
        file.replaceWithText (root.toString());
        return file;
    }

    // A null settings pointer opens the window with its default place and size, which is the
    // reference for every rejected case.
    std::unique_ptr<SondrelApplication::MainWindow> openWindow (const SettingsFile* settings)
    {
        return std::make_unique<SondrelApplication::MainWindow> ("Orvelle", SkinId::kal, nullptr, settings);
    }

    // The primary display's user area is the region a remembered place must land inside.
    juce::Rectangle<int> screenArea()
    {
        return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    }
} // namespace

TEST (WindowPlaceSettings, GarbageInTheSettingsGivesTheDefaultPlaceAndSize)
{
    const auto defaultBounds = openWindow (nullptr)->getBounds();

    const struct
    {
        const char* name;
        const char* position;
        const char* scale;
    } cases[] = {
        { "words", "left,top", "big" },
        { "a negative scale", "10,10x", "-0.5" },
        { "huge values", "99999999999,99999999999", "1e308" },
        { "a zero scale", "", "0" },
        { "past the skin's limits", "40000,-40000", "7.5" },
        { "not a number", "nan,nan", "nan" },
        { "non-ASCII text", "\xe4\xb8\x80,\xe4\xba\x8c", "\xe4\xb8\x89" },
    };

    for (const auto& c : cases)
    {
        TestFolder folder;
        // A fresh folder per case keeps one case's file from being read by the next.
        SettingsFile settings (
            writeSettings (folder, { { WindowPlaceSettings::positionKey, c.position }, { "skinScale.kal", c.scale } }));
        ASSERT_EQ (settings.getState(), SettingsFile::State::loaded) << c.name;

        EXPECT_FALSE (WindowPlaceSettings::position (&settings).has_value()) << c.name;
        EXPECT_FALSE (WindowPlaceSettings::scale (&settings, SkinId::kal, kalLimits).has_value()) << c.name;
        // Each case has a bad position and a bad scale at once, so neither may move or resize the
        // window.
        EXPECT_EQ (openWindow (&settings)->getBounds(), defaultBounds) << c.name;
    }

    // A file that is no settings file at all.
    TestFolder folder;
    const auto file = folder.child ("Sondrel.settings");
    file.replaceWithText ("<PROPERTIES><VALUE name=\"windowPosition\" val=\"1");
    // The XML is cut off mid-attribute, so the file loads in the damaged state rather than as an
    // empty settings file.
    SettingsFile damaged (file);
    ASSERT_EQ (damaged.getState(), SettingsFile::State::damaged);
    EXPECT_EQ (openWindow (&damaged)->getBounds(), defaultBounds);

    // Nor is the place written over it: the user may want that file back.
    const auto written = WindowPlaceSettings::remember (&damaged, { 10, 10 }, SkinId::kal, 0.5f);
    EXPECT_TRUE (written.failed());
    EXPECT_TRUE (written.getErrorMessage().contains ("could not be understood")) << written.getErrorMessage();
    // The exact text comparison shows the file was not rewritten at all.
    EXPECT_EQ (file.loadFileAsString(), "<PROPERTIES><VALUE name=\"windowPosition\" val=\"1");
}

TEST (WindowPlaceSettings, TheWindowComesBackWhereItWasAtItsSkinsScaleOrOntoTheScreen)
{
    TestFolder folder;
    const auto file = writeSettings (folder, {});
    const auto area = screenArea();

    {
        // This SettingsFile goes out of scope before a second one reads the same file, so the
        // later checks see what remember put on disk.
        SettingsFile settings (file);
        ASSERT_TRUE (WindowPlaceSettings::remember (&settings, area.getPosition() + juce::Point<int> (40, 50),
                                                    SkinId::kal, 0.75f)
                         .wasOk());
        // The second call replaces the single window position but adds a separate scale for
        // punkDog, leaving KAL's 0.75 in place.
        ASSERT_TRUE (WindowPlaceSettings::remember (&settings, area.getPosition() + juce::Point<int> (60, 70),
                                                    SkinId::punkDog, 0.4f)
                         .wasOk());
    }

    SettingsFile settings (file);
    EXPECT_EQ (settings.getValue ("defaultSkin", {}), "kal");                          // other keys stay
    EXPECT_EQ (WindowPlaceSettings::scale (&settings, SkinId::kal, kalLimits), 0.75f); // one scale per skin
    EXPECT_EQ (WindowPlaceSettings::scale (&settings, SkinId::punkDog, kalLimits), 0.4f);

    auto window = openWindow (&settings);
    auto* content = dynamic_cast<MainComponent*> (window->getContentComponent());
    ASSERT_NE (content, nullptr);
    EXPECT_EQ (window->getPosition(), area.getPosition() + juce::Point<int> (60, 70)); // one place for the window
    EXPECT_EQ (content->getSkinScale(), 0.75f);
    EXPECT_EQ (content->getWidth(), 870); // KAL's 1160 design pixels at 0.75

    // Another skin comes at its own remembered scale.
    content->setSkin (SkinId::punkDog);
    EXPECT_EQ (content->getSkinScale(), 0.4f);

    // A place beyond the screen's right edge lands on the screen.
    ASSERT_TRUE (
        WindowPlaceSettings::remember (&settings, { area.getRight() + 500, area.getY() + 10 }, SkinId::kal, 0.5f)
            .wasOk());
    window = openWindow (&settings);
    // The window lies wholly inside the user area, and since it was saved 500 pixels past the
    // right edge it is shifted left until its right edge meets the area's.
    EXPECT_EQ (window->getBounds(), window->getBounds().constrainedWithin (area));
    EXPECT_EQ (window->getRight(), area.getRight());
}

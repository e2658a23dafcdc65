/*
 * Tests global shortcut chords: reading text into an X11 keysym and modifier mask, writing it back
 * for the settings file and for the portal, and the default key of each action. It also covers
 * storing keys in a SettingsFile, the shell command shown for binding a key by hand, and the text
 * shown when other programs hold a key. The helpers binding and problemOf search the list that
 * ShortcutKeys::read returns for one action's chord or its problem text. Parsing what format wrote
 * must give the same chord, so writing a key loses nothing.
 */
#include "app/ShortcutKeys.h"
#include "app/GlobalShortcuts.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <X11/X.h>
#include <X11/keysym.h>

namespace
{
    using Chord = ShortcutKeys::KeyChord;
    using Action = ShortcutKeys::Action;

    // Returns the chord of the first binding for the action. An unbound action yields nullopt, and
    // a missing action yields nullopt and also records a test failure.
    std::optional<Chord> binding (const std::vector<ShortcutKeys::Binding>& bindings, Action action)
    {
        for (const auto& b : bindings)
            if (b.action == action)
                return b.chord;

        ADD_FAILURE() << "no binding for the action";
        return std::nullopt;
    }

    // Gives an empty string both when the action has no binding and when its binding has no
    // problem.
    juce::String problemOf (const std::vector<ShortcutKeys::Binding>& bindings, Action action)
    {
        for (const auto& b : bindings)
            if (b.action == action)
                return b.problem;

        return {};
    }
} // namespace

TEST (ShortcutKeys, KeysAreReadAsTheX11KeyAndItsModifiers)
{
    // A letter gives its lower-case keysym. Mod1Mask stands for Alt and Mod4Mask for Super. Names
    // match without regard to case, and "Control" is another name for Ctrl. Surrounding spaces are
    // trimmed, and "Ctrl++" reads as Ctrl with the plus key.
    const struct
    {
        const char* text;
        unsigned long keysym;
        unsigned int modifiers;
    } cases[] = {
        { "Ctrl+Alt+1", XK_1, ControlMask | Mod1Mask },
        { "ctrl+alt+m", XK_m, ControlMask | Mod1Mask },
        { "Ctrl+Alt+M", XK_m, ControlMask | Mod1Mask }, // a letter is its key, whatever the case
        { " Control + Shift + Page_Up ", XK_Page_Up, ControlMask | ShiftMask },
        { "Super+f9", XK_F9, Mod4Mask },
        { "F9", XK_F9, 0 }, // a function key needs no modifier
        { "Shift+F12", XK_F12, ShiftMask },
        { "Ctrl++", XK_plus, ControlMask },
        { "Alt+space", XK_space, Mod1Mask },
    };

    for (const auto& c : cases)
    {
        const auto chord = ShortcutKeys::parse (c.text);
        ASSERT_TRUE (chord.has_value()) << c.text;
        EXPECT_EQ (chord->keysym, c.keysym) << c.text;
        EXPECT_EQ (chord->modifiers, c.modifiers) << c.text;

        // Written back and read again, it is the same key.
        EXPECT_EQ (ShortcutKeys::parse (ShortcutKeys::format (*chord)), chord) << ShortcutKeys::format (*chord);
    }
}

TEST (ShortcutKeys, TextThatNamesNoUsableShortcutIsRefused)
{
    // Refused: empty text, a bare key that is not a function key, a digit with Shift only,
    // modifiers with no key, unknown or repeated names (Ctrl+Control included), two keys, keys
    // that are themselves modifiers or locks, and non-ASCII key names.
    for (const auto* text : { "", "   ", "1", "m", "Shift+1", "Ctrl+Alt", "Ctrl+Alt+", "Ctrl+Foo", "Ctrl+Ctrl+1",
                              "Ctrl+Control+1", "Ctrl+Alt+1+2", "Hyper+1", "Ctrl+Shift_L", "Alt+Num_Lock", "+1",
                              "Ctrl+Alt+ +1", "Strg+Alt+1", "Win+Logo+1", "Ctrl+Alt+\xc3\xa9\xc3\xa9" })
        EXPECT_FALSE (ShortcutKeys::parse (juce::String::fromUTF8 (text)).has_value()) << text;
}

// format writes fixed names in a fixed order (Ctrl before Alt, Shift before Super) with letters in
// upper case. portalTrigger upper-cases the modifiers and calls Super LOGO, but keeps key names
// such as "Home" unchanged.
TEST (ShortcutKeys, KeysAreWrittenForTheSettingsAndForThePortal)
{
    const struct
    {
        const char* text;
        const char* written;
        const char* trigger;
    } cases[] = {
        { "alt+ctrl+1", "Ctrl+Alt+1", "CTRL+ALT+1" },
        { "ctrl+alt+m", "Ctrl+Alt+M", "CTRL+ALT+M" },
        { "Win+Shift+F9", "Shift+Super+F9", "SHIFT+LOGO+F9" },
        { "Ctrl+Home", "Ctrl+Home", "CTRL+Home" },
    };

    for (const auto& c : cases)
    {
        const auto chord = ShortcutKeys::parse (c.text);
        ASSERT_TRUE (chord.has_value()) << c.text;
        EXPECT_EQ (ShortcutKeys::format (*chord), c.written);
        EXPECT_EQ (ShortcutKeys::portalTrigger (*chord), c.trigger);
    }
}

TEST (ShortcutKeys, EveryActionHasADefaultKeyOfItsOwn)
{
    // A null settings pointer gives the defaults: exactly one binding per action.
    const auto bindings = ShortcutKeys::read (nullptr);
    ASSERT_EQ (bindings.size(), ShortcutKeys::actions().size());

    EXPECT_EQ (binding (bindings, Action::saveLast10), ShortcutKeys::parse ("Ctrl+Alt+1"));
    EXPECT_EQ (binding (bindings, Action::saveLast30), ShortcutKeys::parse ("Ctrl+Alt+3"));
    EXPECT_EQ (binding (bindings, Action::saveLast60), ShortcutKeys::parse ("Ctrl+Alt+6"));
    EXPECT_EQ (binding (bindings, Action::dropMark), ShortcutKeys::parse ("Ctrl+Alt+M"));

    for (const auto& b : bindings)
        EXPECT_TRUE (b.problem.isEmpty());
}

TEST (ShortcutKeys, KeysSurviveTheSettingsFileAndGarbageGivesTheDefaultWithAWord)
{
    TestFolder folder ("orvelle-shortcut-keys");
    const auto file = folder.child ("Sondrel.settings");

    {
        // The first SettingsFile lives only inside this block, which ends before reread opens the
        // same file.
        SettingsFile settings (file);
        ASSERT_TRUE (ShortcutKeys::remember (settings, Action::saveLast10, "super+shift+f9").wasOk());
        // "None" unbinds the action: binding then gives no chord, as checked below.
        ASSERT_TRUE (ShortcutKeys::remember (settings, Action::dropMark, "None").wasOk());

        // A key that cannot be used is refused, and what is stored stays.
        EXPECT_TRUE (ShortcutKeys::remember (settings, Action::saveLast10, "Shift+1").failed());
        EXPECT_TRUE (ShortcutKeys::remember (settings, Action::saveLast30, "garbage").failed());
    }

    SettingsFile reread (file);
    auto bindings = ShortcutKeys::read (&reread);
    EXPECT_EQ (binding (bindings, Action::saveLast10), ShortcutKeys::parse ("Shift+Super+F9"));
    // The key is stored in its written form under "shortcut." followed by the action's name.
    EXPECT_EQ (reread.getValue ("shortcut.saveLast10", {}), "Shift+Super+F9");
    EXPECT_FALSE (binding (bindings, Action::dropMark).has_value());
    EXPECT_EQ (binding (bindings, Action::saveLast30), ShortcutKeys::parse ("Ctrl+Alt+3"));

    // Values written by hand that cannot be read: the default key, and the reason.
    const struct
    {
        const char* value;
    } garbage[] = { { "Ctrl+Alt+Nonsense" }, { "1" }, { "\xe2\x80\x94" }, { "Ctrl+Ctrl+Ctrl" } };

    for (const auto& g : garbage)
    {
        // Builds the settings file by hand: a PROPERTIES root holding VALUE entries with name and
        // val attributes.
        juce::XmlElement root ("PROPERTIES");
        auto* entry = root.createNewChildElement ("VALUE");
        entry->setAttribute ("name", "shortcut.saveLast60");
        entry->setAttribute ("val", juce::String::fromUTF8 (g.value));
        ASSERT_TRUE (file.replaceWithText (root.toString()));

        SettingsFile settings (file);
        bindings = ShortcutKeys::read (&settings);
        EXPECT_EQ (binding (bindings, Action::saveLast60), ShortcutKeys::parse ("Ctrl+Alt+6")) << g.value;
        // The problem text names the setting that could not be read, and the other actions report
        // no problem.
        EXPECT_TRUE (problemOf (bindings, Action::saveLast60).contains ("shortcut.saveLast60")) << g.value;
        EXPECT_TRUE (problemOf (bindings, Action::saveLast10).isEmpty());
    }

    // A damaged settings file gives every default.
    ASSERT_TRUE (file.replaceWithText ("<PROPERTIES><VALUE name="));
    SettingsFile damaged (file);
    EXPECT_EQ (binding (ShortcutKeys::read (&damaged), Action::saveLast10), ShortcutKeys::parse ("Ctrl+Alt+1"));
}

// The program path is shell-quoted when it contains a space. The mark action has no command to
// bind, so its text is empty.
TEST (ShortcutKeys, TheCommandsToBindByHandAreTheSaveCommandsOfTheProgram)
{
    EXPECT_EQ (ShortcutKeys::commandFor (Action::saveLast10, juce::File ("/usr/bin/Orvelle")),
               "/usr/bin/Orvelle --save-last=10");
    EXPECT_EQ (ShortcutKeys::commandFor (Action::saveLast60, juce::File ("/opt/my apps/Orvelle")),
               "'/opt/my apps/Orvelle' --save-last=60");
    EXPECT_TRUE (ShortcutKeys::commandFor (Action::dropMark, juce::File ("/usr/bin/Orvelle")).isEmpty());
}

TEST (ShortcutKeys, KeysTakenByOtherProgramsAreNamedOnThePlate)
{
    // One key is called SHORTCUT and several are called SHORTCUTS, listed with commas in upper
    // case.
    EXPECT_EQ (GlobalShortcuts::takenText ({ "Ctrl+Alt+6" }), "SHORTCUT CTRL+ALT+6 TAKEN BY ANOTHER PROGRAM");
    EXPECT_EQ (GlobalShortcuts::takenText ({ "Ctrl+Alt+1", "Ctrl+Alt+M" }),
               "SHORTCUTS CTRL+ALT+1, CTRL+ALT+M TAKEN BY ANOTHER PROGRAM");
}

/*
 * Turns shortcut text such as "Ctrl+Alt+1" into an X11 keysym and modifier mask and back, and maps
 * each action to its settings key, default key and command line. parse splits on "+" and resolves
 * every part but the last through modifierMask and the last through keysymNamed. It then refuses
 * any chord with no command modifier and no function key. format and portalTrigger both build text
 * through join and differ only in their name table. read and remember link this to SettingsFile:
 * read falls back to the default key when a stored value fails to parse, and remember refuses such
 * text before any write.
 */
#include "app/ShortcutKeys.h"

#include "app/SaveLastCommand.h"

#include <X11/X.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace
{
    // The parser's token separator and also the joiner's glue, so text written by format splits
    // back into the same parts.
    const char* const separator = "+";

    // Pairs a written name with an X11 modifier bit; several names may share one bit, so lookups
    // go from name to mask, and writing follows a table's order.
    struct ModifierName
    {
        const char* name;
        unsigned int mask;
    };

    // The first name of each mask is the one written back.
    const ModifierName modifierNames[] = {
        { "Ctrl", ControlMask },    { "Alt", Mod1Mask }, { "Shift", ShiftMask }, { "Super", Mod4Mask },
        { "Control", ControlMask }, { "Win", Mod4Mask }, { "Logo", Mod4Mask },
    };

    // The portal's names for the same masks (the XDG shortcuts format).
    const ModifierName portalModifierNames[] = {
        { "CTRL", ControlMask }, { "ALT", Mod1Mask }, { "SHIFT", ShiftMask }, { "LOGO", Mod4Mask }
    };

    // A chord with none of these bits must use a function key; Shift alone is not enough, so
    // "Shift+A" is refused while "Shift+F9" passes.
    constexpr unsigned int commandModifiers = ControlMask | Mod1Mask | Mod4Mask;

    // Case-insensitive search over all seven names, aliases included, so "control", "WIN" and
    // "logo" all resolve; an unknown word gives nothing, and parse then fails.
    std::optional<unsigned int> modifierMask (const juce::String& name)
    {
        for (const auto& modifier : modifierNames)
            if (name.equalsIgnoreCase (modifier.name))
                return modifier.mask;

        return std::nullopt;
    }

    // X11 numbers F1 to F35 consecutively, so one range test covers them all.
    bool isFunctionKey (unsigned long keysym) { return keysym >= XK_F1 && keysym <= XK_F35; }

    // A key that is itself a modifier cannot be the chord's key: Shift_L through Hyper_R form one
    // range, and three more are listed one by one.
    bool isModifierKey (unsigned long keysym)
    {
        return (keysym >= XK_Shift_L && keysym <= XK_Hyper_R) || keysym == XK_Mode_switch
            || keysym == XK_ISO_Level3_Shift || keysym == XK_Num_Lock;
    }

    /** The keysym a key's name gives, letters in lower case (as a key press reports them). */
    unsigned long keysymNamed (const juce::String& name)
    {
        // X11 has separate keysyms for a lower- and an upper-case letter, so a single letter is
        // lowered first: "M" and "m" both give XK_m.
        if (name.length() == 1 && juce::CharacterFunctions::isLetter (name[0]))
            return XStringToKeysym (name.toLowerCase().toRawUTF8());

        // X11's own names are case-sensitive, so the text is tried exactly as given first.
        auto keysym = XStringToKeysym (name.toRawUTF8());

        // Names such as "f9" or "page_up", written in another case than X11's own.
        if (keysym == NoSymbol)
            for (auto candidate : { name.toUpperCase(), name.substring (0, 1).toUpperCase() + name.substring (1) })
                if ((keysym = XStringToKeysym (candidate.toRawUTF8())) != NoSymbol)
                    break;

        // NoSymbol when the text as given, its upper-case form and the form with its first letter
        // capitalised are all unknown to X11; parse refuses that.
        return keysym;
    }

    juce::String keyName (unsigned long keysym)
    {
        const char* name = XKeysymToString (keysym);
        const juce::String text = name != nullptr ? juce::String (name) : juce::String::toHexString ((int) keysym);
        // A one-character name is written in upper case, so XK_m comes out as "M", matching the
        // capitalised modifier names.
        return text.length() == 1 ? text.toUpperCase() : text;
    }

    // Walks the table in order, adds each name whose mask is set, then adds the key. With
    // ControlMask|Mod1Mask and XK_1, the first four modifierNames give "Ctrl+Alt+1".
    juce::String join (const ModifierName* names, size_t count, ShortcutKeys::KeyChord chord)
    {
        juce::StringArray parts;

        for (size_t i = 0; i < count; ++i)
            if ((chord.modifiers & names[i].mask) != 0)
                parts.add (names[i].name);

        parts.add (keyName (chord.keysym));
        return parts.joinIntoString (separator);
    }
} // namespace

// Built on the first call; read returns its bindings in this order, and info returns the first
// entry for an action.
const std::vector<ShortcutKeys::ActionInfo>& ShortcutKeys::actions()
{
    static const std::vector<ActionInfo> table {
        { Action::saveLast10, "shortcut.saveLast10", "Ctrl+Alt+1", "save-last-10", "Save the last 10 seconds", 10 },
        { Action::saveLast30, "shortcut.saveLast30", "Ctrl+Alt+3", "save-last-30", "Save the last 30 seconds", 30 },
        { Action::saveLast60, "shortcut.saveLast60", "Ctrl+Alt+6", "save-last-60", "Save the last 60 seconds", 60 },
        { Action::dropMark, "shortcut.dropMark", "Ctrl+Alt+M", "drop-mark", "Drop a mark", 0 },
    };
    return table;
}

const ShortcutKeys::ActionInfo& ShortcutKeys::info (Action action)
{
    for (const auto& entry : actions())
        if (entry.action == action)
            return entry;

    // Reached only for an action missing from the table; a release build then returns the first
    // entry instead of failing.
    jassertfalse;
    return actions().front();
}

std::optional<ShortcutKeys::KeyChord> ShortcutKeys::parse (const juce::String& text)
{
    auto parts = juce::StringArray::fromTokens (text.trim(), separator, {});
    parts.trim();

    // "Ctrl++" has the plus key for its key.
    if (text.trim().endsWith (juce::String (separator) + separator))
    {
        // "Ctrl++" splits into "Ctrl", "", "". The two empty tokens left by the trailing pluses
        // are dropped, and "plus", X11's name for that key, takes their place.
        parts.removeRange (parts.size() - 2, 2);
        parts.add ("plus");
    }

    // Empty text, or any other empty part as in "Ctrl++Alt" or "+M", names no chord.
    if (parts.size() < 1 || parts.contains ({}))
        return std::nullopt;

    KeyChord chord;

    for (int i = 0; i < parts.size() - 1; ++i)
    {
        const auto mask = modifierMask (parts[i]);
        // A repeated modifier is refused, not merged. This includes an alias of one already given,
        // as in "Ctrl+Control+M".
        if (! mask.has_value() || (chord.modifiers & *mask) != 0)
            return std::nullopt;
        chord.modifiers |= *mask;
    }

    // The last part is always the key; text with one part has no modifiers.
    chord.keysym = keysymNamed (parts[parts.size() - 1]);

    if (chord.keysym == NoSymbol || isModifierKey (chord.keysym))
        return std::nullopt;

    // Bare "M" and "Shift+M" fail here; "F9" and "Super+M" pass.
    if ((chord.modifiers & commandModifiers) == 0 && ! isFunctionKey (chord.keysym))
        return std::nullopt;

    return chord;
}

juce::String ShortcutKeys::format (KeyChord chord)
{
    // Only the first four names: one per mask.
    constexpr size_t namesWrittenBack = 4;
    return join (modifierNames, namesWrittenBack, chord);
}

juce::String ShortcutKeys::portalTrigger (KeyChord chord)
{
    // Same order as format but in the portal's upper-case names: ControlMask|Mod1Mask with XK_m
    // gives "CTRL+ALT+M".
    return join (portalModifierNames, std::size (portalModifierNames), chord);
}

std::vector<ShortcutKeys::Binding> ShortcutKeys::read (const SettingsFile* settings)
{
    std::vector<Binding> bindings;

    for (const auto& entry : actions())
    {
        // Each binding starts from the action's default key. A stored value that is empty after
        // trimming keeps that default and reports no problem.
        Binding binding { entry.action, parse (entry.defaultKey), {} };
        const auto stored = settings != nullptr ? settings->getValue (entry.settingsKey, {}).trim() : juce::String();

        // "none" in any case clears the chord, leaving the action with no key.
        if (stored.equalsIgnoreCase (noKeyText))
            binding.chord.reset();
        else if (const auto chord = parse (stored))
            binding.chord = chord;
        else if (stored.isNotEmpty())
            binding.problem = juce::String (entry.settingsKey) + " \"" + stored + "\" is not a usable key; "
                + entry.defaultKey + " is used.";

        bindings.push_back (binding);
    }

    return bindings;
}

juce::Result ShortcutKeys::remember (SettingsFile& settings, Action action, const juce::String& keyText)
{
    const auto trimmed = keyText.trim();

    // The lower-case constant is stored, whatever case the user typed.
    if (trimmed.equalsIgnoreCase (noKeyText))
        return settings.setValueAndSave (info (action).settingsKey, noKeyText);

    const auto chord = parse (trimmed);

    if (! chord.has_value())
        return juce::Result::fail ("\"" + trimmed + "\" is not a usable key");

    // Stored in format's spelling, so "control+alt+m" is saved as "Ctrl+Alt+M".
    return settings.setValueAndSave (info (action).settingsKey, format (*chord));
}

juce::String ShortcutKeys::commandFor (Action action, const juce::File& program)
{
    const auto& entry = info (action);

    // Only save actions have a command line; dropMark's zero seconds gives empty text.
    if (entry.seconds == 0)
        return {};

    // saveLast30, for example, gives the printable program path, a space, the save-last option and
    // "=30".
    return SaveLastCommand::printablePath (program.getFullPathName()) + " " + SaveLastCommand::saveLastOption + "="
        + juce::String (entry.seconds);
}

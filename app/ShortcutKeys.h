#pragma once

#include "app/SettingsFile.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

/**
    The global shortcuts' actions, their keys and where the keys are kept.

    A key is written as modifiers and one key joined by "+", as in "Ctrl+Alt+1": the
    modifiers Ctrl (Control), Alt, Shift and Super (Win, Logo), any case, and a key named as
    X11 names it ("m", "1", "F9", "Page_Up"). A shortcut needs Ctrl, Alt or Super, or a
    function key: a bare letter taken from every program would be lost for typing.

    The settings file keeps one value per action under "shortcut.<action>": a key, or "none"
    for no shortcut. A value that cannot be read counts as none given: the default key is
    used, and `Binding::problem` says so (the program shows it, it never writes over the
    user's text).

    Pure functions and file I/O through SettingsFile; any thread for the pure ones, the
    message thread for those that take the settings. They allocate.
*/
class ShortcutKeys
{
public:
    enum class Action
    {
        saveLast10,
        saveLast30,
        saveLast60,
        dropMark
    };

    /** An X11 key and the modifier bits (X11's ShiftMask, ControlMask, Mod1Mask for Alt,
        Mod4Mask for Super) that must be held with it. */
    struct KeyChord
    {
        unsigned long keysym = 0;
        unsigned int modifiers = 0;

        bool operator== (const KeyChord& other) const noexcept
        {
            return keysym == other.keysym && modifiers == other.modifiers;
        }
    };

    /** What the program knows about an action. */
    struct ActionInfo
    {
        Action action;
        const char* settingsKey; // in the settings file
        const char* defaultKey;  // as written in the settings
        const char* id;          // the desktop portal's shortcut id
        const char* description; // shown by the desktop's own dialog
        int seconds;             // the seconds a save action saves, else 0
    };

    /** A key an action is to have. */
    struct Binding
    {
        Action action;
        std::optional<KeyChord> chord; // nothing: "none" in the settings
        juce::String problem;          // why the stored value was not used, else empty
    };

    static constexpr const char* noKeyText = "none";

    /** Every action, in the order the program shows them. */
    static const std::vector<ActionInfo>& actions();
    static const ActionInfo& info (Action action);

    /** "Ctrl+Alt+1" as a key and its modifiers; nothing when it names no usable shortcut. */
    static std::optional<KeyChord> parse (const juce::String& text);

    /** The key as the settings and the help write it: "Ctrl+Alt+1". */
    static juce::String format (KeyChord chord);

    /** The key as the desktop portal takes a preferred trigger: "CTRL+ALT+1". */
    static juce::String portalTrigger (KeyChord chord);

    /** The key of every action from the settings (may be null: the defaults). */
    static std::vector<Binding> read (const SettingsFile* settings);

    /** Stores `keyText` (a key, or "none") for the action; refuses text that names no
        usable shortcut, writing nothing. */
    static juce::Result remember (SettingsFile& settings, Action action, const juce::String& keyText);

    /** The command line that does what the action does through the running program, for
        the desktop's own keyboard settings: `program` with "--save-last=N" (quoted for a
        shell when it needs to be). Empty for an action no command line offers. */
    static juce::String commandFor (Action action, const juce::File& program);

    ShortcutKeys() = delete;
};

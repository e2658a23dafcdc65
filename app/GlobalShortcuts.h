#pragma once

#include "app/PortalGlobalShortcuts.h"
#include "app/SettingsFile.h"
#include "app/ShortcutKeys.h"
#include "app/X11KeyGrab.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

/**
    The program's keys that work whichever program has the keyboard: the best way the
    session offers is chosen when the object is made.

    - The desktop portal's global shortcuts, when the session bus has a portal that offers
      them (the user confirms the keys in the desktop's own dialog).
    - Else, on an X11 session: a passive grab of each key on the root window (X11KeyGrab). A key
      another program holds is reported, never dropped without a word.
    - Elsewhere (a Wayland session without the grab): none; the help says how to give the
      same commands keys in the desktop's own keyboard settings (`manualSetupText`).

    An action gets a key only when it has a handler (a save always has one; a mark only when
    the application gives it one). Everything here runs on the message thread; the grab's
    reports are handed on to it.
*/
class GlobalShortcuts
{
public:
    enum class Backend
    {
        portal,  // the desktop portal binds the keys (or is still being asked)
        x11Grab, // the keys are grabbed on the X server
        none     // the desktop's own settings must bind the commands
    };

    struct Handlers
    {
        std::function<void (int seconds)> saveLast; // for the save actions
        std::function<void()> dropMark;             // may be empty: the mark gets no key then
    };

    /** Called with a status text (upper case, for the message plate) when keys could not
        be had, or a stored key is unusable. */
    using ReportFunction = std::function<void (const juce::String& text)>;

    /** Reads the keys from `settings` (may be null: the defaults) and starts the backend.
        `programFile` is the command the manual setup names; `busAddress` is the session
        bus's (empty: no portal is asked). Allocates; may start a thread. */
    GlobalShortcuts (const SettingsFile* settings, Handlers handlers, ReportFunction report, juce::File programFile,
                     juce::String busAddress = {});
    ~GlobalShortcuts();

    Backend getBackend() const noexcept { return backend; }

    /** True when this session is X11 (not a Wayland session running X programs through
        XWayland, where a grab only sees keys meant for X programs). Reads the environment. */
    static bool isX11Session();

    /** The help's lines about the shortcuts (in the program's language): each key and what
        it does, the keys other programs hold and the stored values not used. */
    juce::StringArray helpLines() const;

    /** How to give the commands keys in the desktop's keyboard settings, with the exact
        commands to paste. */
    juce::String manualSetupText() const;

    /** The status text for keys held by other programs, e.g. "SHORTCUT CTRL+ALT+1 TAKEN BY
        ANOTHER PROGRAM". Pure; any thread. */
    static juce::String takenText (const juce::StringArray& keys);

private:
    std::vector<size_t> wantedBindings() const;
    void startPortal (const juce::String& busAddress);
    void portalAnswered (PortalGlobalShortcuts::Outcome outcome);
    void startX11Grab();
    void grabbed (X11KeyGrab::Outcome outcome);
    void pressed (int actionIndex);
    bool hasHandler (const ShortcutKeys::ActionInfo& action) const;

    Handlers handlers;
    ReportFunction report;
    juce::File program;
    std::vector<ShortcutKeys::Binding> bindings;
    juce::StringArray takenKeys;
    Backend backend = Backend::none;
    std::unique_ptr<PortalGlobalShortcuts> portal;
    std::unique_ptr<X11KeyGrab> keyGrab;

    JUCE_DECLARE_WEAK_REFERENCEABLE (GlobalShortcuts)
};

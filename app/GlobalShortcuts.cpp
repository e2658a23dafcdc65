/*
 * Connects the configured global shortcut keys to the save-last and drop-mark handlers and builds
 * the help texts that describe them. The constructor reads the bindings and reports their
 * problems. It then starts the desktop portal backend when a bus address is given, otherwise an
 * X11 key grab on an X11 session. Backend answers and key presses are moved onto the message
 * thread through callAsync behind a weak reference, so they do nothing once this object is gone.
 * When the portal refuses, the X11 grab is tried next. takenKeys and backend then decide what
 * helpLines and manualSetupText say.
 */
#include "app/GlobalShortcuts.h"

namespace
{
    // UTF-8 texts; they reach JUCE only through juce::String::fromUTF8.
    const char* const bullet = "• ";
    const char* const helpHeading = "全局快捷键（在任何程序中都有效）";
    const char* const saveLineStart = "：保存最近 ";
    const char* const saveLineEnd = " 秒到音乐文件夹的 Orvelle 文件夹";
    const char* const markLine = "：添加标记";
    const char* const takenLine = " 已被其他程序占用，未生效；可在设置文件中改用其他按键";
    const char* const manualLine =
        "• 当前桌面不提供全局快捷键：请在系统设置的“键盘快捷键”中添加自定义快捷键，命令见帮助菜单的“键盘快捷键…”";
    const char* const manualIntro = "当前桌面不提供全局快捷键。请打开系统设置中的“键盘 → 键盘快捷键 → 自定义快捷键”，"
                                    "添加以下命令并为它们设置按键：";
    const char* const grabbedIntro = "以下快捷键在任何程序中都有效；也可在系统设置的键盘快捷键中为这些命令设置按键：";
    const char* const settingsLine = "按键保存在设置文件中（shortcut.saveLast10 等，值如 Ctrl+Alt+1，none 为不使用）。";

    juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

    juce::String displayName() { return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}); }
} // namespace

GlobalShortcuts::GlobalShortcuts (const SettingsFile* settings, Handlers h, ReportFunction r, juce::File programFile,
                                  juce::String busAddress)
    : handlers (std::move (h)), report (std::move (r)), program (std::move (programFile)),
      bindings (ShortcutKeys::read (settings))
{
    juce::StringArray problems;
    for (const auto& binding : bindings)
        if (binding.problem.isNotEmpty())
            problems.add (binding.problem);

    // Problems are joined into one uppercase line, for example two problems become a single
    // report.
    if (! problems.isEmpty() && report)
        report (problems.joinIntoString (" ").toUpperCase());

    // With no key both bound and handled, neither backend is started.
    if (wantedBindings().empty())
        return;

    if (busAddress.isNotEmpty())
        startPortal (busAddress);
    else if (isX11Session() && displayName().isNotEmpty())
        startX11Grab();
}

// Returns indices into bindings, not actions, so each backend's key id can be turned straight back
// into a binding.
std::vector<size_t> GlobalShortcuts::wantedBindings() const
{
    std::vector<size_t> wanted;

    for (size_t i = 0; i < bindings.size(); ++i)
        if (bindings[i].chord.has_value() && hasHandler (ShortcutKeys::info (bindings[i].action)))
            wanted.push_back (i);

    return wanted;
}

void GlobalShortcuts::startPortal (const juce::String& busAddress)
{
    std::vector<PortalGlobalShortcuts::Shortcut> shortcuts;

    for (const auto i : wantedBindings())
    {
        const auto& action = ShortcutKeys::info (bindings[i].action);
        shortcuts.push_back ({ action.id, action.description, ShortcutKeys::portalTrigger (*bindings[i].chord) });
    }

    backend = Backend::portal;
    juce::WeakReference<GlobalShortcuts> self (this);

    // The outcome and press callbacks are moved to the message thread before touching any member.
    // self.get() returns null once the destructor has cleared the master reference.
    portal = std::make_unique<PortalGlobalShortcuts> (
        busAddress, std::move (shortcuts),
        [self] (PortalGlobalShortcuts::Outcome outcome)
        {
            juce::MessageManager::callAsync (
                [self, outcome]
                {
                    if (auto* shortcuts = self.get())
                        shortcuts->portalAnswered (outcome);
                });
        },
        [self] (const juce::String& id)
        {
            juce::MessageManager::callAsync (
                [self, id]
                {
                    // A press carries only an action id, and every binding with that id fires.
                    if (auto* shortcuts = self.get())
                        for (size_t i = 0; i < shortcuts->bindings.size(); ++i)
                            if (id == ShortcutKeys::info (shortcuts->bindings[i].action).id)
                                shortcuts->pressed (static_cast<int> (i));
                });
        });
}

void GlobalShortcuts::portalAnswered (PortalGlobalShortcuts::Outcome outcome)
{
    // With the portal bound, any wanted key whose id the portal did not confirm is treated as
    // taken by another program.
    if (outcome.bound)
    {
        takenKeys.clear();
        for (const auto i : wantedBindings())
            if (! outcome.ids.contains (ShortcutKeys::info (bindings[i].action).id))
                takenKeys.add (ShortcutKeys::format (*bindings[i].chord));

        if (! takenKeys.isEmpty() && report)
            report (takenText (takenKeys));
        return;
    }

    // No portal, or one that refused: the keys are grabbed where the session allows it.
    portal = nullptr;
    backend = Backend::none;

    if (isX11Session() && displayName().isNotEmpty())
        startX11Grab();
}

GlobalShortcuts::~GlobalShortcuts()
{
    // The backends go first, then the master reference is cleared, so any callAsync lambda still
    // queued finds self null and does nothing.
    keyGrab = nullptr;
    portal = nullptr;
    masterReference.clear();
}

bool GlobalShortcuts::isX11Session()
{
    const auto type = juce::SystemStats::getEnvironmentVariable ("XDG_SESSION_TYPE", {});
    const auto wayland = juce::SystemStats::getEnvironmentVariable ("WAYLAND_DISPLAY", {});
    // Both checks are needed: either a session type of wayland or a set WAYLAND_DISPLAY counts as
    // not X11.
    return ! type.equalsIgnoreCase ("wayland") && wayland.isEmpty();
}

bool GlobalShortcuts::hasHandler (const ShortcutKeys::ActionInfo& action) const
{
    // A positive seconds value marks a save action; anything else is checked against the mark
    // handler.
    return action.seconds > 0 ? static_cast<bool> (handlers.saveLast) : static_cast<bool> (handlers.dropMark);
}

void GlobalShortcuts::startX11Grab()
{
    std::vector<X11KeyGrab::Key> keys;

    for (const auto i : wantedBindings())
        keys.push_back ({ static_cast<int> (i), bindings[i].chord->keysym, bindings[i].chord->modifiers });

    backend = Backend::x11Grab;
    juce::WeakReference<GlobalShortcuts> self (this);

    keyGrab = std::make_unique<X11KeyGrab> (
        displayName(), std::move (keys),
        [self] (X11KeyGrab::Outcome outcome)
        {
            juce::MessageManager::callAsync (
                [self, outcome]
                {
                    if (auto* shortcuts = self.get())
                        shortcuts->grabbed (outcome);
                });
        },
        [self] (int index)
        {
            juce::MessageManager::callAsync (
                [self, index]
                {
                    if (auto* shortcuts = self.get())
                        shortcuts->pressed (index);
                });
        });
}

void GlobalShortcuts::grabbed (X11KeyGrab::Outcome outcome)
{
    // A failed grab leaves no backend, so helpLines adds the manual-setup line.
    if (outcome.failure.isNotEmpty())
    {
        backend = Backend::none;
        return;
    }

    takenKeys.clear();
    for (const auto index : outcome.taken)
        if (const auto& chord = bindings[(size_t) index].chord)
            takenKeys.add (ShortcutKeys::format (*chord));

    if (! takenKeys.isEmpty() && report)
        report (takenText (takenKeys));
}

void GlobalShortcuts::pressed (int index)
{
    const auto& action = ShortcutKeys::info (bindings[(size_t) index].action);

    // A negative seconds value matches neither branch, so such an action does nothing.
    if (action.seconds > 0 && handlers.saveLast)
        handlers.saveLast (action.seconds);
    else if (action.seconds == 0 && handlers.dropMark)
        handlers.dropMark();
}

juce::String GlobalShortcuts::takenText (const juce::StringArray& keys)
{
    // For example, one taken key "Ctrl+Alt+1" gives "SHORTCUT CTRL+ALT+1 TAKEN BY ANOTHER
    // PROGRAM"; two keys use "SHORTCUTS" and are joined by ", ".
    return ((keys.size() == 1 ? "SHORTCUT " : "SHORTCUTS ") + keys.joinIntoString (", ") + " TAKEN BY ANOTHER PROGRAM")
        .toUpperCase();
}

juce::StringArray GlobalShortcuts::helpLines() const
{
    // The leading empty line separates these lines from whatever text they are appended to.
    juce::StringArray lines { "", utf8 (helpHeading) };

    for (const auto& binding : bindings)
    {
        const auto& action = ShortcutKeys::info (binding.action);
        if (! binding.chord.has_value() || ! hasHandler (action))
            continue;

        const auto key = ShortcutKeys::format (*binding.chord);
        const auto what = action.seconds > 0 ? utf8 (saveLineStart) + juce::String (action.seconds) + utf8 (saveLineEnd)
                                             : utf8 (markLine);
        // A taken key shows the taken notice instead of what it does, since it will not work.
        lines.add (utf8 (bullet) + key + (takenKeys.contains (key) ? utf8 (takenLine) : what));
    }

    for (const auto& binding : bindings)
        if (binding.problem.isNotEmpty())
            lines.add (utf8 (bullet) + binding.problem);

    if (backend == Backend::none)
        lines.add (utf8 (manualLine));

    return lines;
}

juce::String GlobalShortcuts::manualSetupText() const
{
    // The intro depends on whether any backend is running. The commands are listed for every
    // binding, handled or not, so they can be bound by hand.
    juce::StringArray lines { utf8 (backend == Backend::none ? manualIntro : grabbedIntro), "" };

    for (const auto& binding : bindings)
    {
        const auto& action = ShortcutKeys::info (binding.action);
        const auto command = ShortcutKeys::commandFor (binding.action, program);
        // Actions without a command line are left out of the list.
        if (command.isEmpty())
            continue;

        const auto key = binding.chord.has_value() ? ShortcutKeys::format (*binding.chord) : juce::String();
        // For example, a description "Save last 10 s" with key Ctrl+Alt+1 gives "Save last 10 s
        // (Ctrl+Alt+1):", followed by the command indented four spaces.
        lines.add (juce::String (action.description) + (key.isNotEmpty() ? " (" + key + ")" : juce::String()) + ":");
        lines.add ("    " + command);
    }

    lines.add ("");
    lines.add (utf8 (settingsLine));
    return lines.joinIntoString ("\n");
}

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Decides what a key does in the main window, and notices the context-menu key.

    The keys: Shift+F10 opens the menu; Space pauses or resumes capture, Shift+Space plays
    the selection; Escape without modifiers clears the selection; Ctrl+E exports it; Ctrl+C
    copies it to the clipboard as a file; M without modifiers drops a mark. Every
    other key is left to the command manager's key mappings (the skin shortcuts) and JUCE.
    The context-menu key reaches JUCE on this platform as a key state change only, so it is
    recognised when it goes down, once per press.

    Message thread only; no allocation.
*/
class KeyRouter
{
public:
    enum class Action
    {
        none,
        openMenu,
        togglePause,
        previewSelection,
        clearSelection,
        exportSelection,
        copySelection,
        dropMark
    };

    /** What `key` does; none for a key the window leaves to others. Pure. */
    static Action actionFor (const juce::KeyPress& key) noexcept;

    /** Called on every key state change with whether the context-menu key is down now:
        true once, when it has just gone down. */
    bool menuKeyWentDown (bool menuKeyIsDown) noexcept;

    /** Whether the context-menu key is held, as JUCE's keyboard state has it (no request to
        the X server once the keyboard map is known). */
    static bool isMenuKeyDown();

private:
    bool menuKeyWasDown = false;
};

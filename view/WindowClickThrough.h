#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Lets the whole native window that holds a component pass mouse input through to the
    windows beneath it, and takes the input back.

    On X11 the window's input region is set empty (and reset to the default region to take
    the mouse back), on the client window and on the window manager's frame around it.

    Message thread only. Cheap enough for a 30 Hz timer, but callers should only call it
    when their decision changes. Does not allocate or lock anything of ours (the X display
    lock is taken for the duration of the call).
*/
class WindowClickThrough
{
public:
    /** Does nothing when the component is not on the desktop (no peer, no native window). */
    static void setIgnoresMouseEvents (juce::Component& component, bool ignore);
};

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    JUCE's Linux windows repaint on a timer of their own at each display's refresh rate
    (100 Hz where the X server names none), whether or not anything changed: three or four
    wake-ups of the program per frame, all day. The program draws at most `maximumHz` frames
    a second, so it tells JUCE the displays refresh no faster than that.

    JUCE reads the rate when a window is created or moved, and forgets the cap whenever it
    reads the displays anew (a screen was added or changed): the owner applies it before the
    first window is made and again on each of its ticks. Message thread only; no allocation.
*/
class DisplayRefreshCap
{
public:
    /** Lowers every display's refresh rate (as JUCE knows it) to at most `maximumHz`, and
        sets it where none is known. True when something changed. */
    static bool apply (double maximumHz);
};

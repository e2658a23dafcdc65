#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    Finds out, on the first window drag, whether the window manager honours the program's
    own requests to move its window. Some compositors (weston, sway, through XWayland)
    ignore them; those still move a window when asked to take over the drag
    (_NET_WM_MOVERESIZE). Once decided, the verdict holds for the rest of the run.

    Pure bookkeeping on the message thread; no allocation.
*/
class WindowMoveCheck
{
public:
    enum class Verdict
    {
        unknown,  // not seen yet: move the window ourselves and look
        honoured, // our own moves work
        ignored   // hand every drag to the window manager
    };

    /** How far a requested move must go before its outcome says anything. */
    static constexpr int telltaleDistance = 8;
    /** How far the window may sit from where it was asked to go and still count as moved. */
    static constexpr int positionTolerance = 2;
    /** How long the window manager gets to carry out a move before the window is looked at. */
    static constexpr int settleMs = 150;
    /** Looks in a row that must find the window still at its start before the moves count
        as ignored (a busy window manager may just be late). */
    static constexpr int ignoredConfirmations = 3;

    Verdict verdict() const noexcept { return current; }

    /** True when a move from `start` to `requested` is far enough to be worth checking. */
    bool worthChecking (juce::Point<int> start, juce::Point<int> requested) const noexcept;

    /** Records what a checked move did: the window was at `start`, was asked to go to
        `requested`, and is now at `actual`. A window where it was asked to be means the
        moves are honoured; one still at its start, seen that way `ignoredConfirmations`
        times in a row, means they are ignored; anything else (a window manager catching
        up) leaves the verdict open: look again after another `settleMs`. */
    Verdict judge (juce::Point<int> start, juce::Point<int> requested, juce::Point<int> actual) noexcept;

private:
    static bool near (juce::Point<int> a, juce::Point<int> b) noexcept;

    Verdict current = Verdict::unknown;
    int seenAtStart = 0;
};

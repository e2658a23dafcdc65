#pragma once

#include "skins/SkinTypes.h"
#include "view/WindowMoveCheck.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

/**
    Moves and rescales the window that holds a component, for presses and drags on the
    host's drag handle and resize grip.

    A move follows the pointer from where the X server has the window (JUCE's idea of it goes
    stale once a window manager ignores a move), sticks to the edges of the work area under
    the pointer, and on the first drag of the run finds out whether the window manager
    carries out the program's own moves (WindowMoveCheck): when it ignores them, this drag
    and every later one is handed to the window manager (_NET_WM_MOVERESIZE). A rescale keeps
    the window's top-left corner and the skin's aspect ratio: the first pointer motion past a
    small dead zone fixes the axis that drives the scale for the rest of the press, and the
    scale stays within the skin's limits.

    Message thread only; no allocation, no locks. The X server is asked (one round trip each)
    only from the press and drag handlers that call in here, which run inside JUCE's own X
    event handling, so nothing it reads is left waiting in Xlib's queue.
*/
class WindowPlacement
{
public:
    enum class ResizeAxis
    {
        undecided,
        horizontal,
        vertical
    };

    /** A window closer than this to a work-area edge sticks to it. */
    static constexpr int edgeSnapDistance = 19;
    /** Pointer motion (in both directions) that leaves a rescale undecided. */
    static constexpr int resizeDeadZone = 4;
    /** The button a window move is pressed with (for the window manager's hand-over). */
    static constexpr int moveButton = 1;

    /** `content` is the component whose top-level window is placed; it must outlive this. */
    explicit WindowPlacement (juce::Component& content) noexcept;

    /** A press: takes on where the X server has the window when JUCE believes it elsewhere
        (a window manager that moved it itself, or ignored one of the program's moves, leaves
        JUCE's idea stale, and menus and drags would start from there). */
    void syncWithScreen();

    /** A move pressed at this screen position (logical pixels). */
    void beginMove (juce::Point<int> screenPosition);
    /** Moves the window with the pointer now at this screen position, snapping to edges; on
        the first drag, looks (at most every WindowMoveCheck::settleMs) whether the window
        manager carried out the moves, and hands the drag over when it did not. */
    void continueMove (juce::Point<int> screenPosition);

    /** A rescale pressed at this screen position, for a skin of this design size and limits. */
    void beginResize (juce::Point<int> screenPosition, juce::Point<int> designSize, SkinResizeLimits limits);
    /** Rescales the window with the pointer now at this screen position. */
    void continueResize (juce::Point<int> screenPosition);

    /** The button went up: no move or rescale is in progress. */
    void end() noexcept;

    bool isMoving() const noexcept { return moving; }
    bool isResizing() const noexcept { return resizing; }
    /** The scale the last rescale reached (its start scale until the pointer decides). */
    float getResizeScale() const noexcept { return resizeScale; }

    /** Where the pointer of a mouse event is on the screen. JUCE works an event's screen
        position out from where it believes its window is, which is wrong once a window
        manager has ignored one of the program's moves: with an X display the X server says
        where the pointer is (one round trip; call from a mouse handler). */
    static juce::Point<int> pointerOnScreen (const juce::MouseEvent& event);

    /** A window at `bounds` moved near an edge of `area` sticks to it (within 18 pixels);
        of two opposite edges, the nearer one wins. */
    static juce::Rectangle<int> snapToArea (juce::Rectangle<int> bounds, juce::Rectangle<int> area) noexcept;

    /** The axis pointer motion `delta` decides for a rescale: undecided inside the dead zone,
        otherwise the larger of the two motions (horizontal on a tie). */
    static ResizeAxis axisFor (juce::Point<int> delta) noexcept;

    /** The scale a rescale reaches: `startScale` plus the motion along `axis` over the design
        size on that axis, within the limits. */
    static float resizedScale (float startScale, juce::Point<int> delta, ResizeAxis axis, juce::Point<int> designSize,
                               SkinResizeLimits limits) noexcept;

private:
    juce::Component& topLevel() const noexcept;
    void checkMoveHonoured (juce::Point<int> screenPosition, double nowMs);
    void handOverToWindowManager (juce::Point<int> screenPosition);

    juce::Component& content;

    bool moving = false;
    juce::Point<int> moveStartMouse;
    juce::Rectangle<int> moveStartBounds;
    juce::Rectangle<int> moveRequestedBounds;
    WindowMoveCheck moveCheck;
    std::optional<double> moveCheckDueMs;

    bool resizing = false;
    juce::Point<int> resizeStartMouse;
    juce::Rectangle<int> resizeStartBounds;
    juce::Point<int> windowChrome;
    float resizeStartScale = SkinResizeLimits {}.initialScale;
    float resizeScale = SkinResizeLimits {}.initialScale;
    ResizeAxis resizeAxis = ResizeAxis::undecided;
    juce::Point<int> resizeDesignSize;
    SkinResizeLimits resizeLimits;

    JUCE_DECLARE_NON_COPYABLE (WindowPlacement)
};

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <optional>
#include <vector>

/**
    The native X11 operations the application needs that JUCE does not offer. This header
    includes no X11 header; X11Platform.cpp is the one unit that talks to Xlib, through the
    display connection JUCE already holds.

    All functions run on the message thread. Each one quietly does nothing (or answers
    false / 0) when there is no X display or when the component's top-level window is not on
    the desktop yet. "Window of a component" always means the native window of its
    top-level component.

    Round trips. JUCE reads its display connection only when the socket is readable, so a
    round trip made on that connection outside JUCE's own event handling (a timer, a
    message) may read a click or key into Xlib's queue where it waits until the server next
    sends something. A round trip made while JUCE handles an X event (in a mouse or key
    handler) is safe: JUCE's handler reads the queue until it is empty before it returns.
    So the functions below either ask on a private connection of their own (safe anywhere)
    or say that they are for event handlers only. JUCE itself makes such round trips from
    its timers (whether a window is showing, where the pointer is); wakeForWaitingEvents()
    hands on what they leave in the queue.
*/
class X11Platform
{
public:
    /** The X window id of the component's top-level native window, 0 when there is none.
        JUCE replaces this window on some changes (always-on-top, opacity, title bar);
        compare the id with the last one seen to know when native state must be set again. */
    static std::uint64_t nativeWindowId (juce::Component& component);

    /** True when an X display connection exists (JUCE opened one). */
    static bool hasDisplay();

    /** Tries a connection of its own to the display named by $DISPLAY and closes it again:
        empty when that works, otherwise the sentence to show the user. Any thread, before
        JUCE starts; one connection attempt. */
    static juce::String checkDisplayCanBeOpened();

    /** Empty input region (true) or the default input region (false) on the window and on
        the window manager frame that holds it (the ancestor whose parent is the root).
        Returns false when nothing could be set. One request per window; the frame is looked
        up on the private connection (safe anywhere). */
    static bool setInputPassThrough (juce::Component& component, bool passThrough);

    /** Cuts the window's input region to `rectangles` (window pixels, physical; YX-banded),
        so clicks anywhere else reach the windows beneath; the window manager's frame gets the
        same region, moved by where the window sits in it. Returns false when nothing could be
        set. Requests only on JUCE's connection; the frame is looked up on the private one.
        Allocates. */
    static bool setInputRegion (juce::Component& component, const std::vector<juce::Rectangle<int>>& rectangles);

    /** The rectangles of the window's input region (window pixels), empty when it cannot be
        read. For tests and diagnostics; one round trip on JUCE's connection. */
    static std::vector<juce::Rectangle<int>> inputRegion (juce::Component& component);

    /** Number of rectangles in the window's input region, or -1 when it cannot be read.
        0 means the window lets every click through. For tests and diagnostics. */
    static int inputRegionRectangleCount (juce::Component& component);

    /** Adds or removes _NET_WM_STATE_ABOVE through the window manager, without re-creating
        the window (JUCE's setAlwaysOnTop re-creates it and loses the native state). Without
        a window manager this does nothing visible. */
    static bool setKeptAbove (juce::Component& component, bool above);

    /** True when some client owns the compositing-manager selection _NET_WM_CM_S<screen>.
        One round trip on the private connection (safe anywhere; the first call opens it). */
    static bool isCompositorRunning();

    /** Rows of runs of pixels whose alpha is at least 128, in image pixel coordinates:
        one rectangle of height 1 per horizontal run, ordered by y, then x (the YX-banded
        order the X shape extension expects). Pure computation; any thread. Allocates. */
    static std::vector<juce::Rectangle<int>> opaqueRuns (const juce::Image& image);

    /** Cuts the window's bounding shape to the pixels of `alphaImage` whose alpha is at least
        128 (a 1-bit mask; clicks on the cut-away parts reach the windows beneath). The image is
        in window pixels; scale it by the peer's platform scale factor first on HiDPI. */
    static bool setBoundingShapeFromAlpha (juce::Component& component, const juce::Image& alphaImage);

    /** Gives the window its full rectangular bounding shape back. */
    static bool clearBoundingShape (juce::Component& component);

    /** Where the X server has the window's top-left corner now, in root-window (physical)
        pixels; nothing when there is no window. One round trip on JUCE's connection (ordered
        after the moves JUCE asked for): call it from a mouse or key handler only. */
    static std::optional<juce::Point<int>> windowPositionOnScreen (juce::Component& component);

    /** Hands a move of the window, started by pressing `button` at `pointer` (root-window
        pixels) and still held, to the window manager (_NET_WM_MOVERESIZE): the pointer grab
        is released so the window manager can take it, and it moves the window until the
        button goes up. For window managers that ignore a client's own position requests.
        Call it from a mouse handler (the first call looks up an atom: one round trip). */
    static bool beginWindowManagerMove (juce::Component& component, juce::Point<int> pointer, int button);

    /** When events wait in Xlib's queue of JUCE's connection (read there by a round trip made
        outside JUCE's event handling, JUCE's own timers included), sends JUCE's first window
        a client message of no meaning from the private connection, so that JUCE's socket
        becomes readable and JUCE handles everything queued. Meant for a regular tick: the
        check only reads the queue's length (no request, no round trip). Locks JUCE's X lock
        briefly; allocates nothing after the first wake-up (which opens the private
        connection). True when it sent a wake-up. */
    static bool wakeForWaitingEvents();

    /** The X server's time now: a zero-length change of a property of the window, whose
        PropertyNotify event carries the time (on the private connection: safe anywhere; one
        round trip). 0 when there is no window. */
    static std::uint32_t serverTime (juce::Component& component);

    /** True when the window is mapped and all its ancestors are (the window manager unmaps a
        window that is minimised or on another workspace); false without a window. One round
        trip on the private connection (safe anywhere). */
    static bool isViewable (juce::Component& component);

    /** Asks the window manager to bring the window forward and give it the keyboard, as an
        application (source indication 1) acting on a user's request made at `timestamp` (X
        server time; not 0): sets the window's _NET_WM_USER_TIME to it, then sends
        _NET_ACTIVE_WINDOW with it. Requests on the private connection. */
    static bool activateWindow (juce::Component& component, std::uint32_t timestamp);

    /** Tells the desktop that the launch with this startup id has finished (the startup
        notification's "remove" message), so its busy cursor or launch feedback ends.
        Requests on the private connection. */
    static bool completeStartup (juce::Component& component, const juce::String& startupId);
};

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
        Returns false when nothing could be set. One request per window plus one tree walk. */
    static bool setInputPassThrough (juce::Component& component, bool passThrough);

    /** Number of rectangles in the window's input region, or -1 when it cannot be read.
        0 means the window lets every click through. For tests and diagnostics. */
    static int inputRegionRectangleCount (juce::Component& component);

    /** True while a pointer button (1 to 5) is held, as the X server sees it right now.
        Use this, not JUCE's real-time modifiers, for anything asked on every tick: asking JUCE
        makes it take the keyboard modifiers of the next key press from the server at the time
        that press is handled, so a Ctrl+key handled after Ctrl went up (a busy moment, a quick
        typist, a key sent by a tool) arrives without its Ctrl. One round trip. */
    static bool isAnyPointerButtonDownRealtime();

    /** Makes JUCE handle the events that a round trip on its display connection (a query
        made outside JUCE's own event handling: a timer, a message) has read from the socket
        into Xlib's queue. JUCE handles its connection only when the socket is readable, so
        such events (a click, a key) would otherwise wait there until the X server next sends
        something, which may be never. Cheap when the queue is empty (no I/O); when it is not,
        the events are handled on the next round of the message loop, not within this call. */
    static void handOverQueuedEvents();

    /** Adds or removes _NET_WM_STATE_ABOVE through the window manager, without re-creating
        the window (JUCE's setAlwaysOnTop re-creates it and loses the native state). Without
        a window manager this does nothing visible. */
    static bool setKeptAbove (juce::Component& component, bool above);

    /** True when some client owns the compositing-manager selection _NET_WM_CM_S<screen>. */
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
        pixels; nothing when there is no window. One round trip. */
    static std::optional<juce::Point<int>> windowPositionOnScreen (juce::Component& component);

    /** Hands a move of the window, started by pressing `button` at `pointer` (root-window
        pixels) and still held, to the window manager (_NET_WM_MOVERESIZE): the pointer grab
        is released so the window manager can take it, and it moves the window until the
        button goes up. For window managers that ignore a client's own position requests. */
    static bool beginWindowManagerMove (juce::Component& component, juce::Point<int> pointer, int button);
};

#pragma once

#include "tools/PendingFile.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>

/**
    Drags files to other programs over the X drag-and-drop protocol (XDND, version 5 and
    older ones down to 3), on a display connection of its own. This header includes no X11
    header; XdndDragSession.cpp is an X11-only unit.

    A drag takes the pointer (with a drag cursor) and the keyboard, owns the XdndSelection
    and offers the files as text/uri-list (percent-encoded file URIs, each line ending in
    CR LF), as plain text (the paths) and through TARGETS, the list of those types that the
    compositors' bridges to Wayland ask for first. It finds the XdndAware window under the
    pointer (through its XdndProxy when it names one), agrees on the lower of both protocol
    versions, keeps at most one XdndPosition waiting for its XdndStatus, drops where the
    target accepts and waits for XdndFinished. A release over a window that refused, over no
    aware window, Escape, a target that never answers (time-outs) or a lost selection end the
    drag as not taken.

    After a drag the session keeps the selection and keeps answering requests for it, so a
    target may still read the data after it said it finished, until the next drag or until
    the session goes.

    A file still being written (a PendingFile) is offered at once: requests for its data are
    held until the writing ends and answered then; once the writing failed they are refused
    and a drop is refused (finished as `refused`).

    Message thread only. Events arrive through the message loop (a file-descriptor callback
    on the connection) and a timer that watches the time-outs. Allocates while a drag starts.
*/
class XdndDragSession
{
public:
    /** How a drag ended. */
    enum class Outcome
    {
        accepted, // the target took the drop and said so
        refused,  // the target refused the data (status or finished said so)
        noTarget, // released where no window takes drops
        timedOut, // the target stopped answering (a target that read the data after the drop
                  // and never said it finished counts as accepted)
        cancelled // Escape, or another program took the selection
    };

    struct Timeouts
    {
        /** How long a target may take to answer a position once the button is up. */
        int statusMs = 2000;
        /** How long a target may take to say it finished after the drop. */
        int finishedMs = 10000;
    };

    struct Callbacks
    {
        /** The pointer was let go (release or Escape), at this root-window position:
            the pointer grab is over and the program gets its pointer back. */
        std::function<void (juce::Point<int> rootPosition)> released;
        /** The drag is over. Called last, once per drag; it must not destroy the session. */
        std::function<void (Outcome)> finished;
    };

    /** The version this source speaks. */
    static constexpr int protocolVersion = 5;
    /** The oldest version of a target this source talks to. */
    static constexpr int oldestTargetVersion = 3;

    XdndDragSession();
    explicit XdndDragSession (Timeouts timeouts);
    ~XdndDragSession();

    /** Starts dragging the files while a mouse button is held. `ownWindow` (the X window of
        the program's top-level, or 0) never counts as a target, and the pointer grab it holds
        from the press is released. False when the drag could not start: no display, no
        files, a drag already running, or the pointer or selection could not be taken. */
    bool begin (const juce::Array<juce::File>& files, std::uint64_t ownWindow, Callbacks callbacks);
    /** The same for one file that may still be being written. */
    bool begin (std::shared_ptr<PendingFile> file, std::uint64_t ownWindow, Callbacks callbacks);

    bool isDragging() const noexcept;

    /** The text/uri-list data: one percent-encoded file URI per file, each line ending in
        CR LF. Pure; any thread. */
    static juce::String uriList (const juce::Array<juce::File>& files);
    /** The plain-text data: the full paths, one per line (newline between them). Pure. */
    static juce::String plainText (const juce::Array<juce::File>& files);
    /** The version both sides speak, or 0 when the target is too old to talk to. Pure. */
    static int negotiatedVersion (int targetVersion) noexcept;

private:
    struct Connection;
    std::unique_ptr<Connection> connection;
    Timeouts timeouts;

    JUCE_DECLARE_NON_COPYABLE (XdndDragSession)
};

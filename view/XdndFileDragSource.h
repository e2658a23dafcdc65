#pragma once

#include "view/ExternalFileDragSource.h"
#include "view/SystemFileDragSource.h"
#include "view/XdndDragSession.h"

/**
    The file drag of the program: its own XDND drag source (XdndDragSession), which answers
    what Wayland compositors' bridges ask and tells whether the target took the file. Where
    that drag cannot start (no connection of its own to the display) JUCE's drag takes over.

    Message thread only; the drags are started from inside a mouse-drag event while the
    button is held.
*/
class XdndFileDragSource final : public ExternalFileDragSource
{
public:
    XdndFileDragSource() = default;
    /** With time-outs of its own (tests use short ones). */
    explicit XdndFileDragSource (XdndDragSession::Timeouts timeouts);

    bool startDrag (const juce::File& file, juce::Component& sourceComponent, Finished finished) override;
    /** The XDND drag starts at once and answers the target's request for the data once the
        file is complete; JUCE's drag (the fallback) waits for the whole file first. */
    bool startDragWhileWriting (std::shared_ptr<PendingFile> pending, juce::Component& sourceComponent,
                                Finished finished) override;

    /** Gives the component's window the button release it did not see while the drag held
        the pointer, at this root-window (physical) position. */
    static void giveBackPointer (juce::Component* sourceComponent, juce::Point<int> rootPosition);

private:
    XdndDragSession session;
    SystemFileDragSource fallback;
};

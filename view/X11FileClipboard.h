#pragma once

#include "tools/PendingFile.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/**
    Puts a file on the desktop's clipboard (the X CLIPBOARD selection), so that pasting in a
    file manager or an audio program takes the file itself: it is offered as text/uri-list,
    as x-special/gnome-copied-files ("copy" and the URI, as GNOME's and most other file
    managers read it) and as the path in plain text (UTF8_STRING, text/plain). This header
    includes no X11 header; X11FileClipboard.cpp is an X11-only unit.

    The selection is owned from a window on a display connection of its own, whose events
    are read by the message loop (a file-descriptor callback), so no round trip touches
    JUCE's connection. A file still being written is offered at once: requests for its data
    are held until the writing ends (see X11SelectionOffer). The file stays offered until
    another program takes the clipboard or the next copy; the previous copy's file is then
    deleted.

    Message thread only. copy() allocates and makes round trips on the private connection.
*/
class X11FileClipboard
{
public:
    X11FileClipboard();
    ~X11FileClipboard();

    /** Takes the clipboard and offers the file; `written` hears how its writing ended (not
        when this returns false). False when there is no X display or the clipboard could
        not be taken. */
    bool copy (std::shared_ptr<PendingFile> file, PendingFile::Listener written);

    /** True while this object owns the clipboard (it learns of a loss as the message loop
        runs). */
    bool ownsClipboard() const noexcept;

    /** The x-special/gnome-copied-files data: "copy", then each file's URI, one per line.
        Pure; any thread. */
    static juce::String gnomeCopiedFiles (const juce::Array<juce::File>& files);

private:
    struct Connection;
    std::unique_ptr<Connection> connection;

    JUCE_DECLARE_NON_COPYABLE (X11FileClipboard)
};

#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <thread>

/**
    One save dialog asked of the desktop portal (org.freedesktop.portal.FileChooser.SaveFile
    on the session bus), run with GDBus on a thread of its own with its own GLib main loop,
    so the caller's thread never waits for the bus or the dialog.

    The request subscribes to its Request object's Response signal before it calls, on the
    path the portal will choose (from the connection's unique name and a handle token), so
    an answer cannot slip by. A portal that has not accepted the call within the given time
    counts as absent: the request is closed and the answer says the portal is unavailable.
    Once the portal has accepted the call the dialog is the user's, for as long as it takes.

    Made and destroyed on one thread (the message thread). The answer callback runs at most
    once, on the request's own thread; it must not block and must not destroy the request.
*/
class PortalSaveRequest
{
public:
    /** What the dialog shows and where it opens. */
    struct Dialog
    {
        juce::String parentWindow; // "x11:<window id in hex>", or empty
        juce::String title;
        juce::String acceptLabel;
        juce::String currentName;
        juce::File currentFolder;
        juce::String filterName;
        juce::String filterPattern; // one glob, such as "*.wav"
    };

    enum class Outcome
    {
        chosen,     // the user chose `file`
        cancelled,  // the user closed the dialog without choosing
        unavailable // no portal answered, or it failed: `reason` says why
    };

    struct Answer
    {
        Outcome outcome = Outcome::unavailable;
        juce::File file;
        juce::String reason;
    };

    using AnswerCallback = std::function<void (Answer)>;

    static constexpr int defaultAcceptTimeoutMs = 4000;

    /** The session bus's address from DBUS_SESSION_BUS_ADDRESS, else the socket "bus" in
        XDG_RUNTIME_DIR when it exists; empty when neither (nothing is started to provide
        one). Any thread; reads the environment and the file system. */
    static juce::String sessionBusAddress();

    /** Starts the request's thread at once. `busAddress` empty: the answer is
        `unavailable` without any connection attempt. Allocates, starts a thread. */
    PortalSaveRequest (juce::String busAddress, Dialog dialog, AnswerCallback answer,
                       int acceptTimeoutMs = defaultAcceptTimeoutMs);

    /** Closes a dialog that is still open (no answer comes then), stops the thread and
        waits for it, which takes no longer than a round trip to the bus. */
    ~PortalSaveRequest();

    PortalSaveRequest (const PortalSaveRequest&) = delete;
    PortalSaveRequest& operator= (const PortalSaveRequest&) = delete;

private:
    struct Worker;
    std::unique_ptr<Worker> worker;
    std::thread thread;
};

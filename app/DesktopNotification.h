#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <thread>

/**
    Desktop notifications (org.freedesktop.Notifications on the session bus) about saved
    files, each with an "Open folder" action that opens the file's folder in the desktop's
    file manager (`gio open <folder>`, started without a shell).

    GDBus runs on a thread of its own with its own GLib main loop: the connection is made
    there on the first notification and kept, so the action's signal can still come when the
    user clicks later. No notification service, or one that fails, means no notification
    (nothing waits for it, nothing is reported twice: a line on standard error once).

    Made, used and destroyed on one thread (the message thread); `show` never blocks.
*/
class DesktopNotification
{
public:
    static constexpr const char* openFolderAction = "open-folder";
    static constexpr const char* openFolderLabel = "Open folder";

    /** `busAddress` empty: every notification is dropped. Starts the thread. Allocates. */
    explicit DesktopNotification (juce::String busAddress);

    /** Stops the thread and waits for it (no longer than a round trip to the bus). */
    ~DesktopNotification();

    /** Shows `summary` and `body`; with `folder` (not the empty juce::File) the
        notification offers to open it. Hands the work to the thread; allocates. */
    void show (const juce::String& summary, const juce::String& body, const juce::File& folder);

    DesktopNotification (const DesktopNotification&) = delete;
    DesktopNotification& operator= (const DesktopNotification&) = delete;

private:
    struct Worker;
    std::unique_ptr<Worker> worker;
    std::thread thread;
};

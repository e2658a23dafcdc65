#pragma once

#include <juce_core/juce_core.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

/**
    A file that a background job is still writing: its name is known at once, how the
    writing ended comes later. The worker stores the result (setResult); the message thread
    asks for it, waits for it (bounded), or has a listener told of it once (onWritten), which
    the job's completion triggers (announce) or, when the result is already stored, the
    registration itself.

    Shared between the job and its users through std::shared_ptr.
*/
class PendingFile
{
public:
    using Listener = std::function<void (juce::Result written)>;

    explicit PendingFile (juce::File fileBeingWritten) : file (std::move (fileBeingWritten)) {}

    const juce::File& getFile() const noexcept { return file; }

    /** The writing ended: ok once the file is complete under its name, otherwise why not.
        Once; the first result counts. Any thread; locks, wakes waiters. */
    void setResult (juce::Result result);

    /** How the writing ended; nothing while it goes on. Any thread; locks. */
    std::optional<juce::Result> getResult() const;

    /** Waits at most `timeoutMs` for the end; nothing when it has not come. Any thread;
        blocks; locks. */
    std::optional<juce::Result> waitForResult (int timeoutMs) const;

    /** Replaces who hears how the writing ended (each listener is told once); an empty
        function stops telling. When the result is already stored the listener is told at
        once (from in here). Message thread. */
    void onWritten (Listener listener);

    /** Tells the listener, if there is one and nothing was told yet; called by the writing
        job's completion. Message thread. */
    void announce();

private:
    const juce::File file;
    mutable std::mutex mutex;
    mutable std::condition_variable ended;
    std::optional<juce::Result> result; // under the mutex
    Listener listener;                  // message thread
    bool told = false;                  // message thread
};

/*
 * Stores one write result under a mutex and wakes bounded waiters on the condition variable;
 * onWritten and announce, on the message thread, read it through getResult and tell each
 * registered listener at most once, guarded by told.
 */
#include "tools/PendingFile.h"

#include <chrono>

void PendingFile::setResult (juce::Result writeResult)
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        if (result.has_value())
            return;

        result = std::move (writeResult);
    }

    // Notified after the lock is released, so woken waiters do not at once block on the mutex.
    ended.notify_all();
}

std::optional<juce::Result> PendingFile::getResult() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return result;
}

std::optional<juce::Result> PendingFile::waitForResult (int timeoutMs) const
{
    std::unique_lock<std::mutex> lock (mutex);
    ended.wait_for (lock, std::chrono::milliseconds (timeoutMs), [this] { return result.has_value(); });
    return result;
}

void PendingFile::onWritten (Listener newListener)
{
    listener = std::move (newListener);
    told = false;

    if (getResult().has_value())
        announce();
}

void PendingFile::announce()
{
    const auto known = getResult();
    if (told || ! known.has_value() || ! listener)
        return;

    told = true;
    auto toTell = listener; // the listener may replace itself
    toTell (*known);
}

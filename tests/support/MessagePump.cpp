#include "support/MessagePump.h"

#include <juce_events/juce_events.h>

// JUCE's own one-message step (the Linux message loop); the library is built without
// modal loops, so runDispatchLoopUntil is not available.
namespace juce::detail
{
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
    constexpr int idlePauseMilliseconds = 1;

    /** Delivers every message that is due, then rests a moment when there was none. */
    void dispatchPendingMessages()
    {
        if (! juce::detail::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (idlePauseMilliseconds);
    }
} // namespace

bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMilliseconds)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
            return condition();

        dispatchPendingMessages();
    }

    return true;
}

void pumpMessagesFor (int milliseconds)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    while (juce::Time::getMillisecondCounter() < deadline)
        dispatchPendingMessages();
}

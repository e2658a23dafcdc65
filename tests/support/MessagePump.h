#pragma once

#include <functional>

/**
    Runs the JUCE message loop in short slices until the condition holds or the time
    is up; returns the condition's last value. Message thread only. Generous timeouts
    keep tests robust on a loaded machine; the wait ends as soon as the condition holds.
*/
bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMilliseconds = 5000);

/** Runs the JUCE message loop for the given time. Message thread only. */
void pumpMessagesFor (int milliseconds);

#pragma once

#include <chrono>

/**
    A moment by which an instance channel exchange must be over, on the steady clock: its
    64-bit nanosecond count neither wraps nor jumps with the wall clock, so a deadline
    holds however long the system has been up.

    A plain value; any thread; never allocates or locks.
*/
class ChannelDeadline
{
public:
    using Clock = std::chrono::steady_clock;

    ChannelDeadline (Clock::time_point start, std::chrono::milliseconds timeout) : end (start + timeout) {}

    /** `timeoutMs` from now. */
    static ChannelDeadline afterMs (int timeoutMs) { return { Clock::now(), std::chrono::milliseconds (timeoutMs) }; }

    bool hasPassed (Clock::time_point now = Clock::now()) const noexcept { return now >= end; }

    /** Whole milliseconds left (rounded up, so a wait never ends just short of the
        deadline), 0 once it has passed; at most `limitMs`, for poll(). */
    int remainingMs (Clock::time_point now = Clock::now(), int limitMs = maximumWaitMs) const noexcept
    {
        if (hasPassed (now))
            return 0;

        const auto left = std::chrono::ceil<std::chrono::milliseconds> (end - now).count();
        return left > limitMs ? limitMs : static_cast<int> (left);
    }

    static constexpr int maximumWaitMs = 24 * 60 * 60 * 1000;

private:
    Clock::time_point end;
};

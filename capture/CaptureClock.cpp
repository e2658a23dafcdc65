#include "capture/CaptureClock.h"

#include <algorithm>
#include <chrono>

namespace
{
    constexpr int64_t microsecondsPerSecond = 1000000;
}

CaptureClock::CaptureClock() : slots (std::make_unique<Slot[]> (slotCount)) {}

int64_t CaptureClock::nowMicroseconds() noexcept
{
    using namespace std::chrono;
    return duration_cast<microseconds> (system_clock::now().time_since_epoch()).count();
}

void CaptureClock::stamp (int64_t endFrame, int64_t wallMicroseconds) noexcept
{
    const auto index = stampsWritten.load (std::memory_order_relaxed);
    auto& slot = slots[(size_t) (index % slotCount)];

    // An odd sequence marks the slot as being rewritten.
    const auto sequence = slot.sequence.load (std::memory_order_relaxed);
    slot.sequence.store (sequence + 1, std::memory_order_relaxed);
    std::atomic_thread_fence (std::memory_order_release);
    slot.endFrame.store (endFrame, std::memory_order_relaxed);
    slot.wallMicroseconds.store (wallMicroseconds, std::memory_order_relaxed);
    slot.sequence.store (sequence + 2, std::memory_order_release);

    stampsWritten.store (index + 1, std::memory_order_release);
}

std::optional<CaptureClock::Stamp> CaptureClock::readSlot (const Slot& slot) noexcept
{
    const auto before = slot.sequence.load (std::memory_order_acquire);
    if ((before & 1) != 0)
        return std::nullopt;

    const Stamp stamp { slot.endFrame.load (std::memory_order_relaxed),
                        slot.wallMicroseconds.load (std::memory_order_relaxed) };
    std::atomic_thread_fence (std::memory_order_acquire);

    if (slot.sequence.load (std::memory_order_relaxed) != before)
        return std::nullopt;

    return stamp;
}

int64_t CaptureClock::timeFrom (const Stamp& stamp, int64_t frame) noexcept
{
    return stamp.wallMicroseconds - (stamp.endFrame - frame) * microsecondsPerSecond / sampleRate;
}

std::optional<int64_t> CaptureClock::wallMicrosecondsAt (int64_t frame) const noexcept
{
    const auto written = stampsWritten.load (std::memory_order_acquire);
    const auto oldest = written > slotCount ? written - slotCount : 0;

    // A block can only arrive late (the capture thread was held up, the server sent several
    // at once), never early: of the times the block holding the frame and every later block
    // give it, the earliest is the truest. A later gap in the audio only makes the blocks
    // after it give later times, so it never wins.
    std::optional<int64_t> earliest;
    std::optional<Stamp> newest;
    for (auto index = written - 1; index >= oldest; --index)
    {
        const auto stamp = readSlot (slots[(size_t) (index % slotCount)]);
        if (! stamp.has_value())
            continue;

        if (! newest.has_value())
            newest = stamp;

        if (stamp->endFrame <= frame)
            break; // blocks before the frame's own know nothing of a gap in between

        const auto time = timeFrom (*stamp, frame);
        earliest = earliest.has_value() ? std::min (*earliest, time) : time;
    }

    // A frame past the newest block is counted on from it.
    if (! earliest.has_value() && newest.has_value())
        return timeFrom (*newest, frame);

    return earliest;
}

#include "capture/CaptureClock.h"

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

    // From the newest stamp back: the block holding the frame is the oldest stamp that
    // still ends after it.
    std::optional<Stamp> holding;
    for (auto index = written - 1; index >= oldest; --index)
    {
        const auto stamp = readSlot (slots[(size_t) (index % slotCount)]);
        if (! stamp.has_value())
            continue;

        if (stamp->endFrame <= frame)
            return timeFrom (holding.value_or (*stamp), frame);

        holding = stamp;
    }

    if (! holding.has_value())
        return std::nullopt;

    return timeFrom (*holding, frame);
}

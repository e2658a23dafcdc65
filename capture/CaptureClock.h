#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

/**
    Maps captured frame numbers to the wall-clock time at which they were captured.

    The capture thread stamps every block it stores with the frame number just past the
    block and the wall clock as it arrives (the block's last frame was captured just
    before). A frame's time is a stamp's time less the frames from the frame to that
    stamp's block end. The stamps live in a ring of atomics, each slot guarded by a
    sequence number, so the writer never waits and readers never lock; a reader that
    meets a slot being rewritten skips it.

    Times are microseconds since the Unix epoch (the system clock, as juce::Time has it).
*/
class CaptureClock
{
public:
    /** The rate the frames are counted at (the rolling buffer's). */
    static constexpr int64_t sampleRate = 48000;

    /** Slots in the ring: at the largest block (1024 frames) over two minutes of audio. */
    static constexpr int slotCount = 8192;

    /** Message thread, before capture starts. Allocates the ring. */
    CaptureClock();

    /** The system clock now, in microseconds since the epoch. Any thread; no allocation,
        no lock. */
    static int64_t nowMicroseconds() noexcept;

    /** Capture thread only. Records that the frames before `endFrame` ended at
        `wallMicroseconds`. Lock-free, allocation-free. */
    void stamp (int64_t endFrame, int64_t wallMicroseconds) noexcept;

    /** Any thread, also while the capture thread stamps. The wall-clock time of `frame`:
        the earliest that the stamps of the block holding it and of the blocks after it give
        (counted back at the sample rate; blocks only ever arrive late), or, for a frame past
        the newest block, counted on from that one; empty before the first stamp. A frame
        older than the ring is counted back from the oldest stamp held. Lock-free,
        allocation-free; reads at most every slot once. */
    std::optional<int64_t> wallMicrosecondsAt (int64_t frame) const noexcept;

private:
    struct Slot
    {
        std::atomic<uint64_t> sequence { 0 };
        std::atomic<int64_t> endFrame { 0 };
        std::atomic<int64_t> wallMicroseconds { 0 };
    };

    struct Stamp
    {
        int64_t endFrame = 0;
        int64_t wallMicroseconds = 0;
    };

    /** Any thread. The stamp in `slot`, or empty while it is being rewritten. */
    static std::optional<Stamp> readSlot (const Slot& slot) noexcept;

    /** The time of `frame` counted from a stamp at the sample rate. */
    static int64_t timeFrom (const Stamp& stamp, int64_t frame) noexcept;

    std::unique_ptr<Slot[]> slots;
    std::atomic<int64_t> stampsWritten { 0 };
};

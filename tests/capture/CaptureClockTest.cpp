#include "capture/CaptureClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
    constexpr int64_t microsecondsPerBlock = 20000; // 960 frames at 48 kHz
    constexpr int64_t framesPerBlock = 960;
    constexpr int64_t start = 1772600767000000;

    struct FrameCase
    {
        const char* name;
        int64_t frame;
        int64_t expected;
    };
} // namespace

TEST (CaptureClock, FramesTakeTheTimeOfTheBlockHoldingThem)
{
    CaptureClock clock;
    EXPECT_FALSE (clock.wallMicrosecondsAt (0).has_value());

    // Three blocks in a row, then a pause of a second before the fourth (capture paused,
    // or the stream stalled): frames before the gap keep their own times.
    clock.stamp (960, start + 20000);
    clock.stamp (1920, start + 40000);
    clock.stamp (2880, start + 60000);
    clock.stamp (3840, start + 1080000);

    const FrameCase cases[] = {
        { "first frame", 0, start },
        { "inside the first block", 480, start + 10000 },
        { "first frame of the second block", 960, start + 20000 },
        { "last frame before the gap", 2879, start + 60000 - 20 },
        { "first frame after the gap", 2880, start + 1060000 },
        { "past the newest stamp, counted on", 4320, start + 1090000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto time = clock.wallMicrosecondsAt (c.frame);
        ASSERT_TRUE (time.has_value());
        EXPECT_NEAR ((double) *time, (double) c.expected, 1.0);
    }
}

TEST (CaptureClock, BlocksThatArriveTogetherLateDoNotMakeTheirFramesLate)
{
    CaptureClock clock;
    // Blocks 2 to 6 are held up and arrive together 130 ms in; block 7 comes in time.
    clock.stamp (framesPerBlock, start + microsecondsPerBlock);
    for (int64_t block = 2; block <= 6; ++block)
        clock.stamp (block * framesPerBlock, start + 130000);
    clock.stamp (7 * framesPerBlock, start + 7 * microsecondsPerBlock);

    for (const int64_t frame : { (int64_t) 1000, 3 * framesPerBlock - 1, 6 * framesPerBlock })
    {
        const auto time = clock.wallMicrosecondsAt (frame);
        ASSERT_TRUE (time.has_value());
        EXPECT_NEAR ((double) *time, (double) (start + frame * 1000000 / 48000), 1.0) << frame;
    }
}

TEST (CaptureClock, FramesOlderThanTheRingCountBackFromTheOldestStamp)
{
    CaptureClock clock;
    const int64_t blocks = CaptureClock::slotCount + 10;
    for (int64_t block = 1; block <= blocks; ++block)
        clock.stamp (block * framesPerBlock, start + block * microsecondsPerBlock);

    for (const int64_t frame : { (int64_t) 0, 5 * framesPerBlock, blocks * framesPerBlock - 1 })
    {
        const auto time = clock.wallMicrosecondsAt (frame);
        ASSERT_TRUE (time.has_value());
        EXPECT_NEAR ((double) *time, (double) (start + frame * 1000000 / 48000), 1.0) << frame;
    }
}

TEST (CaptureClockConcurrency, ReadersSeeWholeStampsWhileTheCaptureThreadWrites)
{
    CaptureClock clock;
    std::atomic<bool> done { false };
    std::atomic<int64_t> written { 0 };

    // Every block's time is a fixed function of its frames, so a stamp read half old and
    // half new gives a time off that line.
    std::thread writer (
        [&]
        {
            for (int64_t block = 1; block <= 64 * CaptureClock::slotCount; ++block)
            {
                clock.stamp (block * framesPerBlock, start + block * microsecondsPerBlock);
                written.store (block * framesPerBlock, std::memory_order_release);
            }
            done.store (true);
        });

    int64_t wrong = 0;
    int64_t reads = 0;
    while (! done.load() || reads == 0)
    {
        const auto newest = written.load (std::memory_order_acquire);
        if (newest == 0)
            continue; // nothing stamped yet: nothing to check
        for (const int64_t frame : { newest - 1, newest / 2, newest - 100 * framesPerBlock })
        {
            if (frame < 0)
                continue;
            const auto time = clock.wallMicrosecondsAt (frame);
            ++reads;
            if (! time.has_value() || std::abs (*time - (start + frame * 1000000 / 48000)) > 1)
                ++wrong;
        }
    }
    writer.join();

    EXPECT_EQ (wrong, 0) << "of " << reads << " reads";
}

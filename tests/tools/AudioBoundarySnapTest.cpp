/*
 * Table-driven checks of AudioBoundarySnap on per-block level envelopes of 256 frames each, where
 * 0.001 stands for quiet, 0.5 for sound and -1 for a block without data. A further test checks
 * that SelectionManager orders its ends. Every case carries a name that SCOPED_TRACE attaches to a
 * failure, so the failing row is identified.
 */
#include "tools/AudioBoundarySnap.h"
#include "tools/SelectionManager.h"

#include <gtest/gtest.h>

namespace
{
    constexpr int blockSize = 256;
    // A block with no data, which breaks a run of quiet or sound.
    constexpr float noData = -1.0f;
} // namespace

TEST (AudioBoundarySnap, FindsTheNearestOnsetOrTailWithinReach)
{
    struct Case
    {
        const char* name;
        std::vector<float> envelope;
        int64_t firstFrame;
        int64_t target;
        int64_t maxDistance;
        std::optional<int64_t> expected;
    };

    // Three quiet blocks then sound put the onset at block 3, frame 768. Target 700 is 68 frames
    // from it, so a reach of 67 misses and a reach of 68 hits. The tail envelope likewise puts its
    // boundary at 768.
    const std::vector<float> onset { 0.001f, 0.001f, 0.001f, 0.5f, 0.5f, 0.5f };
    const std::vector<float> tail { 0.5f, 0.5f, 0.5f, 0.001f, 0.001f, 0.001f };

    // In the two-boundary envelope the onset is at 768 and the tail at block 6, frame 1536. Target
    // 1400 is 136 from the tail and 632 from the onset, so the tail wins. Target 1152 is 384 from
    // both, and the earlier one wins. In the gap case the run after noData yields only its tail at
    // block 4, frame 1024.
    const Case cases[] = {
        { "onset after the last quiet block", onset, 0, 700, 1000, 768 },
        { "onset just out of reach", onset, 0, 700, 67, std::nullopt },
        { "onset exactly at the reach", onset, 0, 700, 68, 768 },
        { "onset counted from the first frame", onset, 10000, 10700, 1000, 10768 },
        { "tail at the first of three quiet blocks", tail, 0, 700, 1000, 768 },
        { "steady sound has no boundary", { 0.5f, 0.5f, 0.5f, 0.5f }, 0, 700, 100000, std::nullopt },
        { "a gap between sound and quiet hides the tail",
          { 0.5f, 0.5f, 0.5f, noData, 0.001f, 0.001f, 0.001f },
          0,
          700,
          100000,
          std::nullopt },
        { "fewer than three blocks find nothing", { 0.0f, 0.9f }, 0, 0, 100000, std::nullopt },
        { "no blocks find nothing", {}, 0, 0, 100000, std::nullopt },
        { "blocks between the levels belong to the onset",
          { 0.001f, 0.001f, 0.001f, 0.002f, 0.5f, 0.5f, 0.5f },
          0,
          700,
          1000,
          768 },
        { "the nearer of two boundaries wins",
          { 0.001f, 0.001f, 0.001f, 0.5f, 0.5f, 0.5f, 0.001f, 0.001f, 0.001f },
          0,
          1400,
          10000,
          1536 },
        { "the earlier of two equally near boundaries wins",
          { 0.001f, 0.001f, 0.001f, 0.5f, 0.5f, 0.5f, 0.001f, 0.001f, 0.001f },
          0,
          1152,
          10000,
          768 },
        { "the first run after a gap only sets the phase",
          { noData, 0.5f, 0.5f, 0.5f, 0.001f, 0.001f, 0.001f, noData, 0.5f, 0.5f, 0.5f },
          0,
          1024,
          100000,
          1024 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (AudioBoundarySnap::nearest (c.envelope, c.firstFrame, blockSize, c.target, c.maxDistance),
                   c.expected);
    }
}

TEST (SelectionManager, OrdersItsEndsAndIsActiveOnlyWhenNotEmpty)
{
    SelectionManager selection;
    EXPECT_EQ (selection.startFrame, 0);
    EXPECT_EQ (selection.endFrame, 0);
    EXPECT_FALSE (selection.active);

    // Reversed arguments are stored in order.
    selection.setRange (9, 4);
    EXPECT_EQ (selection.startFrame, 4);
    EXPECT_EQ (selection.endFrame, 9);
    EXPECT_TRUE (selection.active);

    // Equal ends make an empty, inactive selection.
    selection.setRange (5, 5);
    EXPECT_EQ (selection.startFrame, 5);
    EXPECT_EQ (selection.endFrame, 5);
    EXPECT_FALSE (selection.active);
}

TEST (AudioBoundarySnap, FindsTheSoundAroundAFrameFromItsOnsetToItsTail)
{
    using Sound = AudioBoundarySnap::Sound;
    const float q = 0.001f, s = 0.5f;
    // Blocks 0-2 quiet, 3-7 sound, 8-10 quiet, 11-13 sound to the end.
    const std::vector<float> twoSounds { q, q, q, s, s, s, s, s, q, q, q, s, s, s };
    // Converts a block index to its first frame, for example block (8) = 2048.
    const auto block = [] (int index) { return (int64_t) index * blockSize; };

    struct Case
    {
        const char* name;
        std::vector<float> envelope;
        int64_t target;
        std::optional<Sound> expected;
    };
    const Case cases[] = {
        { "inside the first sound", twoSounds, block (5) + 10, Sound { block (3), block (8) } },
        { "on its onset", twoSounds, block (3), Sound { block (3), block (8) } },
        { "the last frame before its tail", twoSounds, block (8) - 1, Sound { block (3), block (8) } },
        { "in the quiet between", twoSounds, block (9), std::nullopt },
        { "in the quiet before", twoSounds, block (1), std::nullopt },
        { "a sound still going runs to the envelope's end", twoSounds, block (12), Sound { block (11), block (14) } },
        { "sound from the envelope's start begins at its first loud block",
          { s, s, s, s, q, q, q },
          block (1),
          Sound { block (0), block (4) } },
        { "steady sound has no onset to find", { s, s, s, s }, block (2), std::nullopt },
        { "nothing but quiet", { q, q, q, q }, block (2), std::nullopt },
        { "empty", {}, 0, std::nullopt },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // With firstFrame 0, frames equal block offsets. Target block (5) + 10 = 1290 lies in the
        // sound from 768 up to its tail at 2048, which is the exclusive end.
        const auto sound = AudioBoundarySnap::soundAround (c.envelope, 0, blockSize, c.target);
        // ASSERT_EQ leaves the test on a mismatch, so the fields below are never read from an
        // empty optional.
        ASSERT_EQ (sound.has_value(), c.expected.has_value());
        if (sound.has_value())
        {
            EXPECT_EQ (sound->startFrame, c.expected->startFrame);
            EXPECT_EQ (sound->endFrame, c.expected->endFrame);
        }
    }
}

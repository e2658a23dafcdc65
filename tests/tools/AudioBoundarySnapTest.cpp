#include "tools/AudioBoundarySnap.h"
#include "tools/SelectionManager.h"

#include <gtest/gtest.h>

namespace
{
    constexpr int blockSize = 256;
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

    const std::vector<float> onset { 0.001f, 0.001f, 0.001f, 0.5f, 0.5f, 0.5f };
    const std::vector<float> tail { 0.5f, 0.5f, 0.5f, 0.001f, 0.001f, 0.001f };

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

    selection.setRange (9, 4);
    EXPECT_EQ (selection.startFrame, 4);
    EXPECT_EQ (selection.endFrame, 9);
    EXPECT_TRUE (selection.active);

    selection.setRange (5, 5);
    EXPECT_EQ (selection.startFrame, 5);
    EXPECT_EQ (selection.endFrame, 5);
    EXPECT_FALSE (selection.active);
}

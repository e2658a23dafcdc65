/*
 * Checks WindowMoveCheck, which judges whether a window manager carried out a requested move by
 * comparing the window's position against the start and the requested target. A move must be long
 * enough to be worth judging. A position within a pixel or two of the target is judged honoured at
 * once. Staying at the start is judged ignored only after enough looks in a row. Once a verdict is
 * reached it is kept.
 */
#include "view/WindowMoveCheck.h"

#include <gtest/gtest.h>

using Verdict = WindowMoveCheck::Verdict;

TEST (WindowMoveCheck, HonouredOnceTheWindowIsWhereItWasAskedToGo)
{
    WindowMoveCheck check;
    const juce::Point<int> start { 100, 100 }, requested { 300, 200 };

    EXPECT_TRUE (check.worthChecking (start, requested));
    // A 3-pixel move is too small to tell a move from no move.
    EXPECT_FALSE (check.worthChecking (start, start + juce::Point<int> (3, 3))); // too short to tell

    // A window manager still catching up says nothing yet.
    EXPECT_EQ (check.judge (start, requested, { 180, 150 }), Verdict::unknown);
    // An offset of (1, -2) from the target still counts as arriving.
    EXPECT_EQ (check.judge (start, requested, requested + juce::Point<int> (1, -2)), Verdict::honoured);
    // Once a verdict exists, the same move is no longer worth checking.
    EXPECT_FALSE (check.worthChecking (start, requested));
    // Decided for good.
    EXPECT_EQ (check.judge (start, requested, start), Verdict::honoured);
}

TEST (WindowMoveCheck, IgnoredOnlyWhenTheWindowStaysAtItsStartLookAfterLook)
{
    WindowMoveCheck check;
    const juce::Point<int> start { 100, 100 }, requested { 300, 200 };

    // Each look at the start below ignoredConfirmations still returns unknown.
    for (int look = 1; look < WindowMoveCheck::ignoredConfirmations; ++look)
        EXPECT_EQ (check.judge (start, requested, start), Verdict::unknown) << look;

    // A late move in between starts the count again.
    EXPECT_EQ (check.judge (start, requested, { 200, 150 }), Verdict::unknown);
    for (int look = 1; look < WindowMoveCheck::ignoredConfirmations; ++look)
        EXPECT_EQ (check.judge (start, requested, start), Verdict::unknown) << look;

    // This is the ignoredConfirmations-th consecutive look, and (1, 1) off the start still counts
    // as the start.
    EXPECT_EQ (check.judge (start, requested, start + juce::Point<int> (1, 1)), Verdict::ignored);
    // The ignored verdict stays, even when the window later reports the requested position.
    EXPECT_EQ (check.judge (start, requested, requested), Verdict::ignored);
}

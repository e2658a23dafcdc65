/*
 * Decides once whether the window manager honours requested moves. A move long enough to tell is
 * judged by where the window landed: near the request means honoured, and repeated landings near
 * the start mean ignored.
 */
#include "view/WindowMoveCheck.h"

bool WindowMoveCheck::near (juce::Point<int> a, juce::Point<int> b) noexcept
{
    return std::abs (a.x - b.x) <= positionTolerance && std::abs (a.y - b.y) <= positionTolerance;
}

bool WindowMoveCheck::worthChecking (juce::Point<int> start, juce::Point<int> requested) const noexcept
{
    return current == Verdict::unknown && start.getDistanceFrom (requested) >= static_cast<float> (telltaleDistance);
}

WindowMoveCheck::Verdict WindowMoveCheck::judge (juce::Point<int> start, juce::Point<int> requested,
                                                 juce::Point<int> actual) noexcept
{
    if (current != Verdict::unknown || ! worthChecking (start, requested))
        return current;

    if (near (actual, requested))
    {
        current = Verdict::honoured;
    }
    else if (near (actual, start))
    {
        // Needs ignoredConfirmations landings at the start with none elsewhere in between. Once a
        // verdict is set, judge returns early, so the verdict never changes.
        if (++seenAtStart >= ignoredConfirmations)
            current = Verdict::ignored;
    }
    else
    {
        seenAtStart = 0;
    }

    return current;
}

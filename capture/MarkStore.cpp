/*
 * Keeps the marks in a vector sorted by frame. add inserts at the upper bound, so marks on the
 * same frame stay in drop order. forgetBefore cuts the sorted prefix below the oldest stored
 * frame, and marksIn rebases the marks inside a range onto the range's start.
 */
#include "capture/MarkStore.h"

#include <algorithm>

const MarkStore::Mark& MarkStore::add (int64_t frame, int64_t wallClockMs, const juce::String& label)
{
    // At the cap the first mark in the vector is dropped before the new one is placed, so the size
    // never exceeds maximumMarks.
    if (marks.size() >= maximumMarks)
        marks.erase (marks.begin());

    const auto after = std::upper_bound (marks.begin(), marks.end(), frame,
                                         [] (int64_t f, const Mark& mark) { return f < mark.frame; });
    return *marks.insert (after, Mark { frame, wallClockMs, label });
}

bool MarkStore::forgetBefore (int64_t oldestStoredFrame) noexcept
{
    // lower_bound keeps a mark that sits exactly on oldestStoredFrame.
    const auto firstKept = std::lower_bound (marks.begin(), marks.end(), oldestStoredFrame,
                                             [] (const Mark& mark, int64_t f) { return mark.frame < f; });
    if (firstKept == marks.begin())
        return false;

    marks.erase (marks.begin(), firstKept);
    return true;
}

std::optional<MarkStore::Mark> MarkStore::newest() const
{
    if (marks.empty())
        return std::nullopt;
    return marks.back();
}

std::vector<MarkStore::MarkInRange> MarkStore::marksIn (int64_t startFrame, int64_t endFrame) const
{
    std::vector<MarkInRange> inside;
    for (const auto& mark : marks)
        if (mark.frame >= startFrame && mark.frame < endFrame)
            inside.push_back ({ mark.frame - startFrame, mark.label, mark.wallClockMs });
    return inside;
}

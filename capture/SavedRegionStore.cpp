/*
 * Keeps saved spans sorted by start and disjoint: add absorbs every span that overlaps or touches
 * the new one and reinserts the union in order, while forgetBefore drops spans ending at or before
 * a frame and trims the first survivor.
 */
#include "capture/SavedRegionStore.h"

#include <algorithm>

void SavedRegionStore::add (int64_t startFrame, int64_t endFrame)
{
    if (endFrame <= startFrame)
        return;

    Span merged { startFrame, endFrame };
    std::vector<Span> kept;
    kept.reserve (spans.size() + 1);
    for (const auto& span : spans)
    {
        // The tests are strict, so touching spans merge: with [10, 20) stored, adding [20, 30)
        // gives [10, 30).
        if (span.endFrame < merged.startFrame || span.startFrame > merged.endFrame)
        {
            kept.push_back (span);
            continue;
        }
        merged.startFrame = std::min (merged.startFrame, span.startFrame);
        merged.endFrame = std::max (merged.endFrame, span.endFrame);
    }

    // upper_bound on the start frame puts the union where the start order holds.
    kept.insert (std::upper_bound (kept.begin(), kept.end(), merged,
                                   [] (const Span& a, const Span& b) { return a.startFrame < b.startFrame; }),
                 merged);
    spans = std::move (kept);
}

bool SavedRegionStore::forgetBefore (int64_t oldestStoredFrame) noexcept
{
    bool changed = false;
    auto firstKept = spans.begin();
    while (firstKept != spans.end() && firstKept->endFrame <= oldestStoredFrame)
        ++firstKept;

    if (firstKept != spans.begin())
    {
        spans.erase (spans.begin(), firstKept);
        changed = true;
    }

    // Only the front span can still start before the cutoff, because the spans are sorted and
    // disjoint.
    if (! spans.empty() && spans.front().startFrame < oldestStoredFrame)
    {
        spans.front().startFrame = oldestStoredFrame;
        changed = true;
    }
    return changed;
}

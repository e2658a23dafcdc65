#pragma once

#include "capture/MarkStore.h"

#include <cstdint>
#include <optional>
#include <vector>

/**
    What a double-click on the waveform selects when marks are about. Marks shown in the
    view divide the stored audio into spans: a double-click selects the span it falls in,
    from the mark before it (or the oldest stored frame) to the mark after it (or the
    newest). With no mark in view, the double-click is away from marks and selects the
    sound under the pointer instead (AudioBoundarySnap::soundAround), which this leaves
    to the caller.

    Pure: any thread, no allocation, no lock.
*/
class DoubleClickSpan
{
public:
    struct Span
    {
        int64_t startFrame = 0;
        int64_t endFrame = 0;

        bool operator== (const Span& other) const noexcept
        {
            return startFrame == other.startFrame && endFrame == other.endFrame;
        }
    };

    /** Where the view and the buffer stand: frames [oldestStored, newest) are held, the
        plot shows [windowStart, windowEnd]. */
    struct Extent
    {
        int64_t oldestStored = 0;
        int64_t newest = 0;
        int64_t windowStart = 0;
        int64_t windowEnd = 0;
    };

    /** The span between marks around `clickFrame`, or none when no mark is in view (or the
        click is outside the stored audio, or the span would be empty). `marks` are in
        frame order. */
    static std::optional<Span> betweenMarks (const std::vector<MarkStore::Mark>& marks, int64_t clickFrame,
                                             const Extent& extent) noexcept;

    DoubleClickSpan() = delete;
};

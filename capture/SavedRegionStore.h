#pragma once

#include <cstdint>
#include <vector>

/**
    The spans of the rolling buffer that have been saved to a file (by the dialog, a
    drag-out or a request on the instance channel), in absolute frames, so the view can
    shade them until they leave the buffer and the same audio is not saved twice by
    mistake. Overlapping and touching spans are merged.

    Message thread only: no lock. add may allocate; forgetBefore never does.
*/
class SavedRegionStore
{
public:
    struct Span
    {
        int64_t startFrame = 0;
        int64_t endFrame = 0; // exclusive

        bool operator== (const Span& other) const noexcept
        {
            return startFrame == other.startFrame && endFrame == other.endFrame;
        }
    };

    /** Message thread. Records [startFrame, endFrame) as saved; an empty span is ignored. */
    void add (int64_t startFrame, int64_t endFrame);

    /** Message thread. Forgets what lies before `oldestStoredFrame` (a span reaching past
        it is cut there); returns whether anything changed. No allocation. */
    bool forgetBefore (int64_t oldestStoredFrame) noexcept;

    /** Message thread. The saved spans, in frame order, none overlapping or touching. */
    const std::vector<Span>& all() const noexcept { return spans; }

private:
    std::vector<Span> spans;
};

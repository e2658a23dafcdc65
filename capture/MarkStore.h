#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <vector>

/**
    The marks the user dropped on the rolling buffer: each at an absolute frame (so it moves
    with the audio it marks), with the wall-clock time it was dropped and an optional label.
    A mark leaves with its audio: forgetBefore drops the marks older than the oldest stored
    frame.

    Marks are dropped at the buffer's total-frames-written count, read from its atomic
    counter at the moment of the drop: the newest frame while capture runs, the last stored
    frame while it is paused. Nothing here reads a clock to place a mark.

    Message thread only (the key, the instance channel and the view's tick all run there):
    no lock. add allocates; the other writers never do.
*/
class MarkStore
{
public:
    struct Mark
    {
        int64_t frame = 0;       // absolute frame of the rolling buffer
        int64_t wallClockMs = 0; // when it was dropped, ms since 1970
        juce::String label;      // may be empty
    };

    /** A mark inside a frame range, as a file made of that range would carry it. */
    struct MarkInRange
    {
        int64_t offsetFrames = 0; // from the range's first frame
        juce::String label;
        int64_t wallClockMs = 0;
    };

    /** At most this many marks are kept; dropping one more forgets the oldest. */
    static constexpr size_t maximumMarks = 1000;

    /** Message thread. Adds a mark at `frame`, kept in frame order; returns it. Allocates. */
    const Mark& add (int64_t frame, int64_t wallClockMs, const juce::String& label);

    /** Message thread. Forgets the marks before `oldestStoredFrame`; returns whether any
        went. No allocation. */
    bool forgetBefore (int64_t oldestStoredFrame) noexcept;

    /** Message thread. Forgets every mark. */
    void clear() noexcept { marks.clear(); }

    /** Message thread. Every mark, oldest first. */
    const std::vector<Mark>& all() const noexcept { return marks; }

    /** Message thread. The newest mark (the last one on the buffer), if any. */
    std::optional<Mark> newest() const;

    /** Message thread. The marks in [startFrame, endFrame), oldest first, with their offsets
        from startFrame. Allocates the result. */
    std::vector<MarkInRange> marksIn (int64_t startFrame, int64_t endFrame) const;

private:
    std::vector<Mark> marks;
};

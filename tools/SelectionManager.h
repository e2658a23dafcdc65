#pragma once

#include <algorithm>
#include <cstdint>

/**
    The selected range of absolute frames: [startFrame, endFrame).

    A selection exists when `active` is true and endFrame > startFrame; code that
    clears a selection sets `active` to false and leaves the frames as they are, so
    readers test both. A plain value: no thread rules of its own.
*/
struct SelectionManager
{
    int64_t startFrame = 0;
    int64_t endFrame = 0;
    bool active = false;

    /** Orders the two ends; equal ends give an inactive selection. */
    void setRange (int64_t a, int64_t b) noexcept
    {
        startFrame = std::min (a, b);
        endFrame = std::max (a, b);
        active = endFrame > startFrame;
    }

    /** True when a non-empty range is selected. */
    bool hasSelection() const noexcept { return active && endFrame > startFrame; }
};

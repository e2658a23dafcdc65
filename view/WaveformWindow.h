#pragma once

#include <cstdint>

/**
    The waveform view's window on the rolling buffer, and its arithmetic: which frames
    the plot columns show at a zoom and a pan, how columns and frames map both ways,
    and how frames read as seconds. The view takes one snapshot per use from the
    engine's counters and its own zoom, pan and plot columns.

    Plain value: any thread, no allocation, no locks.
*/
struct WaveformWindow
{
    /** The fewest frames the plot ever spans (two seconds). */
    static constexpr int minimumVisibleFrames = 96000;

    int64_t totalFrames = 0; // frames written since capture began
    int capacityFrames = 0;  // frames the buffer holds
    int zoomFactor = 1;      // 1, 3 or 6
    int64_t panFrames = 0;   // requested distance back from the live edge (clamped on use)
    int plotLeft = 0;        // column of the oldest visible frame
    int plotRight = 1;       // column of the newest visible frame

    /** Columns across the plot, at least one. */
    int plotWidth() const noexcept;
    /** Frames the plot spans at this zoom. */
    int visibleFrames() const noexcept;
    /** How far back the window can go: to the oldest stored frame, never into the future. */
    int64_t maximumPanFrames() const noexcept;
    /** A pan inside [0, maximumPanFrames]. */
    int64_t clampPan (int64_t pan) const noexcept;
    /** The pan actually shown. */
    int64_t effectivePanFrames() const noexcept;
    /** The oldest frame still stored. */
    int64_t oldestStoredFrame() const noexcept;

    int64_t windowStart() const noexcept;
    int64_t windowEnd() const noexcept;

    /** The frame under column x (x clamped to the plot), never below zero. */
    int64_t xToFrame (int x) const noexcept;
    /** The column of a frame (not clamped). */
    int frameToX (int64_t frame) const noexcept;
    /** Frames covered by a number of columns. */
    int64_t columnsToFrames (int64_t columns) const noexcept;
    /** The pan that keeps `anchorFrame` under column x (clamped to the pan range). */
    int64_t panKeepingFrameAt (int64_t anchorFrame, int x) const noexcept;

    /** Seconds from the window's left edge to the frame. */
    double secondsFromWindowStart (int64_t frame) const noexcept;
    /** A frame count in seconds at the capture rate. */
    static double framesToSeconds (int64_t frames) noexcept;
};

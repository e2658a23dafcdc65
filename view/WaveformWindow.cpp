/*
 * Computes the waveform view's frame window from a snapshot. The visible span is the buffer
 * divided by the zoom, but never less than the minimum. The pan, clamped to what the buffer still
 * holds, moves the window back from totalFrames. Columns map linearly to frames across the plot
 * width.
 */
#include "view/WaveformWindow.h"

#include "capture/RollingAudioBuffer.h"

#include <algorithm>

int WaveformWindow::plotWidth() const noexcept { return std::max (plotRight - plotLeft, 1); }

int WaveformWindow::visibleFrames() const noexcept
{
    // Example: a 2,880,000-frame buffer at zoom 6 spans 480,000 frames; a 120,000-frame buffer at
    // zoom 3 gives 40,000, which is raised to 96,000.
    return std::max (capacityFrames / std::max (zoomFactor, 1), minimumVisibleFrames);
}

int64_t WaveformWindow::maximumPanFrames() const noexcept
{
    const int64_t visible = visibleFrames();
    // The lesser of how far writing has gone past one window and how far the buffer reaches past
    // one window. It is negative when the buffer is smaller than the window, and clampPan turns
    // that into zero.
    return std::min (std::max<int64_t> (totalFrames - visible, 0), (int64_t) capacityFrames - visible);
}

int64_t WaveformWindow::clampPan (int64_t pan) const noexcept
{
    return std::clamp<int64_t> (pan, 0, std::max<int64_t> (maximumPanFrames(), 0));
}

int64_t WaveformWindow::effectivePanFrames() const noexcept { return clampPan (panFrames); }

int64_t WaveformWindow::oldestStoredFrame() const noexcept
{
    return std::max<int64_t> (totalFrames - capacityFrames, 0);
}

// Negative until a full window has been written; xToFrame floors its result at zero.
int64_t WaveformWindow::windowStart() const noexcept { return totalFrames - visibleFrames() - effectivePanFrames(); }

int64_t WaveformWindow::windowEnd() const noexcept { return totalFrames - effectivePanFrames(); }

int64_t WaveformWindow::columnsToFrames (int64_t columns) const noexcept
{
    // Integer division rounds toward zero, e.g. 10 columns of a 480-column plot spanning 480,000
    // frames give 10,000 frames.
    return columns * visibleFrames() / plotWidth();
}

int64_t WaveformWindow::xToFrame (int x) const noexcept
{
    const int clampedX = std::clamp (x, plotLeft, std::max (plotLeft, plotRight));
    return std::max<int64_t> (windowStart() + columnsToFrames (clampedX - plotLeft), 0);
}

int WaveformWindow::frameToX (int64_t frame) const noexcept
{
    return plotLeft + (int) ((frame - windowStart()) * plotWidth() / visibleFrames());
}

int64_t WaveformWindow::panKeepingFrameAt (int64_t anchorFrame, int x) const noexcept
{
    const int64_t offset = columnsToFrames (std::clamp (x, plotLeft, std::max (plotLeft, plotRight)) - plotLeft);
    // Solves windowStart + offset = anchorFrame for the pan, since windowStart is totalFrames
    // minus visibleFrames minus the pan.
    return clampPan (totalFrames + offset - anchorFrame - visibleFrames());
}

double WaveformWindow::secondsFromWindowStart (int64_t frame) const noexcept
{
    return framesToSeconds (frame - windowStart());
}

double WaveformWindow::framesToSeconds (int64_t frames) noexcept
{
    return (double) frames / RollingAudioBuffer::sampleRate;
}

#pragma once

/**
    The blink of a paused status: visible for the first second of every two, counted from
    the first paint that saw capture paused. Keeps only that start between paints.
    Message thread only; no allocation, no locks.
*/
class PauseBlink
{
public:
    static constexpr double periodMilliseconds = 2000.0;
    static constexpr double visibleMilliseconds = 1000.0;

    /** Call once per paint with the capture's paused flag and the skin clock's time.
        True while capture runs, or while paused in the visible half of the blink. */
    bool isShown (bool paused, double nowMilliseconds) noexcept;

private:
    bool previousPaintSawPause = false;
    double pauseStartMilliseconds = 0.0;
};

/*
 * Notes when a pause began and shows the paused status only in the first second of every two.
 */
#include "skins/kit/PauseBlink.h"

#include <cmath>

bool PauseBlink::isShown (bool paused, double nowMilliseconds) noexcept
{
    if (paused && ! previousPaintSawPause)
        pauseStartMilliseconds = nowMilliseconds;
    previousPaintSawPause = paused;
    return ! paused || std::fmod (nowMilliseconds - pauseStartMilliseconds, periodMilliseconds) < visibleMilliseconds;
}

#pragma once

#include <functional>

/**
    The millisecond clock a skin's animations read (the pause blink, pulsing dots, an
    animated character). Reads the high-resolution system counter unless a test has put
    its own clock in. Message thread only; reading does not allocate or lock.
*/
class SkinClock
{
public:
    using Source = std::function<double()>;

    SkinClock();

    /** Milliseconds on a steadily rising scale; only differences mean anything. */
    double nowMilliseconds() const;

    /** Tests: read this clock from now on. Allocates. */
    void setForTesting (Source testClock);

private:
    Source source;
};

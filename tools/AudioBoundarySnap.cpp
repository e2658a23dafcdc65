#include "tools/AudioBoundarySnap.h"

#include <algorithm>
#include <cstdlib>

namespace
{
    constexpr float initialFloor = 1.0f;
    constexpr int floorWindow = 3;
    constexpr float quietFactor = 1.5f;
    constexpr float minimumQuietLevel = 0.0015f;
    constexpr float loudFactor = 3.0f;
    constexpr float minimumLoudLevel = 0.003f;
    constexpr int establishingRun = 3;

    enum class Phase
    {
        none,
        quiet,
        loud
    };

    /** Peak level of the quietest stretch of three blocks that all have data. */
    float noiseFloor (const std::vector<float>& envelope)
    {
        float floor = initialFloor;

        for (size_t i = floorWindow - 1; i < envelope.size(); ++i)
        {
            const float a = envelope[i - 2], b = envelope[i - 1], c = envelope[i];
            if (std::min ({ a, b, c }) >= 0.0f)
                floor = std::min (floor, std::max ({ a, b, c }));
        }

        return floor;
    }
} // namespace

std::optional<int64_t> AudioBoundarySnap::nearest (const std::vector<float>& envelope, int64_t firstFrame,
                                                   int blockSize, int64_t targetFrame, int64_t maxDistance)
{
    if (envelope.empty())
        return std::nullopt;

    const float floor = noiseFloor (envelope);
    const float quietLevel = std::max (quietFactor * floor, minimumQuietLevel);
    const float loudLevel = std::max (loudFactor * floor, minimumLoudLevel);

    Phase phase = Phase::none;
    int quietRun = 0;
    int loudRun = 0;
    int64_t lastQuiet = -1;
    int64_t best = maxDistance + 1;
    std::optional<int64_t> result;

    const auto consider = [&] (int64_t candidate)
    {
        const int64_t distance = std::llabs (candidate - targetFrame);
        if (distance < best)
        {
            best = distance;
            result = candidate;
        }
    };

    const auto blockStart = [&] (int64_t index) { return firstFrame + index * (int64_t) blockSize; };

    for (int64_t i = 0; i < (int64_t) envelope.size(); ++i)
    {
        const float x = envelope[(size_t) i];

        if (x < 0.0f)
        {
            phase = Phase::none;
            quietRun = 0;
            loudRun = 0;
            continue;
        }

        quietRun = x <= quietLevel ? quietRun + 1 : 0;
        loudRun = x >= loudLevel ? loudRun + 1 : 0;

        if (quietRun >= establishingRun)
        {
            if (phase == Phase::loud)
                consider (blockStart (i - (establishingRun - 1)));
            phase = Phase::quiet;
            lastQuiet = i;
        }
        else if (loudRun == establishingRun)
        {
            if (phase == Phase::quiet)
                consider (blockStart (lastQuiet + 1));
            phase = Phase::loud;
        }
    }

    return result;
}

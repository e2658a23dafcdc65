/*
 * Finds where sound starts and stops in a block envelope, judged against a noise floor taken from
 * the same envelope. noiseFloor sets the quiet and loud thresholds, and forEachBoundary runs a
 * three-phase walk that reports onsets and tails in frame order. nearest snaps a frame to the
 * closest real boundary. soundAround pairs the latest onset at or before a frame with the first
 * tail after it.
 */
#include "tools/AudioBoundarySnap.h"

#include <algorithm>
#include <cstdlib>

namespace
{
    // Kept when no three consecutive blocks all have data; the thresholds are then 1.5 and 3.0.
    constexpr float initialFloor = 1.0f;
    constexpr int floorWindow = 3;
    // Example: floor 0.01 gives quiet at or below 0.015 and loud at or above 0.03; loud is always
    // twice quiet, so no block counts as both.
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

        // With fewer than three entries the loop never runs and the floor stays at initialFloor.
        for (size_t i = floorWindow - 1; i < envelope.size(); ++i)
        {
            const float a = envelope[i - 2], b = envelope[i - 1], c = envelope[i];
            if (std::min ({ a, b, c }) >= 0.0f)
                floor = std::min (floor, std::max ({ a, b, c }));
        }

        return floor;
    }
    enum class Boundary
    {
        onsetAfterQuiet, // sound starts after established quiet
        onsetAtStart,    // sound established with no quiet before it in the envelope
        tail             // quiet starts after sound
    };

    /** Walks the envelope once, calling found (frame, Boundary) for every boundary in frame
        order; returns whether the envelope ends in sound. No allocation. */
    template <typename Found>
    bool forEachBoundary (const std::vector<float>& envelope, int64_t firstFrame, int blockSize, Found&& found)
    {
        const float floor = noiseFloor (envelope);
        const float quietLevel = std::max (quietFactor * floor, minimumQuietLevel);
        const float loudLevel = std::max (loudFactor * floor, minimumLoudLevel);

        Phase phase = Phase::none;
        int quietRun = 0;
        int loudRun = 0;
        int64_t lastQuiet = -1;

        const auto blockStart = [&] (int64_t index) { return firstFrame + index * (int64_t) blockSize; };

        for (int64_t i = 0; i < (int64_t) envelope.size(); ++i)
        {
            const float x = envelope[(size_t) i];

            // A block without data ends any phase, so runs never bridge a gap and sound after one
            // is reported as onsetAtStart.
            if (x < 0.0f)
            {
                phase = Phase::none;
                quietRun = 0;
                loudRun = 0;
                continue;
            }

            quietRun = x <= quietLevel ? quietRun + 1 : 0;
            loudRun = x >= loudLevel ? loudRun + 1 : 0;

            // Further quiet blocks keep moving lastQuiet; a tail comes only when leaving loud, at
            // the first of its three quiet blocks: quiet blocks 10 to 12 give a tail at block 10.
            if (quietRun >= establishingRun)
            {
                if (phase == Phase::loud)
                    found (blockStart (i - (establishingRun - 1)), Boundary::tail);
                phase = Phase::quiet;
                lastQuiet = i;
            }
            else if (loudRun == establishingRun)
            {
                if (phase == Phase::quiet)
                    found (blockStart (lastQuiet + 1), Boundary::onsetAfterQuiet);
                else if (phase == Phase::none)
                    found (blockStart (i - (establishingRun - 1)), Boundary::onsetAtStart);
                phase = Phase::loud;
            }
        }

        return phase == Phase::loud;
    }
} // namespace

std::optional<int64_t> AudioBoundarySnap::nearest (const std::vector<float>& envelope, int64_t firstFrame,
                                                   int blockSize, int64_t targetFrame, int64_t maxDistance)
{
    if (envelope.empty())
        return std::nullopt;

    // Only distances up to maxDistance qualify, and only a strictly smaller one replaces, so of
    // equal ties the earlier wins: target 1000, boundaries 900 and 1100 gives 900.
    int64_t best = maxDistance + 1;
    std::optional<int64_t> result;

    forEachBoundary (envelope, firstFrame, blockSize,
                     [&] (int64_t candidate, Boundary kind)
                     {
                         // A sound already going where the data starts has no real transition
                         // there, so it is never a snap target.
                         if (kind == Boundary::onsetAtStart)
                             return;
                         const int64_t distance = std::llabs (candidate - targetFrame);
                         if (distance < best)
                         {
                             best = distance;
                             result = candidate;
                         }
                     });

    return result;
}

std::optional<AudioBoundarySnap::Sound> AudioBoundarySnap::soundAround (const std::vector<float>& envelope,
                                                                        int64_t firstFrame, int blockSize,
                                                                        int64_t targetFrame)
{
    if (envelope.empty())
        return std::nullopt;

    bool inSound = false; // an onset at or before the target, with no tail since
    bool found = false;
    Sound sound;

    const bool endsInSound = forEachBoundary (envelope, firstFrame, blockSize,
                                              [&] (int64_t frame, Boundary kind)
                                              {
                                                  if (found)
                                                      return;
                                                  // Every onset at or before the target moves the
                                                  // start, so the latest one wins; later onsets change
                                                  // nothing.
                                                  if (kind != Boundary::tail)
                                                  {
                                                      if (frame <= targetFrame)
                                                      {
                                                          inSound = true;
                                                          sound.startFrame = frame;
                                                      }
                                                      return;
                                                  }
                                                  // A tail at or before the target means the target
                                                  // lies in quiet after that sound.
                                                  if (frame <= targetFrame)
                                                      inSound = false;
                                                  else if (inSound)
                                                  {
                                                      sound.endFrame = frame;
                                                      found = true;
                                                  }
                                              });

    // The sound still runs at the envelope's end, so it ends after the last block: firstFrame 0
    // and 100 blocks of 512 give 51200.
    if (! found && inSound && endsInSound)
    {
        sound.endFrame = firstFrame + (int64_t) envelope.size() * blockSize;
        found = true;
    }
    if (! found)
        return std::nullopt;
    return sound;
}

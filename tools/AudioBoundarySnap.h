#pragma once

#include <cstdint>
#include <optional>
#include <vector>

/**
    Finds sound boundaries (where sound starts after quiet, or quiet starts after
    sound) in a coarse level envelope.

    The envelope has one entry per block of blockSize frames, entry i covering the
    frames from firstFrame + i * blockSize; an entry is the block's peak magnitude, or
    a negative value for a block without data.
*/
class AudioBoundarySnap
{
public:
    /** The boundary closest to targetFrame within maxDistance frames (strictly closer
        than maxDistance + 1), the earliest of equally close ones; none if there is no
        such boundary. Pure: any thread, no allocation, no lock. */
    static std::optional<int64_t> nearest (const std::vector<float>& envelope, int64_t firstFrame, int blockSize,
                                           int64_t targetFrame, int64_t maxDistance);

    AudioBoundarySnap() = delete;
};

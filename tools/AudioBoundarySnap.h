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

    /** One sound: from its onset to the start of the quiet after it (or the envelope's end
        while it still sounds). */
    struct Sound
    {
        int64_t startFrame = 0;
        int64_t endFrame = 0;
    };

    /** The sound that targetFrame lies in: the latest onset at or before it up to the first
        tail after it. Sound already established where the envelope starts begins at its
        first loud block. None when targetFrame lies in quiet or outside the envelope's
        sounds. Pure: any thread, no allocation, no lock. */
    static std::optional<Sound> soundAround (const std::vector<float>& envelope, int64_t firstFrame, int blockSize,
                                             int64_t targetFrame);

    AudioBoundarySnap() = delete;
};

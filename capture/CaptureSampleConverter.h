#pragma once

#include <algorithm>
#include <cstdint>

/**
    Turns a block of captured PCM, described by its byte layout, into two-channel
    float chunks of at most maxChunkFrames frames.

    Plain logic over bytes: no sound-server types, no allocation, no lock. Every
    function may run on any thread; the capture thread uses them for every fragment.
*/
class CaptureSampleConverter
{
public:
    static constexpr int maxChunkFrames = 1024;
    static constexpr int maxBuffers = 2;

    /** The layout of the delivered samples. */
    struct Format
    {
        double sampleRate = 0.0;
        int bitsPerChannel = 0;
        bool isFloat = false;
        bool isBigEndian = false;
        /** The value sits in the most significant bits of a wider container. */
        bool isAlignedHigh = false;
        /** All channels in one buffer, frame after frame; else one buffer per channel. */
        bool isInterleaved = true;
        int bytesPerFrame = 0;
        int channels = 0;
    };

    /** Where the samples are: one buffer when interleaved, else one per channel. */
    struct Buffers
    {
        const uint8_t* data[maxBuffers] = { nullptr, nullptr };
        int byteSize[maxBuffers] = { 0, 0 };
        int count = 0;
    };

    /** True for 16-, 24- and 32-bit integer and 32-bit float layouts in at most two
        buffers; other layouts (8-bit, 64-bit float, ...) are skipped by convertInChunks. */
    static bool canConvert (const Format& format, const Buffers& buffers) noexcept;

    /** One sample of channel `channel` (clamped to the last channel) at frame `frame`,
        scaled to [-1, 1). Two's complement integers, optional byte swap and high
        alignment; a missing buffer gives 0. */
    static float convertSample (const Format& format, const Buffers& buffers, int numFrames, int channel,
                                int frame) noexcept;

    /** Frames [firstFrame, firstFrame + count) of channel 0 and of channel 1 (channel 0 when
        mono), times gain, into left and right. Gives exactly what convertSample gives, with
        the layout worked out once instead of per sample. */
    static void convertFrames (const Format& format, const Buffers& buffers, int numFrames, int firstFrame, int count,
                               float gain, float* left, float* right) noexcept;

    /**
        Converts numFrames frames, multiplies every sample by gain and calls
        deliver (const float* const* channels, int numChannels, int numFrames) once per
        chunk of at most maxChunkFrames two-channel frames. A mono source fills both
        channels. The chunk arrays live on the stack: nothing is allocated.
        Returns the number of chunks delivered (0 when the layout is not convertible).
    */
    template <typename Deliver>
    static int convertInChunks (const Format& format, const Buffers& buffers, int numFrames, float gain,
                                Deliver&& deliver) noexcept
    {
        if (numFrames <= 0 || ! canConvert (format, buffers))
            return 0;

        float left[maxChunkFrames];
        float right[maxChunkFrames];
        const float* const channels[] = { left, right };
        int chunks = 0;

        for (int start = 0; start < numFrames; start += maxChunkFrames)
        {
            const int n = std::min (maxChunkFrames, numFrames - start);

            convertFrames (format, buffers, numFrames, start, n, gain, left, right);
            deliver (channels, 2, n);
            ++chunks;
        }

        return chunks;
    }
};

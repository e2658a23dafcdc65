/*
 * Decodes raw captured PCM bytes into floats. canConvert gates the layouts. convertSample finds
 * one sample's bytes, either by an offset inside the interleaved buffer or in the channel's own
 * buffer, and then either reinterprets a 32-bit float or assembles, shifts, masks and sign-extends
 * an integer. convertFrames gives the same results for a run of frames: planar or missing data
 * falls back to convertSample, and the interleaved layout is otherwise worked out once. The two
 * helpers in the anonymous namespace do the byte-order work both paths share.
 */
#include "capture/CaptureSampleConverter.h"

#include <cstring>
#include <iterator>

namespace
{
    constexpr int bitsPerByte = 8;
    constexpr int largestIntegerContainerBytes = 4;
    constexpr int floatBits = 32;
    // The only bit depths canConvert accepts; any other depth makes convertInChunks deliver
    // nothing.
    constexpr int convertibleBits[] = { 16, 24, 32 };
    constexpr int smallestIntegerBits = 2;
    constexpr int largestIntegerBits = 32;

    // Reverses the order of the four bytes of a word; used when the delivered float is big-endian.
    uint32_t byteSwapped (uint32_t word) noexcept
    {
        return ((word & 0x000000ffu) << 24) | ((word & 0x0000ff00u) << 8) | ((word & 0x00ff0000u) >> 8)
            | ((word & 0xff000000u) >> 24);
    }

    /** Unsigned value of `count` bytes, most significant first when big-endian. */
    uint32_t assembleBytes (const uint8_t* address, int count, bool bigEndian) noexcept
    {
        uint32_t value = 0;

        // Each step shifts the value up a byte and ORs in the next one, so the byte read first
        // ends up most significant; little-endian reads from the highest address down. Example:
        // bytes 0x34 0x12 with count 2, little-endian, give 0x1234.
        if (bigEndian)
            for (int i = 0; i < count; ++i)
                value = (value << bitsPerByte) | address[i];
        else
            for (int i = count - 1; i >= 0; --i)
                value = (value << bitsPerByte) | address[i];

        return value;
    }
} // namespace

bool CaptureSampleConverter::canConvert (const Format& format, const Buffers& buffers) noexcept
{
    // A count above maxBuffers would index past the fixed arrays in Buffers, and zero leaves
    // nothing to read.
    if (buffers.count < 1 || buffers.count > maxBuffers)
        return false;

    return std::find (std::begin (convertibleBits), std::end (convertibleBits), format.bitsPerChannel)
        != std::end (convertibleBits);
}

float CaptureSampleConverter::convertSample (const Format& format, const Buffers& buffers, int numFrames, int channel,
                                             int frame) noexcept
{
    // A zero or negative channel count is treated as one, so the divisions below never divide by
    // zero.
    const int channels = std::max (1, format.channels);
    const uint8_t* address = nullptr;
    int containerBytes = 0;
    int bytesPerSample = 1;

    if (format.isInterleaved)
    {
        const int bytesPerFrame = std::max (1, format.bytesPerFrame);
        // The container is each channel's share of the frame: 8 bytes per frame over 2 channels
        // gives 4-byte containers, even when bitsPerChannel is 24.
        containerBytes = bytesPerFrame / channels;
        bytesPerSample = std::max (1, containerBytes);

        // The channel is clamped to the last one, so asking for channel 1 of a mono stream reads
        // channel 0.
        if (buffers.data[0] != nullptr)
            address = buffers.data[0] + (size_t) frame * (size_t) bytesPerFrame
                + (size_t) std::min (channels - 1, channel) * (size_t) bytesPerSample;
    }
    else
    {
        // Planar data has one buffer per channel, clamped into the buffers present. The container
        // size is the buffer's byte size over the frame count, e.g. 4096 bytes for 1024 frames
        // gives 4.
        const int b = std::clamp (channel, 0, std::max (0, buffers.count - 1));
        containerBytes = numFrames > 0 ? buffers.byteSize[b] / numFrames : 0;
        bytesPerSample = std::max (1, containerBytes);

        if (buffers.data[b] != nullptr)
            address = buffers.data[b] + (size_t) frame * (size_t) bytesPerSample;
    }

    if (address == nullptr)
        return 0.0f;

    const int bits = format.bitsPerChannel;

    if (bits == floatBits && format.isFloat)
    {
        uint32_t word = 0;
        // The float is copied out byte for byte rather than read through a cast pointer, so the
        // address needs no alignment.
        std::memcpy (&word, address, sizeof (word));
        if (format.isBigEndian)
            word = byteSwapped (word);

        float value = 0.0f;
        std::memcpy (&value, &word, sizeof (value));
        return value;
    }

    // Integers must fit in at most four assembled bytes and have 2 to 32 bits; any other layout
    // reads as silence.
    if (containerBytes > largestIntegerContainerBytes || bits < smallestIntegerBits || bits > largestIntegerBits)
        return 0.0f;

    const int count = std::min (std::max (containerBytes, 1), largestIntegerContainerBytes);
    const uint64_t value = assembleBytes (address, count, format.isBigEndian);

    const int containerBits = bytesPerSample * bitsPerByte;
    // With high alignment the value sits in the top bits: a 24-bit sample in a 4-byte container is
    // shifted down by 8 before masking.
    const int shift = format.isAlignedHigh && containerBits > bits ? containerBits - bits : 0;
    const uint64_t signBit = uint64_t { 1 } << (bits - 1);
    const uint64_t mask = (uint64_t { 1 } << bits) - 1;
    const uint64_t v = (value >> shift) & mask;
    // XOR with the sign bit, then subtracting it, sign-extends the value: for 16 bits, 0xFFFF
    // becomes 0x7FFF minus 0x8000, i.e. -1. Dividing by 32768 then maps the range onto [-1, 1).
    const auto s = (int64_t) (v ^ signBit) - (int64_t) signBit;

    return (float) ((double) s / (double) signBit);
}

void CaptureSampleConverter::convertFrames (const Format& format, const Buffers& buffers, int numFrames, int firstFrame,
                                            int count, float gain, float* left, float* right) noexcept
{
    const int channels = std::max (1, format.channels);
    const int rightChannel = channels > 1 ? 1 : 0;
    const int bits = format.bitsPerChannel;

    // Planar or missing interleaved data falls back to per-sample decoding, which does its own
    // clamping and null checks.
    if (! format.isInterleaved || buffers.data[0] == nullptr)
    {
        for (int k = 0; k < count; ++k)
        {
            left[k] = convertSample (format, buffers, numFrames, 0, firstFrame + k) * gain;
            right[k] = convertSample (format, buffers, numFrames, rightChannel, firstFrame + k) * gain;
        }
        return;
    }

    const int bytesPerFrame = std::max (1, format.bytesPerFrame);
    const int containerBytes = bytesPerFrame / channels;
    const int bytesPerSample = std::max (1, containerBytes);
    const uint8_t* frame = buffers.data[0] + (size_t) firstFrame * (size_t) bytesPerFrame;
    // The offset of channel 1 within a frame, or 0 when mono; left always reads at the frame
    // start.
    const size_t rightOffset = (size_t) rightChannel * (size_t) bytesPerSample;

    if (bits == floatBits && format.isFloat)
    {
        for (int k = 0; k < count; ++k, frame += bytesPerFrame)
        {
            uint32_t words[2];
            std::memcpy (&words[0], frame, sizeof (uint32_t));
            std::memcpy (&words[1], frame + rightOffset, sizeof (uint32_t));

            if (format.isBigEndian)
            {
                words[0] = byteSwapped (words[0]);
                words[1] = byteSwapped (words[1]);
            }

            float values[2];
            std::memcpy (values, words, sizeof (values));
            left[k] = values[0] * gain;
            right[k] = values[1] * gain;
        }
        return;
    }

    // The same limits as in convertSample, checked once here, so the whole run becomes silence.
    if (containerBytes > largestIntegerContainerBytes || bits < smallestIntegerBits || bits > largestIntegerBits)
    {
        std::fill (left, left + count, 0.0f);
        std::fill (right, right + count, 0.0f);
        return;
    }

    // Scaling by a power of two is exact, so this equals the double-precision division.
    const int assembled = std::min (std::max (containerBytes, 1), largestIntegerContainerBytes);
    const int containerBits = bytesPerSample * bitsPerByte;
    const int shift = format.isAlignedHigh && containerBits > bits ? containerBits - bits : 0;
    const uint64_t signBit = uint64_t { 1 } << (bits - 1);
    const uint64_t mask = (uint64_t { 1 } << bits) - 1;
    const float scale = 1.0f / (float) signBit;

    const auto toFloat = [&] (const uint8_t* address) noexcept
    {
        // The same assemble, shift, mask and sign-extend steps as convertSample, using the layout
        // values worked out above.
        const uint64_t v = ((uint64_t) assembleBytes (address, assembled, format.isBigEndian) >> shift) & mask;
        return (float) ((int64_t) (v ^ signBit) - (int64_t) signBit) * scale;
    };

    for (int k = 0; k < count; ++k, frame += bytesPerFrame)
    {
        left[k] = toFloat (frame) * gain;
        right[k] = toFloat (frame + rightOffset) * gain;
    }
}

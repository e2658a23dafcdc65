#include "capture/RollingAudioBuffer.h"

#include <algorithm>
#include <limits>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace
{
constexpr int acceptedDurations[] = { 30, 60, 180 };
constexpr float largestFinite = std::numeric_limits<float>::max();

struct Extremes
{
    float minimum = largestFinite;
    float maximum = -largestFinite;
};

/** Folds samples into the extremes; a NaN sample leaves them unchanged. */
inline void foldExtremes (Extremes& e, const float* data, int count) noexcept
{
    int i = 0;
#if defined(__SSE2__)
    if (count >= 8)
    {
        // min(x, acc) returns acc when x is NaN, which is the rule we want.
        auto lo0 = _mm_set1_ps (e.minimum), lo1 = lo0;
        auto hi0 = _mm_set1_ps (e.maximum), hi1 = hi0;

        for (; i + 8 <= count; i += 8)
        {
            const auto a = _mm_loadu_ps (data + i);
            const auto b = _mm_loadu_ps (data + i + 4);
            lo0 = _mm_min_ps (a, lo0);
            lo1 = _mm_min_ps (b, lo1);
            hi0 = _mm_max_ps (a, hi0);
            hi1 = _mm_max_ps (b, hi1);
        }

        alignas (16) float lo[4], hi[4];
        _mm_store_ps (lo, _mm_min_ps (lo0, lo1));
        _mm_store_ps (hi, _mm_max_ps (hi0, hi1));
        e.minimum = std::min ({ lo[0], lo[1], lo[2], lo[3] });
        e.maximum = std::max ({ hi[0], hi[1], hi[2], hi[3] });
    }
#endif
    for (; i < count; ++i)
    {
        const float x = data[i];
        if (x < e.minimum) e.minimum = x;
        if (x > e.maximum) e.maximum = x;
    }
}

inline void storeRun (std::atomic<float>* destination, const float* source, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        destination[i].store (source[i], std::memory_order_relaxed);
}

inline void loadRun (float* destination, const std::atomic<float>* source, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        destination[i] = source[i].load (std::memory_order_relaxed);
}

void lowerTo (std::atomic<float>& cell, float value) noexcept
{
    auto current = cell.load (std::memory_order_relaxed);
    while (current > value && ! cell.compare_exchange_weak (current, value, std::memory_order_relaxed))
    {
    }
}

void raiseTo (std::atomic<float>& cell, float value) noexcept
{
    auto current = cell.load (std::memory_order_relaxed);
    while (current < value && ! cell.compare_exchange_weak (current, value, std::memory_order_relaxed))
    {
    }
}
} // namespace

RollingAudioBuffer::RollingAudioBuffer (int durationSeconds)
{
    setDurationSeconds (durationSeconds);
}

void RollingAudioBuffer::setDurationSeconds (int seconds)
{
    const bool accepted = std::find (std::begin (acceptedDurations), std::end (acceptedDurations), seconds)
                          != std::end (acceptedDurations);
    const int duration = accepted ? seconds : defaultDurationSeconds;

    const int newCapacity = duration * sampleRate;
    const int newBlockCount = newCapacity / framesPerPeakBlock + (newCapacity % framesPerPeakBlock != 0 ? 1 : 0);

    auto newSamples = std::make_unique<std::atomic<float>[]> ((size_t) newCapacity * 2);
    auto newMinimum = std::make_unique<std::atomic<float>[]> ((size_t) newBlockCount);
    auto newMaximum = std::make_unique<std::atomic<float>[]> ((size_t) newBlockCount);
    auto newIndex = std::make_unique<std::atomic<int64_t>[]> ((size_t) newBlockCount);

    for (size_t i = 0; i < (size_t) newCapacity * 2; ++i)
        newSamples[i].store (0.0f, std::memory_order_relaxed);

    for (int i = 0; i < newBlockCount; ++i)
    {
        newMinimum[(size_t) i].store (0.0f, std::memory_order_relaxed);
        newMaximum[(size_t) i].store (0.0f, std::memory_order_relaxed);
        newIndex[(size_t) i].store (-1, std::memory_order_relaxed);
    }

    samples = std::move (newSamples);
    blockMinimum = std::move (newMinimum);
    blockMaximum = std::move (newMaximum);
    blockIndex = std::move (newIndex);
    capacityFrames = newCapacity;
    blockCount = newBlockCount;
    writePosition = 0;
    totalFramesWritten.store (0, std::memory_order_release);
}

void RollingAudioBuffer::write (const float* const* channels, int numChannels, int numFrames) noexcept
{
    if (channels == nullptr || numChannels <= 0 || numFrames <= 0)
        return;

    const int64_t firstFrame = totalFramesWritten.load (std::memory_order_relaxed);
    const float* left = channels[0];
    const float* right = channels[std::min (numChannels, 2) - 1];

    if (left == nullptr || right == nullptr)
        return;

    int position = writePosition;
    int done = 0;

    while (done < numFrames)
    {
        const int run = std::min (capacityFrames - position, numFrames - done);
        storeRun (samples.get() + position, left + done, run);
        storeRun (samples.get() + capacityFrames + position, right + done, run);
        position = (position + run) % capacityFrames;
        done += run;
    }

    writePosition = position;
    updatePeakBlocks (channels, numChannels, firstFrame, numFrames);
    totalFramesWritten.fetch_add (numFrames, std::memory_order_release);
}

void RollingAudioBuffer::updatePeakBlocks (const float* const* channels, int numChannels,
                                           int64_t firstFrame, int numFrames) noexcept
{
    const float* first = channels[0];
    const float* second = channels[std::min (1, numChannels - 1)];

    int offset = 0;
    while (offset < numFrames)
    {
        const int64_t frame = firstFrame + offset;
        const int64_t block = frame / framesPerPeakBlock;
        const int run = (int) std::min<int64_t> ((block + 1) * framesPerPeakBlock - frame, numFrames - offset);

        Extremes extremes;
        foldExtremes (extremes, first + offset, run);
        foldExtremes (extremes, second + offset, run);

        const auto slot = (size_t) (block % blockCount);

        if (blockIndex[slot].load (std::memory_order_relaxed) == block)
        {
            lowerTo (blockMinimum[slot], extremes.minimum);
            raiseTo (blockMaximum[slot], extremes.maximum);
        }
        else
        {
            blockIndex[slot].store (-1, std::memory_order_relaxed);
            std::atomic_thread_fence (std::memory_order_release);
            blockMinimum[slot].store (extremes.minimum, std::memory_order_relaxed);
            blockMaximum[slot].store (extremes.maximum, std::memory_order_relaxed);
            blockIndex[slot].store (block, std::memory_order_release);
        }

        offset += run;
    }
}

juce::AudioBuffer<float> RollingAudioBuffer::copyAbsoluteRange (int64_t startFrame, int64_t endFrame) const
{
    const int64_t total = totalFramesWritten.load (std::memory_order_acquire);
    const int64_t oldest = std::max<int64_t> (0, total - capacityFrames);
    const int64_t start = std::clamp (startFrame, oldest, total);
    const int64_t count = endFrame < start ? 0 : std::min (endFrame, total) - start;

    juce::AudioBuffer<float> result (2, (int) count);
    if (count == 0)
        return result;

    const int index = (int) (start % capacityFrames);
    const int firstRun = (int) std::min<int64_t> (capacityFrames - index, count);
    const int secondRun = (int) count - firstRun;

    for (int channel = 0; channel < 2; ++channel)
    {
        const std::atomic<float>* ring = samples.get() + (size_t) channel * (size_t) capacityFrames;
        float* destination = result.getWritePointer (channel);
        loadRun (destination, ring + index, firstRun);
        loadRun (destination + firstRun, ring, secondRun);
    }

    return result;
}

void RollingAudioBuffer::getWaveformPeaks (std::vector<WaveformPeak>& out, int numColumns,
                                           int64_t startFrame, int64_t endFrame) const
{
    const int columns = std::max (1, numColumns);
    out.assign ((size_t) columns, WaveformPeak { 0.0f, 0.0f, false });

    const int64_t total = totalFramesWritten.load (std::memory_order_acquire);
    const int64_t oldest = total - capacityFrames;
    const int64_t span = std::max (endFrame, startFrame + 1) - startFrame;

    for (int k = 0; k < columns; ++k)
    {
        int64_t from = startFrame + ((int64_t) k * span) / columns;
        int64_t to = startFrame + ((int64_t) (k + 1) * span) / columns;
        from = std::max<int64_t> (std::max (from, oldest), 0);
        to = std::min (to, total);

        WaveformPeak column;

        if (from < to)
        {
            const int64_t lastBlock = (to - 1) / framesPerPeakBlock;
            int64_t block = from / framesPerPeakBlock;
            auto slot = (size_t) (block % blockCount);

            for (; block <= lastBlock; ++block, slot = slot + 1 == (size_t) blockCount ? 0 : slot + 1)
            {
                if (blockIndex[slot].load (std::memory_order_acquire) != block)
                    continue;

                const float low = blockMinimum[slot].load (std::memory_order_relaxed);
                const float high = blockMaximum[slot].load (std::memory_order_relaxed);

                // The producer may have taken the slot over while we read it.
                std::atomic_thread_fence (std::memory_order_acquire);
                if (blockIndex[slot].load (std::memory_order_relaxed) != block)
                    continue;

                column.minimum = std::min (column.minimum, low);
                column.maximum = std::max (column.maximum, high);
                column.hasData = true;
            }
        }

        out[(size_t) k] = column;
    }
}

// Rolling buffer costs beside plain-loop baselines measured in the same run.

#include "BenchmarkRatios.h"
#include "capture/RollingAudioBuffer.h"

#include <cstring>
#include <memory>
#include <vector>

namespace
{
    // Each writeChunk call and each baseline iteration moves one chunk of this many frames per
    // channel.
    constexpr int chunkFrames = 1024;
    constexpr int minuteFrames = 2'880'000;
    constexpr int blockFrames = 256;
    // This is 2,880,000 / 256 = 11,250 blocks. minuteFrames is 2,812.5 chunks, so the baseline
    // ring wraps in the middle of a chunk.
    constexpr int minuteBlocks = minuteFrames / blockFrames;
    constexpr int columns = 1160;

    // Fixed-seed values in [-1, 1), so every run sees the same samples.
    std::vector<float> noise (int frames, int seed)
    {
        juce::Random random (seed);
        std::vector<float> data ((size_t) frames);
        for (auto& x : data)
            x = random.nextFloat() * 2.0f - 1.0f;
        return data;
    }

    std::unique_ptr<RollingAudioBuffer> fullMinute()
    {
        auto buffer = std::make_unique<RollingAudioBuffer> (60);
        const auto left = noise (chunkFrames, 1), right = noise (chunkFrames, 2);
        const float* channels[] = { left.data(), right.data() };
        // The loop stops once at least minuteFrames + chunkFrames frames are written: 2,814
        // chunks, or 2,881,536 frames. That makes total - minuteFrames equal 1,536, so the minute
        // read by the benchmarks starts past frame zero.
        for (int written = 0; written < minuteFrames + chunkFrames; written += chunkFrames)
            buffer->write (channels, 2, chunkFrames);
        return buffer;
    }

    void writeChunk (benchmark::State& state)
    {
        // Prefilled, so the timed writes go into a buffer that already holds more than a minute.
        auto buffer = fullMinute();
        const auto left = noise (chunkFrames, 3), right = noise (chunkFrames, 4);
        const float* channels[] = { left.data(), right.data() };
        for (auto _ : state)
            buffer->write (channels, 2, chunkFrames);
    }
    BENCHMARK (writeChunk);

    /** Baseline: copy both channels into a ring and take min/max per 256 frames, plainly. */
    void writeChunkBaseline (benchmark::State& state)
    {
        // The left channel takes the first minuteFrames floats and the right the second, both
        // written at the same position.
        std::vector<float> ring ((size_t) minuteFrames * 2);
        std::vector<float> minima (minuteBlocks), maxima (minuteBlocks);
        const auto left = noise (chunkFrames, 3), right = noise (chunkFrames, 4);
        size_t position = 0;
        size_t block = 0;

        for (auto _ : state)
        {
            for (size_t done = 0; done < (size_t) chunkFrames;)
            {
                // The chunk is split at the ring's end. At position 2,879,488 the first run is 512
                // frames, position wraps to 0, and the second run copies the remaining 512.
                const size_t run = std::min ((size_t) chunkFrames - done, (size_t) minuteFrames - position);
                for (size_t i = 0; i < run; ++i)
                {
                    ring[position + i] = left[done + i];
                    ring[(size_t) minuteFrames + position + i] = right[done + i];
                }
                done += run;
                position = (position + run) % minuteFrames;
            }

            // A chunk holds four blocks. Each block's single min and max covers both channels, and
            // block wraps after 11,250 entries just as the ring wraps.
            for (int b = 0; b < chunkFrames; b += blockFrames)
            {
                // Starts beyond any sample value, so the first comparison replaces each bound.
                float lo = 3.0e38f, hi = -3.0e38f;
                for (int i = b; i < b + blockFrames; ++i)
                {
                    if (left[(size_t) i] < lo)
                        lo = left[(size_t) i];
                    if (left[(size_t) i] > hi)
                        hi = left[(size_t) i];
                    if (right[(size_t) i] < lo)
                        lo = right[(size_t) i];
                    if (right[(size_t) i] > hi)
                        hi = right[(size_t) i];
                }
                minima[block] = lo;
                maxima[block] = hi;
                block = (block + 1) % minuteBlocks;
            }

            // Marks the stores as used, so neither the copy nor the min/max work can be dropped by
            // the optimiser.
            benchmark::DoNotOptimize (ring.data());
            benchmark::DoNotOptimize (minima.data());
            benchmark::DoNotOptimize (maxima.data());
            benchmark::ClobberMemory();
        }
    }
    BENCHMARK (writeChunkBaseline);

    void waveformPeaksMinute (benchmark::State& state)
    {
        // The timed call folds the last minuteFrames frames into 1160 columns. peaks is declared
        // outside the loop, so every iteration passes the same vector.
        auto buffer = fullMinute();
        const auto total = buffer->getTotalFramesWritten();
        std::vector<RollingAudioBuffer::WaveformPeak> peaks;
        for (auto _ : state)
        {
            buffer->getWaveformPeaks (peaks, columns, total - minuteFrames, total);
            benchmark::DoNotOptimize (peaks.data());
        }
    }
    BENCHMARK (waveformPeaksMinute);

    /** Baseline: fold 11,250 min/max pairs in plain float arrays into 1160 columns. */
    void waveformPeaksBaseline (benchmark::State& state)
    {
        // Seeded noise fills both arrays, so every iteration folds the same values.
        const auto minima = noise (minuteBlocks, 5), maxima = noise (minuteBlocks, 6);
        std::vector<RollingAudioBuffer::WaveformPeak> peaks (columns);
        for (auto _ : state)
        {
            for (int k = 0; k < columns; ++k)
            {
                // Integer division spreads 11,250 blocks over 1160 columns. Column 0 takes blocks
                // 0 to 8 (to = 11,250 / 1160 = 9) and column 1 takes 9 to 18, so each column gets
                // 9 or 10 blocks. The largest product, 1160 × 11,250, fits in int.
                const int from = k * minuteBlocks / columns, to = (k + 1) * minuteBlocks / columns;
                // Every noise value lies in [-1, 1), so the first block's values replace both
                // bounds.
                float lo = 1.0f, hi = -1.0f;
                for (int b = from; b < to; ++b)
                {
                    lo = std::min (lo, minima[(size_t) b]);
                    hi = std::max (hi, maxima[(size_t) b]);
                }
                // The flag is to > from, which is true for every column here.
                peaks[(size_t) k] = { lo, hi, to > from };
            }
            benchmark::DoNotOptimize (peaks.data());
            benchmark::ClobberMemory();
        }
    }
    BENCHMARK (waveformPeaksBaseline);

    void copyMinute (benchmark::State& state)
    {
        auto buffer = fullMinute();
        const auto total = buffer->getTotalFramesWritten();
        for (auto _ : state)
        {
            // Copies the same last minute on each iteration, and the returned buffer is destroyed
            // at the end of it. Channel 1's pointer is kept observable so the copy cannot be
            // dropped.
            auto copy = buffer->copyAbsoluteRange (total - minuteFrames, total);
            benchmark::DoNotOptimize (copy.getReadPointer (1));
        }
    }
    BENCHMARK (copyMinute)->Unit (benchmark::kMillisecond);

    /** Baseline: memcpy of the same bytes into newly allocated memory, as a copy must. */
    void copyMinuteBaseline (benchmark::State& state)
    {
        // Same size as a two-channel minute: 5,760,000 floats, or 23,040,000 bytes.
        const std::vector<float> source ((size_t) minuteFrames * 2, 0.5f);
        for (auto _ : state)
        {
            // Allocated inside the loop, so every iteration pays for fresh memory as well as the
            // copy.
            std::unique_ptr<float[]> destination (new float[(size_t) minuteFrames * 2]);
            std::memcpy (destination.get(), source.data(), source.size() * sizeof (float));
            benchmark::DoNotOptimize (destination.get());
            benchmark::ClobberMemory();
        }
    }
    BENCHMARK (copyMinuteBaseline)->Unit (benchmark::kMillisecond);
} // namespace

int main (int argc, char** argv)
{
    constexpr int repetitions = 9;
    // Each entry pairs a benchmark registered above with its plain-loop baseline by their
    // registered names.
    return runWithRatios (argc, argv,
                          {
                              { "writeChunk", "writeChunkBaseline", 1.0 },
                              { "waveformPeaksMinute", "waveformPeaksBaseline", 1.5 },
                              { "copyMinute", "copyMinuteBaseline", 1.5 },
                          },
                          repetitions);
}

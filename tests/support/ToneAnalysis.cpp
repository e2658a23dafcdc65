#include "support/ToneAnalysis.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
    // Longer than a player running dry for a moment, shorter than the gaps the tests play.
    constexpr int quietFramesThatEndBurst = ToneAnalysis::sampleRate / 10;
    constexpr int shortestBurstFrames = ToneAnalysis::sampleRate / 20;
    constexpr double measuredPortionMargin = 0.15;
    constexpr int playbackBufferMilliseconds = 250;

    double medianOf (std::vector<double>& values)
    {
        const auto middle = values.begin() + (std::ptrdiff_t) (values.size() / 2);
        std::nth_element (values.begin(), middle, values.end());
        return *middle;
    }

    /** Level and frequency from whole cycles (upward zero crossing to the next), taking the median
    cycle: a player that runs dry for a moment puts a stretch of silence into what the sound
    server plays, which would pull down an average over the whole burst but leaves the typical
    cycle alone. Audio the capture itself lost or garbled changes every cycle, and shows. */
    void measure (const float* samples, MeasuredBurst& burst)
    {
        const auto length = burst.endFrame - burst.startFrame;
        const auto from = burst.startFrame + (int64_t) ((double) length * measuredPortionMargin);
        const auto to = burst.endFrame - (int64_t) ((double) length * measuredPortionMargin);

        std::vector<double> periods, meanSquares;
        double lastCrossing = -1.0, sumOfSquares = 0.0;
        int64_t cycleStart = -1;

        for (auto i = from + 1; i < to; ++i)
        {
            if (cycleStart >= 0)
                sumOfSquares += (double) samples[i - 1] * samples[i - 1];

            if (samples[i - 1] < 0.0f && samples[i] >= 0.0f)
            {
                const double position = (double) (i - 1) + samples[i - 1] / (double) (samples[i - 1] - samples[i]);
                if (cycleStart >= 0)
                {
                    periods.push_back (position - lastCrossing);
                    meanSquares.push_back (sumOfSquares / (double) (i - cycleStart));
                }
                lastCrossing = position;
                cycleStart = i;
                sumOfSquares = 0.0;
            }
        }

        if (periods.empty())
            return;

        burst.amplitude = std::sqrt (2.0 * medianOf (meanSquares));
        burst.frequency = (double) ToneAnalysis::sampleRate / medianOf (periods);
    }
    uint32_t wordOf (float value)
    {
        uint32_t word = 0;
        std::memcpy (&word, &value, sizeof (word));
        return word;
    }
} // namespace

std::vector<float> ToneAnalysis::makeInterleavedBursts (const std::vector<ToneBurst>& bursts, double gapSeconds)
{
    const auto gapFrames = (size_t) (gapSeconds * sampleRate);
    std::vector<float> samples (gapFrames * 2, 0.0f);

    for (const auto& burst : bursts)
    {
        const auto frames = (size_t) (burst.seconds * sampleRate);
        for (size_t i = 0; i < frames; ++i)
        {
            const auto value = burst.amplitude
                * (float) std::sin (2.0 * juce::MathConstants<double>::pi * burst.frequency * (double) i / sampleRate);
            samples.push_back (value);
            samples.push_back (value);
        }
        samples.insert (samples.end(), gapFrames * 2, 0.0f);
    }

    return samples;
}

bool ToneAnalysis::writeRawBursts (const juce::File& file, const std::vector<ToneBurst>& bursts, double gapSeconds)
{
    const auto samples = makeInterleavedBursts (bursts, gapSeconds);
    juce::MemoryBlock bytes (samples.size() * sizeof (float));
    for (size_t i = 0; i < samples.size(); ++i)
    {
        const auto word = juce::ByteOrder::swapIfBigEndian (wordOf (samples[i]));
        bytes.copyFrom (&word, sizeof (word) * i, sizeof (word));
    }
    return file.replaceWithData (bytes.getData(), bytes.getSize());
}

juce::String ToneAnalysis::pacatCommand (const juce::File& file, const juce::String& sinkName)
{
    // A playback buffer much shorter than pacat's default 2 s keeps the null sink rendering in
    // blocks of a fraction of a second, so its monitor hands out audio promptly; long enough
    // that a busy machine (sanitizer builds, parallel tests) does not run the player dry, which
    // would put stretches of silence into the bursts.
    return "pacat --raw --format=float32le --rate=48000 --channels=2 --latency-msec="
        + juce::String (playbackBufferMilliseconds) + " --device=" + sinkName.quoted ('\'') + " "
        + file.getFullPathName().quoted ('\'');
}

std::vector<MeasuredBurst> ToneAnalysis::findBursts (const juce::AudioBuffer<float>& audio, float threshold)
{
    std::vector<MeasuredBurst> found;
    if (audio.getNumChannels() < 1)
        return found;

    const float* samples = audio.getReadPointer (0);
    const int64_t total = audio.getNumSamples();
    int64_t start = -1, lastLoud = -1;

    const auto close = [&]
    {
        if (start >= 0 && lastLoud + 1 - start >= shortestBurstFrames)
        {
            MeasuredBurst burst;
            burst.startFrame = start;
            burst.endFrame = lastLoud + 1;
            measure (samples, burst);
            found.push_back (burst);
        }
        start = -1;
    };

    for (int64_t i = 0; i < total; ++i)
    {
        if (std::abs (samples[i]) > threshold)
        {
            if (start < 0)
                start = i;
            lastLoud = i;
        }
        else if (start >= 0 && i - lastLoud > quietFramesThatEndBurst)
        {
            close();
        }
    }

    close();
    return found;
}

double ToneAnalysis::decibels (double measured, double expected) { return 20.0 * std::log10 (measured / expected); }

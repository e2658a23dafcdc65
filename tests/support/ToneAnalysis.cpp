#include "support/ToneAnalysis.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr int quietFramesThatEndBurst = ToneAnalysis::sampleRate / 100;
constexpr int shortestBurstFrames = ToneAnalysis::sampleRate / 20;
constexpr double measuredPortionMargin = 0.15;

void measure (const float* samples, MeasuredBurst& burst)
{
    const auto length = burst.endFrame - burst.startFrame;
    const auto from = burst.startFrame + (int64_t) ((double) length * measuredPortionMargin);
    const auto to = burst.endFrame - (int64_t) ((double) length * measuredPortionMargin);

    double sumOfSquares = 0.0;
    double firstCrossing = -1.0, lastCrossing = -1.0;
    int crossings = 0;

    for (auto i = from; i < to; ++i)
    {
        sumOfSquares += (double) samples[i] * samples[i];

        if (i > from && samples[i - 1] < 0.0f && samples[i] >= 0.0f)
        {
            const double position = (double) (i - 1) + samples[i - 1] / (double) (samples[i - 1] - samples[i]);
            if (firstCrossing < 0.0)
                firstCrossing = position;
            lastCrossing = position;
            ++crossings;
        }
    }

    burst.amplitude = std::sqrt (2.0 * sumOfSquares / (double) std::max<int64_t> (1, to - from));
    burst.frequency = crossings > 1 ? (crossings - 1) * (double) ToneAnalysis::sampleRate / (lastCrossing - firstCrossing)
                                    : 0.0;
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
                               * (float) std::sin (2.0 * juce::MathConstants<double>::pi * burst.frequency * (double) i
                                                   / sampleRate);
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
    // A short playback buffer keeps the null sink rendering in small blocks, so its
    // monitor hands out audio promptly (with pacat's default 2 s, blocks are seconds long).
    return "pacat --raw --format=float32le --rate=48000 --channels=2 --latency-msec=20 --device=" + sinkName.quoted ('\'') + " "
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

double ToneAnalysis::decibels (double measured, double expected)
{
    return 20.0 * std::log10 (measured / expected);
}

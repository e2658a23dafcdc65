#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <vector>

/** One sine burst to play: frequency in Hz, peak amplitude, length in seconds. */
struct ToneBurst
{
    double frequency = 1000.0;
    float amplitude = 0.5f;
    double seconds = 0.5;
};

/** A burst found in captured audio, with its level and frequency measured over its middle. */
struct MeasuredBurst
{
    int64_t startFrame = 0;
    int64_t endFrame = 0;
    double frequency = 0.0;
    double amplitude = 0.0;
};

namespace ToneAnalysis
{
    constexpr int sampleRate = 48000;

    /** Two-channel float samples (interleaved) of the bursts, each after gapSeconds of silence,
    with gapSeconds of silence at the end. */
    std::vector<float> makeInterleavedBursts (const std::vector<ToneBurst>& bursts, double gapSeconds);

    /** Writes makeInterleavedBursts as raw little-endian float32, ready for `pacat --raw`. */
    bool writeRawBursts (const juce::File& file, const std::vector<ToneBurst>& bursts, double gapSeconds);

    /** The pacat command line that plays such a raw file into the given sink. */
    juce::String pacatCommand (const juce::File& file, const juce::String& sinkName);

    /** Sound above `threshold` on the first channel, split where it stays below for 10 ms;
    runs shorter than 50 ms are ignored. Frames count from the start of `audio`. */
    std::vector<MeasuredBurst> findBursts (const juce::AudioBuffer<float>& audio, float threshold);

    /** Amplitude ratio in decibels. */
    double decibels (double measured, double expected);
} // namespace ToneAnalysis

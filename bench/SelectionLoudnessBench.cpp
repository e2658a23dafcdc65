// Times the loudness line of a ten-second selection (integrated loudness and true peak)
// beside libebur128 measuring both of the same audio (its true peak oversamples four times,
// ours sixteen), and prints the ratio of the two, both measured in this run.

#include "BenchmarkRatios.h"
#include "tools/SelectionLoudness.h"

#include <benchmark/benchmark.h>
#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
    constexpr int sampleRate = 48000;
    constexpr int seconds = 10;
    constexpr int channels = 2;

    /** Music-like audio: two tones, noise and a slow level change. */
    const juce::AudioBuffer<float>& tenSecondsOfStereo()
    {
        static const juce::AudioBuffer<float> audio = []
        {
            juce::AudioBuffer<float> a (channels, seconds * sampleRate);
            juce::Random random (5);
            const double pi = juce::MathConstants<double>::pi;
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < a.getNumSamples(); ++i)
                {
                    const double t = (double) i / sampleRate;
                    const double level = 0.4 + 0.3 * std::sin (2.0 * pi * 0.2 * t);
                    a.setSample (c, i,
                                 (float) (level
                                              * (0.5 * std::sin (2.0 * pi * (220.0 + c) * t)
                                                 + 0.3 * std::sin (2.0 * pi * 3520.0 * t))
                                          + 0.1 * (random.nextFloat() - 0.5f)));
                }
            return a;
        }();
        return audio;
    }

    /** Baseline: libebur128's integrated loudness and true peak of the same audio, interleaved
        as it needs. */
    void libebur128LoudnessAndPeak (benchmark::State& state)
    {
        const auto& audio = tenSecondsOfStereo();
        for (auto _ : state)
        {
            std::vector<float> interleaved ((size_t) audio.getNumSamples() * channels);
            for (int i = 0; i < audio.getNumSamples(); ++i)
                for (int c = 0; c < channels; ++c)
                    interleaved[(size_t) i * channels + (size_t) c] = audio.getSample (c, i);

            ebur128_state* meter = ebur128_init (channels, sampleRate, EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
            ebur128_add_frames_float (meter, interleaved.data(), (size_t) audio.getNumSamples());
            double loudness = 0.0, peak = 0.0;
            ebur128_loudness_global (meter, &loudness);
            for (unsigned int c = 0; c < channels; ++c)
            {
                double channelPeak = 0.0;
                ebur128_true_peak (meter, c, &channelPeak);
                peak = std::max (peak, channelPeak);
            }
            benchmark::DoNotOptimize (loudness);
            benchmark::DoNotOptimize (peak);
            ebur128_destroy (&meter);
        }
    }
    BENCHMARK (libebur128LoudnessAndPeak)->Unit (benchmark::kMillisecond);

    void loudnessLine (benchmark::State& state)
    {
        const auto& audio = tenSecondsOfStereo();
        for (auto _ : state)
            benchmark::DoNotOptimize (SelectionLoudness::describe (SelectionLoudness::measure (audio)));
    }
    BENCHMARK (loudnessLine)->Unit (benchmark::kMillisecond);
} // namespace

int main (int argc, char** argv)
{
    constexpr int repetitions = 5;
    return runWithRatios (argc, argv, { { "loudnessLine", "libebur128LoudnessAndPeak", 1.5 } }, repetitions);
}

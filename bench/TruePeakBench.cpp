// Times the true-peak gain on sixty seconds of stereo audio beside libebur128's
// true-peak scan of the same audio, and prints each variant's time as a ratio to
// libebur128's, all measured in this run.

#include "tools/TruePeakNormalizer.h"

#include <benchmark/benchmark.h>
#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace
{
    constexpr int sampleRate = 48000;
    constexpr int seconds = 60;
    constexpr int channels = 2;
    // Every gainForTarget variant is given this same target.
    constexpr float target = -1.0f;
    // Must equal the baseline function's name. printRatios looks up this name plus the
    // "/real_time" suffix that Google Benchmark adds to benchmarks registered with UseRealTime.
    const char* const baselineName = "libebur128TruePeak";

    /** Music-like test audio: two detuned tones, noise and a slow level change. */
    const juce::AudioBuffer<float>& sixtySecondsOfStereo()
    {
        // A function-local static is built once, so synthesis stays out of the timed loops once
        // main has called this, and the fixed seed keeps the audio the same across runs. Level
        // swings between 0.1 and 0.7, and channel c's tone is 220 + c Hz. Sample magnitude stays
        // below 0.7 × 0.8 + 0.05 = 0.61.
        static const juce::AudioBuffer<float> audio = []
        {
            juce::AudioBuffer<float> a (channels, seconds * sampleRate);
            juce::Random random (3);
            const double pi = juce::MathConstants<double>::pi;
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < a.getNumSamples(); ++i)
                {
                    const double t = (double) i / sampleRate;
                    const double level = 0.4 + 0.3 * std::sin (2.0 * pi * 0.1 * t);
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

    const std::vector<float>& interleaved()
    {
        // Frame-major order (L, R, L, R, ...), the layout ebur128_add_frames_float reads. It is
        // built once, so the timed baseline pays nothing for interleaving.
        static const std::vector<float> data = []
        {
            const auto& audio = sixtySecondsOfStereo();
            std::vector<float> d ((size_t) audio.getNumSamples() * channels);
            for (int i = 0; i < audio.getNumSamples(); ++i)
                for (int c = 0; c < channels; ++c)
                    d[(size_t) i * channels + (size_t) c] = audio.getSample (c, i);
            return d;
        }();
        return data;
    }

    void libebur128TruePeak (benchmark::State& state)
    {
        const auto& data = interleaved();
        for (auto _ : state)
        {
            // The meter is created and destroyed inside the loop, so its setup cost is part of
            // every timed iteration.
            ebur128_state* meter = ebur128_init (channels, sampleRate, EBUR128_MODE_TRUE_PEAK);
            // Frames are values / channels: 5,760,000 / 2 = 2,880,000.
            ebur128_add_frames_float (meter, data.data(), data.size() / channels);
            double peak = 0.0;
            for (unsigned c = 0; c < channels; ++c)
            {
                double channelPeak = 0.0;
                ebur128_true_peak (meter, c, &channelPeak);
                // The reported peak is the larger of the two channel peaks.
                peak = std::max (peak, channelPeak);
            }
            benchmark::DoNotOptimize (peak);
            ebur128_destroy (&meter);
        }
    }

    void gainForTarget (benchmark::State& state)
    {
        const auto& audio = sixtySecondsOfStereo();
        for (auto _ : state)
            benchmark::DoNotOptimize (TruePeakNormalizer::gainForTarget (audio, target));
    }

    void gainForTargetWithThreads (benchmark::State& state)
    {
        const auto& audio = sixtySecondsOfStereo();
        for (auto _ : state)
            benchmark::DoNotOptimize (TruePeakNormalizer::gainForTarget (audio, target, (int) state.range (0)));
    }

    void gainForTargetSinglePass (benchmark::State& state)
    {
        const auto& audio = sixtySecondsOfStereo();
        for (auto _ : state)
            benchmark::DoNotOptimize (TruePeakNormalizer::gainForTargetSinglePass (audio, target));
    }

    /** Prints as usual and keeps each benchmark's real time (the median when repeated)
    for the ratios. */
    class RatioReporter final : public benchmark::ConsoleReporter
    {
    public:
        // With repetitions, the library sends one iteration run per repetition and then aggregates
        // that include the median. Without repetitions only iteration runs arrive, and printRatios
        // works out the median itself.
        void ReportRuns (const std::vector<Run>& runs) override
        {
            ConsoleReporter::ReportRuns (runs);
            for (const auto& run : runs)
            {
                const auto name = run.run_name.str();
                // Real time is kept in the run's own unit. Every benchmark here is registered in
                // milliseconds, so the ratios have no unit.
                if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                    medians[name] = run.GetAdjustedRealTime();
                else if (run.run_type == Run::RT_Iteration)
                    samples[name].push_back (run.GetAdjustedRealTime());
            }
        }

        void printRatios()
        {
            // Names with no reported median take their middle sample: the sorted sample at index
            // size / 2. One sample is its own median, and four samples give the third smallest.
            for (auto& [name, times] : samples)
                if (medians.count (name) == 0 && ! times.empty())
                {
                    std::sort (times.begin(), times.end());
                    medians[name] = times[times.size() / 2];
                }

            const auto baseline = medians.find (std::string (baselineName) + "/real_time");
            // If there is no baseline result, for example because a filter skipped it, no ratios
            // are printed at all.
            if (baseline == medians.end())
                return;

            std::printf ("\nTime as a ratio to libebur128's true-peak scan of the same 60 s of stereo"
                         " (%u hardware threads):\n",
                         std::thread::hardware_concurrency());
            // The map keeps the rows sorted by name, and the baseline's own row prints 1.00.
            for (const auto& [name, time] : medians)
                std::printf ("  %-45s %6.2f\n", name.c_str(), time / baseline->second);
        }

    private:
        // Real times of individual runs per name, kept for the fallback median.
        std::map<std::string, std::vector<double>> samples;
        std::map<std::string, double> medians;
    };
} // namespace

BENCHMARK (libebur128TruePeak)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (gainForTarget)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (gainForTargetWithThreads)->Arg (1)->Arg (2)->Arg (4)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (gainForTargetSinglePass)->Unit (benchmark::kMillisecond)->UseRealTime();

int main (int argc, char** argv)
{
    // Flags are parsed first. Both statics are then built here, so no benchmark's first timed
    // iteration pays for them.
    benchmark::Initialize (&argc, argv);
    sixtySecondsOfStereo();
    interleaved();

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    // Called only after every benchmark has run, so all times are in.
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}

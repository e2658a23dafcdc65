#pragma once

// The parts every skin paint benchmark shares: a render state as the view builds it with
// a full minute of busy audio, a selection and a hover; a paint loop for any renderer; and
// a report of each skin's milliseconds per paint beside KAL's at the same width.

#include "skins/WaveformSkinRenderer.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace skinbench
{
    constexpr int designWidth = 1160;

    /** A render state with sixty seconds of busy audio, a selection over the middle fifth
        and the pointer over the plot, at the given width. */
    struct BusyMinute
    {
        BusyMinute (WaveformSkinRenderer& renderer, int width, int designHeight)
        {
            const int height = (int) std::lround ((double) width * designHeight / designWidth);
            state.geometry = renderer.geometryFor ({ 0, 0, width, height });
            const auto columns = (size_t) juce::jmax (1, state.geometry.plotRight - state.geometry.plotLeft);
            juce::Random random (77);
            peaks.resize (columns);
            for (size_t i = 0; i < columns; ++i)
            {
                const auto envelope = 0.2f + 0.75f * std::abs (std::sin ((float) i * 0.031f));
                peaks[i] = { -envelope * random.nextFloat(), envelope * random.nextFloat(), true };
            }
            state.peaks = &peaks;
            state.audioReceived = true;
            state.hasSelection = true;
            const auto plotWidth = state.geometry.plotRight - state.geometry.plotLeft;
            state.selectionStartX = state.geometry.plotLeft + plotWidth * 2 / 5;
            state.selectionEndX = state.geometry.plotLeft + plotWidth * 3 / 5;
            state.selectionStartSeconds = 24.0;
            state.selectionEndSeconds = 36.0;
            state.selectionDurationSeconds = 12.0;
            state.hoverX = state.geometry.plotLeft + plotWidth / 3;
            state.hoverSeconds = 20.0;
            image = juce::Image (juce::Image::ARGB, width, height, true);
        }

        ReplayWaveformRenderState state;
        std::vector<RollingAudioBuffer::WaveformPeak> peaks;
        juce::Image image;
    };

    /** Paints the busy minute with a fresh Renderer at the width of the benchmark's argument.
        One untimed paint first: fonts load and per-size caches fill once, not all day. */
    template <typename Renderer>
    void paintLoop (benchmark::State& run, int designHeight)
    {
        Renderer renderer;
        BusyMinute scene (renderer, (int) run.range (0), designHeight);
        {
            juce::Graphics g (scene.image);
            renderer.paint (g, scene.state);
        }
        for (auto _ : run)
        {
            juce::Graphics g (scene.image);
            renderer.paint (g, scene.state);
            benchmark::DoNotOptimize (scene.image.getPixelAt (0, 0));
        }
    }

    /** Prints the console table, then the skin's time per paint over KAL's at each width
        that has a target, e.g. "Punk Dog paint at 1160 wide: 2.1 ms, 3.4 x KAL (0.6 ms)". */
    class KalRatioReporter : public benchmark::ConsoleReporter
    {
    public:
        /** `subject` and `kal` are benchmark names without the "/width" suffix; targets
            are milliseconds per paint by width (0: print without a target). */
        KalRatioReporter (std::string skinName, std::string subject, std::string kal, std::map<int, double> targets)
            : name (std::move (skinName)), subjectBenchmark (std::move (subject)), kalBenchmark (std::move (kal)),
              targetMilliseconds (std::move (targets))
        {
        }

        void ReportRuns (const std::vector<Run>& runs) override
        {
            ConsoleReporter::ReportRuns (runs);
            for (const auto& r : runs)
                if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                    milliseconds[r.benchmark_name()] = r.GetAdjustedRealTime()
                        * benchmark::GetTimeUnitMultiplier (benchmark::kMillisecond)
                        / benchmark::GetTimeUnitMultiplier (r.time_unit);
        }

        void Finalize() override
        {
            ConsoleReporter::Finalize();
            for (const auto& [width, target] : targetMilliseconds)
            {
                const auto suffix = "/" + std::to_string (width);
                const auto skin = milliseconds.find (subjectBenchmark + suffix);
                const auto kal = milliseconds.find (kalBenchmark + suffix);
                if (skin == milliseconds.end() || kal == milliseconds.end() || kal->second <= 0.0)
                    continue;
                std::cout << name << " paint at " << width << " wide: " << skin->second << " ms, "
                          << skin->second / kal->second << " x KAL (" << kal->second << " ms)";
                if (target > 0.0)
                    std::cout << "  [target " << target << " ms: " << (skin->second <= target ? "met" : "MISSED")
                              << "]";
                std::cout << "\n";
            }
        }

    private:
        std::string name, subjectBenchmark, kalBenchmark;
        std::map<int, double> targetMilliseconds;
        std::map<std::string, double> milliseconds;
    };

    /** main() body of a skin paint benchmark program. */
    inline int runBesideKal (int argc, char** argv, KalRatioReporter& reporter)
    {
        juce::ScopedJuceInitialiser_GUI juce;
        benchmark::Initialize (&argc, argv);
        benchmark::RunSpecifiedBenchmarks (&reporter);
        benchmark::Shutdown();
        return 0;
    }
}

// Cost of one Repair Mouse paint (the composed workshop artwork, glass, grid, colour-ramp
// waveform with its glow, selection band and brass handles, gauge with needle, labels,
// readout and a spark) with a full minute of audio on screen and a selection, at the
// largest window (1160 wide) and the default one (580 wide). The KAL renderer painting the
// same state at the same width is the baseline measured in the same run; the ratio is
// printed at the end. Targets: at most 4 ms per paint at 1160 wide, 1.5 ms at 580.

#include "skins/KalSkin.h"
#include "skins/RepairMouseSkin.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <iostream>
#include <map>

namespace
{
    constexpr int designWidth = 1160;

    /** A render state as the view builds it with sixty seconds of busy audio and a selection. */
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
            image = juce::Image (juce::Image::ARGB, width, height, true);
        }

        ReplayWaveformRenderState state;
        std::vector<RollingAudioBuffer::WaveformPeak> peaks;
        juce::Image image;
    };

    template <typename Renderer>
    void paintLoop (benchmark::State& run, int designHeight, Renderer& renderer)
    {
        BusyMinute scene (renderer, (int) run.range (0), designHeight);
        for (auto _ : run)
        {
            juce::Graphics g (scene.image);
            renderer.paint (g, scene.state);
            benchmark::DoNotOptimize (scene.image.getPixelAt (0, 0));
        }
    }

    void repairMousePaint (benchmark::State& run)
    {
        RepairMouseWaveformRenderer renderer;
        // 62.15 s: the spark burst at its second point while the eyes are shut; every layer is drawn.
        renderer.setClockForTesting ([] { return 62.15 * 1000.0; });
        paintLoop (run, 447, renderer);
    }

    void kalPaint (benchmark::State& run)
    {
        KalRenderer renderer;
        paintLoop (run, 218, renderer);
    }

    /** Prints the console table, then each Repair Mouse time over KAL's at the same width. */
    class RatioReporter : public benchmark::ConsoleReporter
    {
    public:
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
            for (auto [width, target] : { std::pair { 1160, 4.0 }, std::pair { 580, 1.5 } })
            {
                const auto suffix = "/" + std::to_string (width);
                const auto mouse = milliseconds.find ("repairMousePaint" + suffix);
                const auto kal = milliseconds.find ("kalPaint" + suffix);
                if (mouse == milliseconds.end() || kal == milliseconds.end() || kal->second <= 0.0)
                    continue;
                std::cout << "Repair Mouse paint at " << width << " wide: " << mouse->second << " ms, "
                          << mouse->second / kal->second << " x KAL (" << kal->second << " ms)  [target " << target
                          << " ms: " << (mouse->second <= target ? "met" : "MISSED") << "]\n";
            }
        }

    private:
        std::map<std::string, double> milliseconds;
    };
}

BENCHMARK (kalPaint)->Arg (1160)->Arg (580)->Unit (benchmark::kMillisecond);
BENCHMARK (repairMousePaint)->Arg (1160)->Arg (580)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();
    return 0;
}

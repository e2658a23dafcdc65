// Cost of one Punk Dog paint (shell image, glowing two-colour waveform, selection, bar,
// claws, plates and text) with a full minute of audio on screen, at the largest window
// (1160 wide) and the default one (580 wide). The KAL renderer painting the same state
// at the same width is the baseline measured in the same run; the ratio is printed at
// the end. Target: at most 4 ms per Punk Dog paint at 1160 wide.

#include "skins/KalSkin.h"
#include "skins/PunkDogSkin.h"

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
            state.hoverX = state.geometry.plotLeft + plotWidth / 3;
            state.hoverSeconds = 20.0;
            image = juce::Image (juce::Image::ARGB, width, height, true);
        }

        ReplayWaveformRenderState state;
        std::vector<RollingAudioBuffer::WaveformPeak> peaks;
        juce::Image image;
    };

    template <typename Renderer>
    void paintLoop (benchmark::State& run, int designHeight)
    {
        Renderer renderer;
        BusyMinute scene (renderer, (int) run.range (0), designHeight);
        for (auto _ : run)
        {
            juce::Graphics g (scene.image);
            renderer.paint (g, scene.state);
            benchmark::DoNotOptimize (scene.image.getPixelAt (0, 0));
        }
    }

    void punkDogPaint (benchmark::State& run) { paintLoop<PunkDogWaveformRenderer> (run, 475); }
    void kalPaint (benchmark::State& run) { paintLoop<KalRenderer> (run, 218); }

    /** Prints the console table, then each Punk Dog time over KAL's at the same width. */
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
            for (int width : { 1160, 580 })
            {
                const auto suffix = "/" + std::to_string (width);
                const auto dog = milliseconds.find ("punkDogPaint" + suffix);
                const auto kal = milliseconds.find ("kalPaint" + suffix);
                if (dog == milliseconds.end() || kal == milliseconds.end() || kal->second <= 0.0)
                    continue;
                std::cout << "Punk Dog paint at " << width << " wide: " << dog->second << " ms, "
                          << dog->second / kal->second << " x KAL (" << kal->second << " ms)"
                          << (width == 1160 ? (dog->second <= 4.0 ? "  [target 4 ms: met]" : "  [target 4 ms: MISSED]") : "")
                          << "\n";
            }
        }

    private:
        std::map<std::string, double> milliseconds;
    };
}

BENCHMARK (kalPaint)->Arg (1160)->Arg (580)->Unit (benchmark::kMillisecond);
BENCHMARK (punkDogPaint)->Arg (1160)->Arg (580)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();
    return 0;
}

// Paint cost of the KAL renderer with a full minute of audio on screen, at full
// (1160) and half (580) width, beside a background-only paint of the same image in
// the same run. Target: the full paint at 1160 wide within 2 ms (15 paints a second
// then cost at most 3 % of a core).

#include "BenchmarkMain.h"
#include "capture/AudioCaptureEngine.h"
#include "skins/KalSkin.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

namespace
{
    // The design size of the panel. Scene scales the height by width / 1160, so 580 wide gives
    // roundToInt (218 * 580 / 1160) = 109 rows, and paintBackground fills this whole rectangle
    // under a scale transform.
    constexpr int designWidth = 1160;
    constexpr int designHeight = 218;

    // Its start and stop do nothing, so the engine gets audio only from the receiveAudio calls in
    // fullMinuteEngine and never from a device.
    class IdleCapture final : public AudioCaptureEngine::Implementation
    {
    public:
        using AudioCaptureEngine::Implementation::Implementation;
        void start() override {}
        void stop() override {}
    };

    /** One engine holding a full minute of varied audio, shared by every case. */
    AudioCaptureEngine& fullMinuteEngine()
    {
        // A function-local static, so the buffer is filled only on the first call, from the first
        // Scene built. That Scene is built before any timed loop. Every later case reads the same
        // audio.
        static auto engine = []
        {
            auto e = std::make_unique<AudioCaptureEngine> ([] (AudioCaptureEngine& owner)
                                                           { return std::make_unique<IdleCapture> (owner); });
            constexpr int chunk = 1024;
            juce::AudioBuffer<float> block (2, chunk);
            // A fixed seed, so every run stores and paints the same samples.
            juce::Random random (7);
            for (int64_t frame = 0; frame < e->getCapacityFrames(); frame += chunk)
            {
                // |sin| goes from 0 to 1, so the loudness runs from 0.1 to 0.9 and repeats about
                // every 282,743 frames (pi * 90000). For example, frame 0 gives 0.1 and frame
                // 141,372 gives about 0.9. This keeps the peaks varied across the plot.
                const float envelope = 0.1f + 0.8f * (float) std::abs (std::sin ((double) frame / 90000.0));
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < chunk; ++i)
                        block.setSample (ch, i, envelope * (random.nextFloat() * 2.0f - 1.0f));
                e->receiveAudio (block.getArrayOfReadPointers(), 2, chunk);
            }
            return e;
        }();
        return *engine;
    }

    // state.peaks points at this Scene's own peaks member. A copy of a Scene would therefore still
    // point at the original's vector.
    struct Scene
    {
        KalRenderer renderer;
        juce::Image image;
        std::vector<RollingAudioBuffer::WaveformPeak> peaks;
        ReplayWaveformRenderState state;

        // The image is ARGB and starts cleared. Its height keeps the 1160:218 proportion.
        explicit Scene (int width)
            : image (juce::Image::ARGB, width, juce::roundToInt (designHeight * (double) width / designWidth), true)
        {
            state.geometry = renderer.geometryFor (image.getBounds());
            // One peak per plot column. The count is the plot's pixel width.
            const int columns = state.geometry.plotRight - state.geometry.plotLeft;
            auto& engine = fullMinuteEngine();
            // The whole stored minute, from frame 0 to the last frame written, is reduced to
            // `columns` peaks.
            engine.getWaveformPeaks (peaks, columns, 0, engine.getTotalFramesWritten());
            state.peaks = &peaks;
            state.audioReceived = true;
            state.hasSelection = true;
            // The selection spans a third to a half of the plot. For example, with 900 columns it
            // runs from 300 to 450 pixels past plotLeft.
            state.selectionStartX = state.geometry.plotLeft + columns / 3;
            state.selectionEndX = state.geometry.plotLeft + columns / 2;
            state.selectionDurationSeconds = 10.0;
            state.snapEnabled = true;
            state.selectionSnapped = true;
        }
    };

    /** The panel's background as the renderer lays it: the noise tile over the whole panel. */
    void paintBackground (juce::Graphics& g, const juce::Image& tile, float scale)
    {
        // Restores the transform and fill when it goes out of scope, so the scale never stays on
        // the Graphics.
        juce::Graphics::ScopedSaveState saved (g);
        // Maps design coordinates onto the image. At 580 wide the scale is 0.5, so the 1160×218
        // fill covers the 580×109 image.
        g.addTransform (juce::AffineTransform::scale (scale));
        g.setTiledImageFill (tile, 0, 0, 1.0f);
        g.fillRect (0, 0, designWidth, designHeight);
    }

    juce::Image noiseTile()
    {
        juce::Image tile (juce::Image::RGB, 96, 96, false);
        juce::Random random (4811);
        for (int y = 0; y < 96; ++y)
            for (int x = 0; x < 96; ++x)
            {
                // d is 0 to 6 and is added to all three channels alike. The channels stay within
                // 230–236, 228–234 and 222–228, well below 255.
                const auto d = (juce::uint8) random.nextInt (7);
                tile.setPixelAt (
                    x, y,
                    juce::Colour::fromRGB ((juce::uint8) (230 + d), (juce::uint8) (228 + d), (juce::uint8) (222 + d)));
            }
        return tile;
    }

    /** Milliseconds per background-only paint of the scene's image, timed here. */
    double backgroundMilliseconds (Scene& scene)
    {
        // Made before the clock starts, so only the paints are timed.
        const auto tile = noiseTile();
        const float scale = (float) scene.image.getWidth() / designWidth;
        // Each round makes a fresh Graphics, as fullPaint does. The total is divided by 300 to
        // give the mean milliseconds per paint.
        constexpr int rounds = 300;
        const double start = juce::Time::getMillisecondCounterHiRes();
        for (int i = 0; i < rounds; ++i)
        {
            juce::Graphics g (scene.image);
            paintBackground (g, tile, scale);
        }
        return (juce::Time::getMillisecondCounterHiRes() - start) / rounds;
    }

    // Measures the background baseline first, then times the full paint on its own clock around
    // the benchmark loop. Both values land in counters so that the ratio comes from one run and
    // one image.
    void fullPaint (benchmark::State& bench, int width)
    {
        Scene scene (width);
        const double baseline = backgroundMilliseconds (scene);
        int64_t paints = 0;
        const double start = juce::Time::getMillisecondCounterHiRes();
        for (auto _ : bench)
        {
            juce::Graphics g (scene.image);
            scene.renderer.paint (g, scene.state);
            ++paints;
        }
        // std::max guards against a loop that ran zero times, which would otherwise divide by
        // zero.
        const double perPaint =
            (juce::Time::getMillisecondCounterHiRes() - start) / (double) std::max<int64_t> (paints, 1);
        bench.counters["paint_ms"] = perPaint;
        bench.counters["background_ms"] = baseline;
        // For example, a 1.2 ms paint over a 0.4 ms background gives 3.0.
        bench.counters["x_background"] = perPaint / baseline;
        bench.SetLabel ("full minute, " + std::to_string (scene.peaks.size()) + " columns");
    }

    void backgroundPaint (benchmark::State& bench, int width)
    {
        Scene scene (width);
        const auto tile = noiseTile();
        const float scale = (float) width / designWidth;
        for (auto _ : bench)
        {
            juce::Graphics g (scene.image);
            paintBackground (g, tile, scale);
        }
        bench.SetLabel ("background only");
    }
}

// Cases run in the order registered: at each width, the background alone comes first and then the
// full paint.
BENCHMARK_CAPTURE (backgroundPaint, w1160, 1160)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (fullPaint, w1160, 1160)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (backgroundPaint, w580, 580)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (fullPaint, w580, 580)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv) { return runBenchmarksWithJuce (argc, argv); }

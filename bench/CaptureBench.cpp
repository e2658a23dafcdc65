// System audio capture against `parec`, the sound server's own recorder, in the same run
// and on the same private server:
//   CaptureThreadCpuBesideParec  CPU time of our capture thread while 60 s of audio play,
//                                beside parec recording the same monitor to /dev/null;
//                                ratio = ours / parec (target: at most 1.0).
//   BurstLatencyBesideParec      time from the moment a burst is played to its first frame
//                                in the engine's buffer (and in parec's output), median of
//                                20 bursts; target: ours at most 50 ms.
// Both recorders ask for the same fragment size and the sink's own sample format, so the
// server does the same work for each. ORVELLE_BENCH_CPU_SECONDS shortens the CPU run.

#include "BenchmarkMain.h"
#include "RecorderProcess.h"
#include "capture/AudioCaptureEngine.h"
#include "capture/PulseAudioSystemCapture.h"
#include "support/PulseServer.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <pulse/pulseaudio.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
    using Clock = std::chrono::steady_clock;

    // These match the player's stream format and parec's "--rate=48000" and "--channels=2"
    // arguments, which are spelled out separately, so a change here must be made there too.
    constexpr int sampleRate = 48000;
    constexpr int channels = 2;
    constexpr int defaultCpuSeconds = 60;
    constexpr int burstCount = 20;
    constexpr float burstAmplitude = 0.5f;
    constexpr double burstFrequency = 1000.0;
    // 48000 / 10 = 4800 frames, so each burst is 100 ms of tone.
    constexpr int burstFrames = sampleRate / 10;
    // Gives the previous burst's tail time to pass through both recorders before the next burst's
    // detection window opens.
    constexpr auto silenceAfterBurst = std::chrono::milliseconds (400);
    constexpr auto detectionTimeout = std::chrono::seconds (3);
    // warmedUp waits up to four times this (10 s) for its condition, then sleeps this long so both
    // recorders settle.
    constexpr auto warmUp = std::chrono::milliseconds (2500);
    constexpr auto pollInterval = std::chrono::microseconds (200);
    // Bursts peak at 0.5, five times this level, and the gaps between them are written as exact
    // zeros. A burst's first sample is sin(0) = 0 and its second is 0.5·sin(2π·1000/48000) ≈
    // 0.065, so the third frame (≈ 0.129) is the first one above 0.1, about 42 µs after the burst
    // starts.
    constexpr float detectionThreshold = 0.1f;
    constexpr float toneAmplitude = 0.3f;
    constexpr double toneFrequency = 440.0;
    // Becomes the playback stream's tlength: 20 ms at 48 kHz stereo float32 is 960 frames × 8
    // bytes = 7680 bytes.
    constexpr int playbackLatencyMs = 20;
    constexpr double nanosecondsPerMillisecond = 1.0e6;

    using capturebench::nowNanoseconds;

    /** CPU nanoseconds of every thread of a process, or of one thread (from /proc/.../schedstat). */
    int64_t cpuNanoseconds (const juce::File& taskFolder)
    {
        // The first field of schedstat is the time spent on the CPU in nanoseconds. A missing file
        // loads as an empty string, which reads as 0.
        return taskFolder.getChildFile ("schedstat")
            .loadFileAsString()
            .upToFirstOccurrenceOf (" ", false, false)
            .getLargeIntValue();
    }

    // Adds up the threads present at the moment of reading, so the whole parec process is counted
    // and not just one thread.
    int64_t processCpuNanoseconds (pid_t pid)
    {
        int64_t total = 0;
        for (const auto& task :
             juce::File ("/proc/" + juce::String (pid) + "/task").findChildFiles (juce::File::findDirectories, false))
            total += cpuNanoseconds (task);
        return total;
    }

    /** Our capture thread, found by the name the capture gives its main loop thread. */
    juce::File findCaptureThread()
    {
        // comm ends with a newline, hence the trim. The first match wins, and an empty File comes
        // back if none matches, which the caller detects with exists().
        for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
            if (task.getChildFile ("comm").loadFileAsString().trim() == PulseAudioSystemCapture::captureThreadName)
                return task;
        return {};
    }

    //==============================================================================
    /** A low-latency playback client: a continuous tone, or silence with bursts on request. */
    class Player
    {
    public:
        Player (const juce::String& sinkName, bool continuousTone) : tone (continuousTone)
        {
            // The loop's own thread runs every callback below, so setup is done while holding its
            // lock.
            loop = pa_threaded_mainloop_new();
            pa_threaded_mainloop_start (loop);
            pa_threaded_mainloop_lock (loop);
            context = pa_context_new (pa_threaded_mainloop_get_api (loop), "Orvelle capture benchmark player");
            // The callback only wakes the wait below, which then re-reads the state itself.
            pa_context_set_state_callback (
                context, [] (pa_context*, void* l) { pa_threaded_mainloop_signal ((pa_threaded_mainloop*) l, 0); },
                loop);
            pa_context_connect (context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr);
            // Exits on READY, or as soon as the context reaches a failed or terminated state.
            while (pa_context_get_state (context) != PA_CONTEXT_READY
                   && PA_CONTEXT_IS_GOOD (pa_context_get_state (context)))
                pa_threaded_mainloop_wait (loop);

            const pa_sample_spec sampleFormat { PA_SAMPLE_FLOAT32LE, sampleRate, channels };
            stream = pa_stream_new (context, "Benchmark bursts", &sampleFormat, nullptr);
            pa_stream_set_write_callback (stream, onWrite, this);
            pa_buffer_attr attributes;
            // -1 leaves these buffer fields to the server. Only tlength is set, and with
            // ADJUST_LATENCY the server sizes the overall latency from it.
            attributes.maxlength = attributes.prebuf = attributes.minreq = attributes.fragsize = (uint32_t) -1;
            attributes.tlength = (uint32_t) pa_usec_to_bytes ((pa_usec_t) playbackLatencyMs * 1000, &sampleFormat);
            // Interpolated, automatically updated timing keeps pa_stream_get_latency current
            // inside the write callback without explicit timing requests.
            const auto flags = (pa_stream_flags_t) (PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING
                                                    | PA_STREAM_AUTO_TIMING_UPDATE);
            pa_stream_connect_playback (stream, sinkName.toRawUTF8(), &attributes, flags, nullptr, nullptr);
            // Write callbacks can run only after this unlock.
            pa_threaded_mainloop_unlock (loop);
        }

        ~Player()
        {
            // Teardown happens under the lock. The thread must be stopped after unlocking and
            // before the loop is freed.
            pa_threaded_mainloop_lock (loop);
            pa_stream_disconnect (stream);
            pa_stream_unref (stream);
            pa_context_disconnect (context);
            pa_context_unref (context);
            pa_threaded_mainloop_unlock (loop);
            pa_threaded_mainloop_stop (loop);
            pa_threaded_mainloop_free (loop);
        }

        // The timestamps are cleared before the flag is raised. Until the write callback picks up
        // the request, both getters therefore return 0 and never a previous burst's times.
        void requestBurst()
        {
            burstPlayedAt.store (0);
            burstWrittenAt.store (0);
            burstRequested.store (true);
        }

        /** When the burst's first sample is heard (steady clock), once it has been written; else 0. */
        int64_t getBurstPlayedAt() const { return burstPlayedAt.load(); }

        /** When the burst was handed to the server (steady clock); else 0. */
        int64_t getBurstWrittenAt() const { return burstWrittenAt.load(); }

    private:
        // Static trampoline that runs on the mainloop thread, with `self` being the Player passed
        // to pa_stream_set_write_callback.
        static void onWrite (pa_stream* s, size_t numBytes, void* self)
        {
            static_cast<Player*> (self)->write (s, numBytes);
        }

        void write (pa_stream* s, size_t numBytes)
        {
            void* data = nullptr;
            // The server provides the buffer and may shrink numBytes. If it fails, nothing is
            // written in this callback.
            if (pa_stream_begin_write (s, &data, &numBytes) < 0 || data == nullptr)
                return;

            auto* out = static_cast<float*> (data);
            // Whole frames only. For example, 7680 bytes is 960 frames, and any trailing bytes
            // that do not make a full frame are neither filled nor written.
            const auto frames = numBytes / (sizeof (float) * channels);

            // exchange consumes each request exactly once. A tone player never consumes one.
            if (! tone && burstRequested.exchange (false))
            {
                // A sample written now is heard after the stream's current latency.
                pa_usec_t latency = 0;
                int negative = 0;
                // On an error or a negative latency the latency counts as 0, so playedAt equals
                // writtenAt.
                if (pa_stream_get_latency (s, &latency, &negative) != 0 || negative)
                    latency = 0;
                const auto now = nowNanoseconds();
                burstWrittenAt.store (now);
                // The latency is in microseconds. For example, 20000 µs puts playedAt 20 ms after
                // writtenAt.
                burstPlayedAt.store (now + (int64_t) latency * 1000);
                burstRemaining = burstFrames;
                // Restarting the phase makes every burst begin at the same point of the sine,
                // which keeps the delay to the first detectable frame the same for each burst.
                phase = 0;
            }

            // In tone mode the phase carries across callbacks, so the sine continues without a
            // jump between buffers.
            for (size_t i = 0; i < frames; ++i)
            {
                float value = 0.0f;
                if (tone)
                    value = toneAmplitude
                        * (float) std::sin (2.0 * juce::MathConstants<double>::pi * toneFrequency * (double) phase++
                                            / sampleRate);
                else if (burstRemaining > 0)
                {
                    value = burstAmplitude
                        * (float) std::sin (2.0 * juce::MathConstants<double>::pi * burstFrequency * (double) phase++
                                            / sampleRate);
                    --burstRemaining;
                }
                // Interleaved stereo: frame i occupies floats 2i and 2i+1, and both channels get
                // the same value.
                out[2 * i] = out[2 * i + 1] = value;
            }

            // Writes back exactly the whole frames filled above, into the buffer obtained from
            // begin_write.
            pa_stream_write (s, data, frames * sizeof (float) * channels, nullptr, 0, PA_SEEK_RELATIVE);
        }

        // These members are set when the player is constructed and are not changed afterwards.
        const bool tone;
        pa_threaded_mainloop* loop = nullptr;
        pa_context* context = nullptr;
        pa_stream* stream = nullptr;
        // Set by the benchmark thread and consumed on the mainloop thread, so it is atomic.
        std::atomic<bool> burstRequested { false };
        // The two timestamps go the other way: they are written on the mainloop thread and read by
        // the benchmark thread.
        std::atomic<int64_t> burstPlayedAt { 0 };
        std::atomic<int64_t> burstWrittenAt { 0 };
        // The burst position and the phase are touched only inside write, so they need no
        // synchronisation.
        int burstRemaining = 0;
        int64_t phase = 0;
    };

    //==============================================================================
    /** parec on the monitor (PULSE_SERVER of this process, set by PulseServer, says where). */
    std::unique_ptr<capturebench::RecorderProcess> startParec (const juce::String& monitor, bool watchOutput)
    {
        // Same fragment length as our capture, so the server does comparable work for both
        // recorders.
        const auto latency = "--latency-msec=" + juce::String (PulseAudioSystemCapture::fragmentMilliseconds);
        // These format arguments mirror the player's stream spec. detectionThreshold is passed
        // along so that parec's output is judged against the same level as the engine.
        return std::make_unique<capturebench::RecorderProcess> (
            std::vector<std::string> { "parec", "--raw", "--format=float32le", "--rate=48000", "--channels=2",
                                       latency.toStdString(), ("--device=" + monitor).toStdString() },
            watchOutput, detectionThreshold);
    }

    /** The first frame after `fromFrame` that rises above the threshold, as seen by polling. */
    int64_t waitForBurstInEngine (const AudioCaptureEngine& engine, int64_t fromFrame, Clock::time_point deadline)
    {
        return capturebench::waitForSoundInEngine (engine, fromFrame, deadline, detectionThreshold, pollInterval);
    }

    // Takes its argument by value because it sorts. An empty list gives NaN. Even counts average
    // the two middle values: {3, 1, 2, 4} sorts to 1, 2, 3, 4, giving (2 + 3) / 2 = 2.5.
    double median (std::vector<double> values)
    {
        if (values.empty())
            return std::nan ("");
        std::sort (values.begin(), values.end());
        const auto middle = values.size() / 2;
        return values.size() % 2 != 0 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
    }

    // Polls every 5 ms. The condition is checked once more after the deadline, so a condition that
    // comes true at the last moment still returns true.
    bool waitFor (const std::function<bool()>& condition, Clock::duration timeout)
    {
        const auto deadline = Clock::now() + timeout;
        while (! condition() && Clock::now() < deadline)
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        return condition();
    }

    //==============================================================================
    /** One measurement's set-up: a private server, a player on its null sink, our capture
    and parec recording the same monitor. */
    struct CaptureBesideParec
    {
        // The server member is declared before the player, so it already exists when its sink name
        // is read here. The engine starts before parec.
        CaptureBesideParec (bool continuousTone, bool watchParecOutput) : player (server.getSinkName(), continuousTone)
        {
            engine.startCapture();
            parecOwner = startParec (server.getSinkName() + ".monitor", watchParecOutput);
        }

        /** Waits until `ready` holds, then lets both recorders settle; false if it never held. */
        bool warmedUp (const std::function<bool()>& ready)
        {
            // Waits up to 10 s for `ready` to hold, then sleeps the full warm-up.
            if (! waitFor (ready, warmUp * 4))
                return false;
            std::this_thread::sleep_for (warmUp);
            return true;
        }

        // Members are destroyed in reverse order: parec, engine, player, and last the server they
        // all depend on.
        PulseServer server;
        Player player;
        AudioCaptureEngine engine;
        std::unique_ptr<capturebench::RecorderProcess> parecOwner;
        capturebench::RecorderProcess& parec() { return *parecOwner; }
    };

    void CaptureThreadCpuBesideParec (benchmark::State& state)
    {
        const char* override = std::getenv ("ORVELLE_BENCH_CPU_SECONDS");
        // A non-numeric value reads as 0 and is raised to the 1-second minimum.
        const int seconds = override != nullptr ? std::max (1, std::atoi (override)) : defaultCpuSeconds;

        for (auto _ : state)
        {
            // A fresh server, player and both recorders are built for each iteration.
            CaptureBesideParec run (true, false);
            if (! run.warmedUp ([&] { return run.engine.getTotalFramesWritten() > 0; }))
            {
                state.SkipWithError ("capture delivered no audio");
                return;
            }
            auto& engine = run.engine;
            auto& parec = run.parec();

            // Searched only after warm-up, because the thread exists only once startCapture has
            // run and audio has flowed.
            const auto captureThread = findCaptureThread();
            if (! captureThread.exists())
            {
                state.SkipWithError ("capture thread not found");
                return;
            }
            // These snapshots mean that only CPU time and frames within the measured window are
            // counted.
            const auto oursBefore = cpuNanoseconds (captureThread);
            const auto parecBefore = processCpuNanoseconds (parec.getPid());
            const auto framesBefore = engine.getTotalFramesWritten();

            std::this_thread::sleep_for (std::chrono::seconds (seconds));

            const double ours = (double) (cpuNanoseconds (captureThread) - oursBefore) / nanosecondsPerMillisecond;
            const double theirs =
                (double) (processCpuNanoseconds (parec.getPid()) - parecBefore) / nanosecondsPerMillisecond;
            // Frames divided by 48000 give seconds of captured audio, which should come close to
            // `seconds`.
            const double capturedSeconds = (double) (engine.getTotalFramesWritten() - framesBefore) / sampleRate;

            state.counters["played_s"] = seconds;
            state.counters["captured_s"] = capturedSeconds;
            state.counters["capture_cpu_ms"] = ours;
            state.counters["parec_cpu_ms"] = theirs;
            // The ratio is NaN when parec used no measurable CPU.
            state.counters["ratio"] = theirs > 0.0 ? ours / theirs : std::nan ("");
            engine.stopCapture();
        }
    }

    void BurstLatencyBesideParec (benchmark::State& state)
    {
        for (auto _ : state)
        {
            // A silent player, with parec's output watched for bursts.
            CaptureBesideParec run (false, true);
            if (! run.warmedUp ([&] { return run.engine.getTotalFramesWritten() > 0 && run.parec().hasOutput(); }))
            {
                state.SkipWithError ("a recorder delivered no audio");
                return;
            }
            auto& engine = run.engine;
            auto& parec = run.parec();
            auto& player = run.player;

            std::vector<double> ours, theirs, oursFromWrite, theirsFromWrite;
            for (int burst = 0; burst < burstCount; ++burst)
            {
                // Read before the burst is requested, so the burst cannot land at or before this
                // frame.
                const auto fromFrame = engine.getTotalFramesWritten();
                // Called before the burst is requested, so the burst cannot reach parec's output
                // before it.
                parec.arm();
                player.requestBurst();

                const auto deadline = Clock::now() + detectionTimeout;
                const auto seenByUs = waitForBurstInEngine (engine, fromFrame, deadline);
                // This wait starts only after ours has returned, and it gets its own fresh 3 s
                // timeout.
                waitFor ([&] { return parec.getDetectedAt() != 0; }, detectionTimeout);
                const auto playedAt = player.getBurstPlayedAt();
                const auto writtenAt = player.getBurstWrittenAt();
                const auto seenByParec = parec.getDetectedAt();
                const auto milliseconds = [] (int64_t from, int64_t to)
                { return (double) (to - from) / nanosecondsPerMillisecond; };

                // A burst counts only if it was played and also seen. Misses shrink the sample,
                // and bursts_seen shows how many bursts the engine saw.
                if (playedAt != 0 && seenByUs != 0)
                {
                    ours.push_back (milliseconds (playedAt, seenByUs));
                    oursFromWrite.push_back (milliseconds (writtenAt, seenByUs));
                }
                if (playedAt != 0 && seenByParec != 0)
                {
                    theirs.push_back (milliseconds (playedAt, seenByParec));
                    theirsFromWrite.push_back (milliseconds (writtenAt, seenByParec));
                }

                // Silence between bursts lets the previous burst drain before fromFrame is read
                // again.
                std::this_thread::sleep_for (silenceAfterBurst);
            }

            const double oursMedian = median (ours);
            const double theirsMedian = median (theirs);
            state.counters["bursts_seen"] = (double) ours.size();
            state.counters["capture_median_ms"] = oursMedian;
            state.counters["parec_median_ms"] = theirsMedian;
            state.counters["capture_max_ms"] =
                ours.empty() ? std::nan ("") : *std::max_element (ours.begin(), ours.end());
            // NaN when either recorder saw no burst, since median returns NaN for an empty list.
            state.counters["ratio"] = oursMedian / theirsMedian;
            // The same, counted from the moment the burst was handed to the server (this
            // includes the player's own 20 ms playback buffer).
            state.counters["capture_from_write_ms"] = median (oursFromWrite);
            state.counters["parec_from_write_ms"] = median (theirsFromWrite);
            engine.stopCapture();
        }
    }

    // One iteration each, in seconds of wall time. Each iteration builds its own server and runs
    // for many seconds.
    BENCHMARK (CaptureThreadCpuBesideParec)->Iterations (1)->Unit (benchmark::kSecond)->UseRealTime();
    BENCHMARK (BurstLatencyBesideParec)->Iterations (1)->Unit (benchmark::kSecond)->UseRealTime();
} // namespace

// Runs inside JUCE's GUI initialiser, which the capture engine and the juce::File calls above run
// under.
int main (int argc, char** argv) { return runBenchmarksWithJuce (argc, argv); }

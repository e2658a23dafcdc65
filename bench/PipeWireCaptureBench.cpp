// Capture from the PipeWire graph against `pw-record`, PipeWire's own recorder, in the same
// run and on the same private PipeWire stack (pw-record records the null sink's monitor):
//   GraphCaptureCpuBesidePwRecord   CPU time of our capture thread while a tone plays,
//                                   beside pw-record recording the same sink to a pipe
//                                   (read by a thread of this program); ratio = ours /
//                                   pw-record (target: at most 1.0). Also the seconds of
//                                   audio each of them got.
//   NewStreamFirstAudioBesidePwRecord  time from the first buffer a new playback stream
//                                   writes to its first sound in the engine's buffer (we
//                                   link it ourselves) and in pw-record's output (the
//                                   session manager links it to the sink), median of 15
//                                   new streams; target: ours at most 50 ms.
//   GraphBurstLatencyBesidePwRecord time from the moment a running stream writes a burst
//                                   to its first frame in the engine's buffer (and in
//                                   pw-record's output), median of 20; target: ours at
//                                   most 50 ms.
// The player is a native PipeWire stream with a 256-frame (5 ms) latency.
// ORVELLE_BENCH_CPU_SECONDS shortens the CPU run (default 60 s).

#include "BenchmarkMain.h"
#include "RecorderProcess.h"
#include "capture/AudioCaptureEngine.h"
#include "capture/PipeWireSystemCapture.h"
#include "support/PulseServer.h"

#include <benchmark/benchmark.h>
#include <pipewire/pipewire.h>
#include <spa/param/audio/format-utils.h>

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

    // These match the player's format and pw-record's --rate and --channels. Frame counts are
    // turned into seconds by dividing by sampleRate.
    constexpr int sampleRate = 48000;
    constexpr int channels = 2;
    constexpr int defaultCpuSeconds = 60;
    constexpr int burstCount = 20;
    constexpr int newStreamCount = 15;
    constexpr float burstAmplitude = 0.5f;
    constexpr double burstFrequency = 1000.0;
    // 4800 frames, which is 100 ms at 48 kHz.
    constexpr int burstFrames = sampleRate / 10;
    constexpr float toneAmplitude = 0.3f;
    constexpr double toneFrequency = 440.0;
    // The pause before the next attempt arms the detectors. It gives the last burst or stream time
    // to finish and reach both sides, so the next detection is not set off by leftover sound.
    constexpr auto silenceAfterBurst = std::chrono::milliseconds (400);
    constexpr auto newStreamPlayTime = std::chrono::milliseconds (400);
    constexpr auto detectionTimeout = std::chrono::seconds (3);
    // warmedUp waits up to four times this (6 s) for the first audio, then this long again before
    // anything is measured.
    constexpr auto warmUp = std::chrono::milliseconds (1500);
    // Sets how finely the engine side can time a detection: a sound is seen at most about 200 µs
    // (plus one scan) after it is stored.
    constexpr auto pollInterval = std::chrono::microseconds (200);
    // Below both the tone (0.3) and the burst (0.5) amplitudes, so either one trips it, while
    // silence stays at 0.
    constexpr float detectionThreshold = 0.1f;
    // Asks for a 256-frame quantum at 48 kHz, about 5.3 ms.
    constexpr const char* playerLatency = "256/48000";
    constexpr int formatBufferBytes = 1024;
    constexpr double nanosecondsPerMillisecond = 1.0e6;

    using capturebench::nowNanoseconds;

    // For example, from 1,000,000 ns to 13,500,000 ns gives 12.5 ms.
    double millisecondsBetween (int64_t from, int64_t to) { return (double) (to - from) / nanosecondsPerMillisecond; }

    // The first field of a Linux task's schedstat is its time on the CPU in nanoseconds. A missing
    // file loads as an empty string, which parses as 0.
    int64_t cpuNanoseconds (const juce::File& taskFolder)
    {
        return taskFolder.getChildFile ("schedstat")
            .loadFileAsString()
            .upToFirstOccurrenceOf (" ", false, false)
            .getLargeIntValue();
    }

    // Sums every thread of the process, so pw-record is charged for all of its threads. Our side
    // is charged only for the capture thread, plus the graph thread reported apart.
    int64_t processCpuNanoseconds (pid_t pid)
    {
        int64_t total = 0;
        for (const auto& task :
             juce::File ("/proc/" + juce::String (pid) + "/task").findChildFiles (juce::File::findDirectories, false))
            total += cpuNanoseconds (task);
        return total;
    }

    // Matches a thread's comm name in this process. When none matches it returns a default File,
    // whose exists() is false, which the callers test.
    juce::File findThread (const char* name)
    {
        for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
            if (task.getChildFile ("comm").loadFileAsString().trim() == name)
                return task;
        return {};
    }

    // Takes the vector by value so the sort leaves the caller's data alone. An empty vector gives
    // NaN. For example, {3, 1, 2, 4} sorts to 1 2 3 4, middle is 2, and the result is (2 + 3) / 2
    // = 2.5.
    double median (std::vector<double> values)
    {
        if (values.empty())
            return std::nan ("");
        std::sort (values.begin(), values.end());
        const auto middle = values.size() / 2;
        return values.size() % 2 != 0 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
    }

    // Polls every 2 ms until the deadline, then checks once more. The result therefore reflects
    // the final state even when the condition turned true just as time ran out.
    bool waitFor (const std::function<bool()>& condition, Clock::duration timeout)
    {
        const auto deadline = Clock::now() + timeout;
        while (! condition() && Clock::now() < deadline)
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        return condition();
    }

    //==============================================================================
    /** A native PipeWire playback stream into the sink: a steady tone, or silence with bursts
    on request (or a tone from its very first buffer, for the new-stream measurement). */
    class GraphPlayer
    {
    public:
        enum class Sound
        {
            tone,
            bursts
        };

        // The thread loop is started and then locked for all stream setup. This keeps its thread
        // from running the process callback on a half-built player.
        GraphPlayer (const juce::String& sinkName, Sound soundToPlay) : sound (soundToPlay)
        {
            loop = pw_thread_loop_new ("bench-player", nullptr);
            pw_thread_loop_start (loop);
            pw_thread_loop_lock (loop);

            // Built once for every player. The process callback turns the user data back into the
            // GraphPlayer and fills its next buffer on PipeWire's processing thread.
            static const pw_stream_events events = []
            {
                pw_stream_events e {};
                e.version = PW_VERSION_STREAM_EVENTS;
                e.process = [] (void* self) { static_cast<GraphPlayer*> (self)->write(); };
                return e;
            }();

            // TARGET_OBJECT names the sink the stream should go to, and NODE_LATENCY asks for the
            // 256-frame quantum.
            auto* props = pw_properties_new (PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Playback",
                                             PW_KEY_MEDIA_ROLE, "Music", PW_KEY_NODE_LATENCY, playerLatency,
                                             PW_KEY_TARGET_OBJECT, sinkName.toRawUTF8(), nullptr);
            stream = pw_stream_new_simple (pw_thread_loop_get_loop (loop), "Benchmark player", props, &events, this);

            // Offers one format only: interleaved 32-bit float stereo (FL, FR) at 48 kHz. The pod
            // is built in this stack buffer.
            uint8_t formatBuffer[formatBufferBytes];
            spa_pod_builder builder;
            spa_pod_builder_init (&builder, formatBuffer, sizeof (formatBuffer));
            spa_audio_info_raw format {};
            format.format = SPA_AUDIO_FORMAT_F32;
            format.rate = sampleRate;
            format.channels = channels;
            format.position[0] = SPA_AUDIO_CHANNEL_FL;
            format.position[1] = SPA_AUDIO_CHANNEL_FR;
            const spa_pod* params[] = { spa_format_audio_raw_build (&builder, SPA_PARAM_EnumFormat, &format) };
            // AUTOCONNECT lets PipeWire link the stream to its target. MAP_BUFFERS makes data.data
            // point at mapped sample memory. RT_PROCESS runs write on the realtime thread.
            pw_stream_connect (
                stream, PW_DIRECTION_OUTPUT, PW_ID_ANY,
                (pw_stream_flags) (PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS | PW_STREAM_FLAG_RT_PROCESS),
                params, 1);
            pw_thread_loop_unlock (loop);
        }

        // Destroys the stream under the lock, then stops the loop's thread before the loop itself
        // is destroyed.
        ~GraphPlayer()
        {
            pw_thread_loop_lock (loop);
            pw_stream_destroy (stream);
            pw_thread_loop_unlock (loop);
            pw_thread_loop_stop (loop);
            pw_thread_loop_destroy (loop);
        }

        // Clears the stamp before raising the flag. Until write starts this burst, readers see 0
        // rather than the previous burst's time.
        void requestBurst()
        {
            burstWrittenAt.store (0);
            burstRequested.store (true);
        }

        /** When the burst (or, for a tone, the first buffer) was handed to the graph; else 0. */
        int64_t getBurstWrittenAt() const { return burstWrittenAt.load(); }
        // Set by the first process call only and never reset, so it marks the stream's first
        // buffer.
        int64_t getFirstWrittenAt() const { return firstWrittenAt.load(); }

    private:
        // Runs on the processing thread once per cycle. When no buffer is free it writes nothing.
        // A buffer with no mapped memory is handed back unfilled.
        void write()
        {
            pw_buffer* buffer = pw_stream_dequeue_buffer (stream);
            if (buffer == nullptr)
                return;

            spa_data& data = buffer->buffer->datas[0];
            auto* out = static_cast<float*> (data.data);
            if (out == nullptr)
            {
                pw_stream_queue_buffer (stream, buffer);
                return;
            }

            const uint32_t stride = sizeof (float) * channels;
            // 8 bytes per stereo frame. For example, maxsize 8192 gives 1024 frames, and a request
            // of 256 cuts that to 256.
            uint32_t frames = data.maxsize / stride;
            if (buffer->requested > 0)
                frames = std::min (frames, (uint32_t) buffer->requested);

            // Stamped before the buffer is filled, because the new-stream measurement starts from
            // the first buffer written.
            if (firstWrittenAt.load() == 0)
                firstWrittenAt.store (nowNanoseconds());

            // exchange clears the request, so one request starts exactly one burst: 4800 frames
            // from phase 0, stamped as its buffer is written.
            if (sound == Sound::bursts && burstRequested.exchange (false))
            {
                burstWrittenAt.store (nowNanoseconds());
                burstRemaining = burstFrames;
                phase = 0;
            }

            // The tone's phase carries across buffers, so it plays without breaks. In burst mode
            // every frame outside a burst is 0.
            for (uint32_t i = 0; i < frames; ++i)
            {
                float value = 0.0f;
                if (sound == Sound::tone)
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
                // The same value goes to left and right of the interleaved frame.
                out[2 * i] = out[2 * i + 1] = value;
            }

            // Tells the graph how much of the buffer holds samples: frames × 8 bytes from the
            // start.
            data.chunk->offset = 0;
            data.chunk->stride = (int32_t) stride;
            data.chunk->size = frames * stride;
            pw_stream_queue_buffer (stream, buffer);
        }

        const Sound sound;
        pw_thread_loop* loop = nullptr;
        pw_stream* stream = nullptr;
        // The atomics are shared between the benchmark thread and the processing thread.
        // burstRemaining and phase are touched only inside write.
        std::atomic<bool> burstRequested { false };
        std::atomic<int64_t> burstWrittenAt { 0 };
        std::atomic<int64_t> firstWrittenAt { 0 };
        int burstRemaining = 0;
        int64_t phase = 0;
    };

    //==============================================================================
    /** pw-record of the sink (its monitor). PIPEWIRE_REMOTE (set by PulseServer) says where. */
    std::unique_ptr<capturebench::RecorderProcess> startPwRecord (const juce::String& sinkName, bool watchOutput)
    {
        // The 256-frame latency matches the player. "-" sends the samples to standard output,
        // which RecorderProcess either reads through a pipe or sends to /dev/null.
        return std::make_unique<capturebench::RecorderProcess> (
            std::vector<std::string> { "pw-record", ("--target=" + sinkName).toStdString(), "--format=f32",
                                       "--rate=48000", "--channels=2", "--latency=256", "-" },
            watchOutput, detectionThreshold);
    }

    /** When sound above the threshold first shows after `fromFrame`, as seen by polling; else 0. */
    int64_t waitForSoundInEngine (const AudioCaptureEngine& engine, int64_t fromFrame, Clock::time_point deadline)
    {
        return capturebench::waitForSoundInEngine (engine, fromFrame, deadline, detectionThreshold, pollInterval);
    }

    //==============================================================================
    /** A private PipeWire stack, our graph capture and pw-record on the same sink. */
    struct CaptureBesidePwRecord
    {
        // Members are built in declaration order: the server first, then the engine. The body then
        // starts capture and pw-record. Destruction runs in reverse, so pw-record is stopped first
        // and the server last.
        explicit CaptureBesidePwRecord (bool watchRecorderOutput)
            : engine ([] (AudioCaptureEngine& owner) { return std::make_unique<PipeWireSystemCapture> (owner); })
        {
            engine.startCapture();
            recorder = startPwRecord (server.getSinkName(), watchRecorderOutput);
        }

        // Waits up to four times the warm-up (6 s) for `ready`, then another 1.5 s so start-up
        // settles before measuring.
        bool warmedUp (const std::function<bool()>& ready)
        {
            if (! waitFor (ready, warmUp * 4))
                return false;
            std::this_thread::sleep_for (warmUp);
            return true;
        }

        PulseServer server { []
                             {
                                 PulseServer::Options options;
                                 options.daemon = PulseServer::Daemon::pipeWire;
                                 return options;
                             }() };
        AudioCaptureEngine engine;
        std::unique_ptr<capturebench::RecorderProcess> recorder;
    };

    void GraphCaptureCpuBesidePwRecord (benchmark::State& state)
    {
        const char* override = std::getenv ("ORVELLE_BENCH_CPU_SECONDS");
        // A value that is not a number parses as 0 and is raised to 1. For example, "10" gives a
        // 10-second run.
        const int seconds = override != nullptr ? std::max (1, std::atoi (override)) : defaultCpuSeconds;

        for (auto _ : state)
        {
            // A fresh PipeWire stack, engine, pw-record and tone player per iteration. pw-record's
            // output is read by a thread of this process, so that reading is not charged to
            // pw-record.
            CaptureBesidePwRecord run (true);
            GraphPlayer player (run.server.getSinkName(), GraphPlayer::Sound::tone);
            auto& engine = run.engine;
            if (! run.warmedUp (
                    [&] {
                        return engine.getState() == AudioCaptureEngine::State::Running
                            && engine.getTotalFramesWritten() > 0;
                    }))
            {
                state.SkipWithError ("capture delivered no audio");
                return;
            }

            // The graph thread is optional. When it is not found, its CPU is reported as 0.
            const auto captureThread = findThread (PipeWireSystemCapture::captureThreadName);
            const auto graphThread = findThread (PipeWireSystemCapture::graphThreadName);
            if (! captureThread.exists())
            {
                state.SkipWithError ("capture thread not found");
                return;
            }

            // Snapshots are taken after warm-up, so start-up work is left out of every figure.
            const auto oursBefore = cpuNanoseconds (captureThread);
            const auto graphBefore = graphThread.exists() ? cpuNanoseconds (graphThread) : 0;
            const auto recorderBefore = processCpuNanoseconds (run.recorder->getPid());
            const auto framesBefore = engine.getTotalFramesWritten();
            const auto recordedBefore = run.recorder->getFramesRead();

            std::this_thread::sleep_for (std::chrono::seconds (seconds));

            const double ours = (double) (cpuNanoseconds (captureThread) - oursBefore) / nanosecondsPerMillisecond;
            const double graph = graphThread.exists()
                ? (double) (cpuNanoseconds (graphThread) - graphBefore) / nanosecondsPerMillisecond
                : 0.0;
            const double theirs =
                (double) (processCpuNanoseconds (run.recorder->getPid()) - recorderBefore) / nanosecondsPerMillisecond;

            state.counters["played_s"] = seconds;
            // For example, 2,880,000 frames gives 60 s.
            state.counters["captured_s"] = (double) (engine.getTotalFramesWritten() - framesBefore) / sampleRate;
            state.counters["pw_record_s"] = (double) (run.recorder->getFramesRead() - recordedBefore) / sampleRate;
            state.counters["capture_cpu_ms"] = ours;
            state.counters["graph_thread_cpu_ms"] = graph;
            state.counters["pw_record_cpu_ms"] = theirs;
            // NaN when pw-record used no measurable CPU. Only the capture thread counts toward
            // "ours".
            state.counters["ratio"] = theirs > 0.0 ? ours / theirs : std::nan ("");
            engine.stopCapture();
        }
    }

    void NewStreamFirstAudioBesidePwRecord (benchmark::State& state)
    {
        for (auto _ : state)
        {
            CaptureBesidePwRecord run (true);
            auto& engine = run.engine;
            auto& recorder = *run.recorder;
            // Both sides must already be receiving audio before any stream is timed.
            if (! run.warmedUp ([&] { return engine.getTotalFramesWritten() > 0 && recorder.hasOutput(); }))
            {
                state.SkipWithError ("a recorder delivered no audio");
                return;
            }

            std::vector<double> ours, theirs;
            for (int attempt = 0; attempt < newStreamCount; ++attempt)
            {
                // The frame position and the arming come before the player exists, so only sound
                // from this new stream can be detected.
                const auto fromFrame = engine.getTotalFramesWritten();
                recorder.arm();
                int64_t seenByUs = 0, firstWritten = 0;
                {
                    // Scoped to the attempt, so every attempt is a brand-new stream. It keeps
                    // playing while both sides wait and for 400 ms more.
                    GraphPlayer player (run.server.getSinkName(), GraphPlayer::Sound::tone);
                    seenByUs = waitForSoundInEngine (engine, fromFrame, Clock::now() + detectionTimeout);
                    // The two waits run one after the other, but each side's time is a stamp taken
                    // when it saw the sound. Waiting in sequence therefore does not add to either
                    // figure.
                    waitFor ([&] { return recorder.getDetectedAt() != 0; }, detectionTimeout);
                    firstWritten = player.getFirstWrittenAt();
                    std::this_thread::sleep_for (newStreamPlayTime);
                }
                const auto seenByRecorder = recorder.getDetectedAt();

                // An attempt missing any stamp is dropped, so streams_seen can be below 15.
                if (firstWritten != 0 && seenByUs != 0)
                    ours.push_back (millisecondsBetween (firstWritten, seenByUs));
                if (firstWritten != 0 && seenByRecorder != 0)
                    theirs.push_back (millisecondsBetween (firstWritten, seenByRecorder));
                std::this_thread::sleep_for (silenceAfterBurst);
            }

            state.counters["streams_seen"] = (double) ours.size();
            state.counters["capture_median_ms"] = median (ours);
            state.counters["capture_max_ms"] =
                ours.empty() ? std::nan ("") : *std::max_element (ours.begin(), ours.end());
            state.counters["pw_record_median_ms"] = median (theirs);
            // NaN when either side saw no stream.
            state.counters["ratio"] = median (ours) / median (theirs);
            engine.stopCapture();
        }
    }

    void GraphBurstLatencyBesidePwRecord (benchmark::State& state)
    {
        for (auto _ : state)
        {
            CaptureBesidePwRecord run (true);
            // One long-lived player that stays silent except for bursts, so only the time to reach
            // a running stream's capture is measured.
            GraphPlayer player (run.server.getSinkName(), GraphPlayer::Sound::bursts);
            auto& engine = run.engine;
            auto& recorder = *run.recorder;
            if (! run.warmedUp ([&] { return engine.getTotalFramesWritten() > 0 && recorder.hasOutput(); }))
            {
                state.SkipWithError ("a recorder delivered no audio");
                return;
            }

            std::vector<double> ours, theirs;
            for (int burst = 0; burst < burstCount; ++burst)
            {
                // The frame position and the arming come before the request, so the burst cannot
                // slip past either detector.
                const auto fromFrame = engine.getTotalFramesWritten();
                recorder.arm();
                player.requestBurst();

                const auto seenByUs = waitForSoundInEngine (engine, fromFrame, Clock::now() + detectionTimeout);
                waitFor ([&] { return recorder.getDetectedAt() != 0; }, detectionTimeout);
                // Read after both waits. If the process callback never took the request, this is 0
                // and the burst is dropped.
                const auto writtenAt = player.getBurstWrittenAt();
                const auto seenByRecorder = recorder.getDetectedAt();

                if (writtenAt != 0 && seenByUs != 0)
                    ours.push_back (millisecondsBetween (writtenAt, seenByUs));
                if (writtenAt != 0 && seenByRecorder != 0)
                    theirs.push_back (millisecondsBetween (writtenAt, seenByRecorder));
                std::this_thread::sleep_for (silenceAfterBurst);
            }

            state.counters["bursts_seen"] = (double) ours.size();
            state.counters["capture_median_ms"] = median (ours);
            state.counters["capture_max_ms"] =
                ours.empty() ? std::nan ("") : *std::max_element (ours.begin(), ours.end());
            state.counters["pw_record_median_ms"] = median (theirs);
            state.counters["ratio"] = median (ours) / median (theirs);
            engine.stopCapture();
        }
    }

    // One iteration of each, timed in wall-clock seconds, because the work happens on other
    // threads and processes while this thread sleeps or polls.
    BENCHMARK (GraphCaptureCpuBesidePwRecord)->Iterations (1)->Unit (benchmark::kSecond)->UseRealTime();
    BENCHMARK (NewStreamFirstAudioBesidePwRecord)->Iterations (1)->Unit (benchmark::kSecond)->UseRealTime();
    BENCHMARK (GraphBurstLatencyBesidePwRecord)->Iterations (1)->Unit (benchmark::kSecond)->UseRealTime();
} // namespace

int main (int argc, char** argv)
{
    // Initialises the PipeWire library before any benchmark builds a player.
    pw_init (&argc, &argv);
    return runBenchmarksWithJuce (argc, argv);
}

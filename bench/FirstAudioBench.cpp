// How soon after launch the program holds audio, against the sound server's own recorders
// started at the same moment on the same private server while a player plays a tone:
//   FirstAudio/<server>/<player>   the real program (on a private X server, with a private
//       HOME and runtime folder, as a user starts it) and parec (on PipeWire also pw-record)
//       are launched back to back, in alternating order; each one's delay is counted from
//       its own launch to its first captured audio. Over several starts the medians are
//       reported, and the figure that counts: the median of the per-start differences
//       (program - parec, program - pw-record), target at most 100 ms.
// The program's first audio is its capture-format line, which it writes as its first
// captured block arrives; the recorders' first audio is their first sample above the noise
// floor. parec asks for the same fragment as the program; pw-record for the same latency.
// The player either leaves the server's default latency (as most music players do: the
// server then mixes in large blocks) or asks for 20 ms.
//
//   FirstAudioBench [--benchmark_filter=PulseAudio]
// ORVELLE_BENCH_STARTS sets the number of starts; ORVELLE_BENCH_PROGRAM runs another build
// of the program (an older one, to compare).

#include "capture/PulseAudioSystemCapture.h"
#include "support/PulseServer.h"
#include "support/TestFolder.h"
#include "support/XvfbServer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#ifndef ORVELLE_APP_PATH
#error "ORVELLE_APP_PATH names the program under test"
#endif

namespace
{
    using Clock = std::chrono::steady_clock;
    using Daemon = PulseServer::Daemon;

    constexpr int defaultStarts = 7;
    constexpr int sampleRate = 48000;
    constexpr int channels = 2;
    constexpr double toneFrequency = 330.0;
    constexpr double toneAmplitude = 0.3;
    constexpr int toneChunkFrames = 4800;
    constexpr float silenceThreshold = 0.01f;
    constexpr int lowPlayerLatencyMs = 20;
    constexpr auto playerSettle = std::chrono::milliseconds (1500);
    constexpr auto betweenStarts = std::chrono::milliseconds (1200);
    constexpr auto firstAudioTimeout = std::chrono::seconds (10);
    constexpr auto quitTimeout = std::chrono::seconds (5);
    constexpr double targetDifferenceMs = 100.0;
    constexpr double nanosecondsPerMillisecond = 1.0e6;
    constexpr const char* firstAudioLine = "Sondrel capture format";
    constexpr const char* capturePathLine = "Sondrel capture path: ";

    int64_t nowNanoseconds()
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds> (Clock::now().time_since_epoch()).count();
    }

    double median (std::vector<double> values)
    {
        if (values.empty())
            return std::nan ("");
        std::sort (values.begin(), values.end());
        const auto middle = values.size() / 2;
        return values.size() % 2 != 0 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
    }

    double largest (const std::vector<double>& values)
    {
        return values.empty() ? std::nan ("") : *std::max_element (values.begin(), values.end());
    }

    /** The folder of a private server: PipeWire's own socket lies beside the PulseAudio one. */
    juce::File runtimeFolderOf (const PulseServer& server)
    {
        return juce::File (server.serverAddress().fromFirstOccurrenceOf ("unix:", false, false)).getParentDirectory();
    }

    struct Environment
    {
        std::vector<std::pair<std::string, std::string>> set;
        std::vector<std::string> unset;
    };

    /** Starts `command` with its standard input, output and error on the given descriptors
    (-1: /dev/null) in a process group of its own. */
    pid_t launch (const std::vector<std::string>& command, const Environment& environment, int in, int out, int err)
    {
        std::vector<char*> arguments;
        for (const auto& word : command)
            arguments.push_back (const_cast<char*> (word.c_str()));
        arguments.push_back (nullptr);

        const pid_t child = fork();
        if (child == 0)
        {
            setpgid (0, 0);
            const int nowhere = open ("/dev/null", O_RDWR);
            dup2 (in >= 0 ? in : nowhere, STDIN_FILENO);
            dup2 (out >= 0 ? out : nowhere, STDOUT_FILENO);
            dup2 (err >= 0 ? err : nowhere, STDERR_FILENO);
            for (const auto& name : environment.unset)
                unsetenv (name.c_str());
            for (const auto& [name, value] : environment.set)
                setenv (name.c_str(), value.c_str(), 1);
            execvp (arguments[0], arguments.data());
            _exit (127);
        }
        return child;
    }

    /** Ends a process started by launch(): `signal` first, SIGKILL if it lingers. */
    void finish (pid_t pid, int signal)
    {
        if (pid <= 0)
            return;

        kill (pid, signal);
        const auto deadline = Clock::now() + quitTimeout;
        while (Clock::now() < deadline)
        {
            if (waitpid (pid, nullptr, WNOHANG) == pid)
                return;
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
        kill (pid, SIGKILL);
        waitpid (pid, nullptr, 0);
    }

    //==============================================================================
    /** A player that plays a sine tone into the sink through pacat, fed from a thread. */
    class TonePlayer
    {
    public:
        /** latencyMs 0 leaves the server's default. */
        TonePlayer (const juce::String& sink, int latencyMs)
        {
            int fds[2];
            if (pipe (fds) != 0)
                return;

            std::vector<std::string> command { "pacat",
                                               "--playback",
                                               "--raw",
                                               "--format=s16le",
                                               "--rate=48000",
                                               "--channels=2",
                                               ("--device=" + sink).toStdString() };
            if (latencyMs > 0)
                command.push_back ("--latency-msec=" + std::to_string (latencyMs));

            pid = launch (command, {}, fds[0], -1, -1);
            close (fds[0]);
            writeEnd = fds[1];
            feeder = std::thread ([this] { feed(); });
        }

        ~TonePlayer()
        {
            stopping = true;
            finish (pid, SIGTERM);
            if (writeEnd >= 0)
                close (writeEnd); // a write still blocked in the pipe fails now
            if (feeder.joinable())
                feeder.join();
        }

    private:
        void feed()
        {
            std::vector<int16_t> chunk ((size_t) toneChunkFrames * channels);
            int64_t phase = 0;
            const double step = 2.0 * juce::MathConstants<double>::pi * toneFrequency / sampleRate;

            while (! stopping)
            {
                for (int i = 0; i < toneChunkFrames; ++i, ++phase)
                {
                    const auto value =
                        (int16_t) std::lround (toneAmplitude * 32767.0 * std::sin (step * (double) phase));
                    chunk[(size_t) (2 * i)] = chunk[(size_t) (2 * i + 1)] = value;
                }
                const auto bytes = chunk.size() * sizeof (int16_t);
                if (write (writeEnd, chunk.data(), bytes) != (ssize_t) bytes)
                    return;
            }
        }

        pid_t pid = -1;
        int writeEnd = -1;
        std::atomic<bool> stopping { false };
        std::thread feeder;
    };

    //==============================================================================
    /** One launched recorder with a thread watching its output for the first audio: raw
    float samples (parec, pw-record) or the program's diagnostic lines. */
    class WatchedLaunch
    {
    public:
        enum class Output
        {
            rawFloatSamples,
            diagnosticLines
        };

        WatchedLaunch (std::string recorderName, const std::vector<std::string>& command,
                       const Environment& environment, Output kind, int quitSignal)
            : name (std::move (recorderName)), output (kind), signalToQuit (quitSignal)
        {
            int fds[2];
            if (pipe (fds) != 0)
                return;

            launchedAt = nowNanoseconds();
            pid = output == Output::rawFloatSamples ? launch (command, environment, -1, fds[1], -1)
                                                    : launch (command, environment, -1, -1, fds[1]);
            close (fds[1]);
            readEnd = fds[0];
            watcher = std::thread ([this] { output == Output::rawFloatSamples ? watchSamples() : watchLines(); });
        }

        ~WatchedLaunch()
        {
            finish (pid, signalToQuit);
            if (watcher.joinable())
                watcher.join(); // the pipe ends with the process
            if (readEnd >= 0)
                close (readEnd);
        }

        bool heard() const { return firstAudioAt.load() != 0; }

        /** The capture path the program named, once its watcher is done (after destruction of
        the process, i.e. once the object's destructor ran or the output ended). */
        std::string getCapturePath() const
        {
            const std::lock_guard<std::mutex> lock (pathMutex);
            return capturePath;
        }

        /** Milliseconds from launch to the first audio; NaN when none came. */
        double delayMs() const
        {
            const auto at = firstAudioAt.load();
            return at != 0 ? (double) (at - launchedAt) / nanosecondsPerMillisecond : std::nan ("");
        }

        const std::string name;

    private:
        void watchSamples()
        {
            float samples[4096];
            size_t filled = 0;

            for (;;)
            {
                const auto n = read (readEnd, reinterpret_cast<char*> (samples) + filled, sizeof (samples) - filled);
                if (n <= 0)
                    return;

                const auto now = nowNanoseconds();
                filled += (size_t) n;
                const auto whole = filled / sizeof (float);

                if (firstAudioAt.load() == 0)
                    for (size_t i = 0; i < whole; ++i)
                        if (std::abs (samples[i]) > silenceThreshold)
                        {
                            firstAudioAt.store (now);
                            break;
                        }

                const auto rest = filled - whole * sizeof (float);
                std::memmove (samples, reinterpret_cast<char*> (samples) + whole * sizeof (float), rest);
                filled = rest;
            }
        }

        void watchLines()
        {
            std::string pending;
            char chunk[4096];

            for (;;)
            {
                const auto n = read (readEnd, chunk, sizeof (chunk));
                if (n <= 0)
                    return;

                const auto now = nowNanoseconds();
                pending.append (chunk, (size_t) n);
                if (firstAudioAt.load() == 0 && pending.find (firstAudioLine) != std::string::npos)
                    firstAudioAt.store (now);
                if (const auto at = pending.find (capturePathLine); at != std::string::npos)
                    if (const auto end = pending.find ('\n', at); end != std::string::npos)
                    {
                        const std::lock_guard<std::mutex> lock (pathMutex);
                        capturePath = pending.substr (at + std::strlen (capturePathLine),
                                                      end - at - std::strlen (capturePathLine));
                    }
                if (pending.size() > sizeof (chunk))
                    pending.erase (0, pending.size() - std::strlen (firstAudioLine));
            }
        }

        const Output output;
        const int signalToQuit;
        int64_t launchedAt = 0;
        pid_t pid = -1;
        int readEnd = -1;
        std::thread watcher;
        std::atomic<int64_t> firstAudioAt { 0 };
        mutable std::mutex pathMutex;
        std::string capturePath;
    };

    //==============================================================================
    struct Scenario
    {
        const char* name;
        Daemon daemon;
        int playerLatencyMs; // 0: the server's default
    };

    std::vector<std::string> parecCommand (const PulseServer& server)
    {
        return { "parec",
                 "--raw",
                 "--format=float32le",
                 "--rate=48000",
                 "--channels=2",
                 "--latency-msec=" + std::to_string (PulseAudioSystemCapture::fragmentMilliseconds),
                 ("--device=" + server.getSinkName() + ".monitor").toStdString() };
    }

    std::vector<std::string> pwRecordCommand (const PulseServer& server)
    {
        return { "pw-record",
                 "--target",
                 server.getSinkName().toStdString(),
                 "-P",
                 "{ stream.capture.sink = true }",
                 "--latency",
                 std::to_string (PulseAudioSystemCapture::fragmentMilliseconds) + "ms",
                 "--format",
                 "f32",
                 "--rate",
                 "48000",
                 "--channels",
                 "2",
                 "-" };
    }

    /** The program as a user starts it: its own HOME and runtime folder (one instance per
    runtime folder), the private X server, and this server as its only sound server. */
    Environment programEnvironment (const TestFolder& folder, const juce::String& pipeWireSocket)
    {
        const auto home = folder.child ("home");
        const auto runtime = folder.child ("runtime");
        home.createDirectory();
        runtime.createDirectory();
        chmod (runtime.getFullPathName().toRawUTF8(), 0700);

        Environment environment;
        environment.set = { { "HOME", home.getFullPathName().toStdString() },
                            { "XDG_RUNTIME_DIR", runtime.getFullPathName().toStdString() },
                            { "PIPEWIRE_REMOTE", pipeWireSocket.toStdString() } };
        environment.unset = { "XDG_CONFIG_HOME" };
        return environment;
    }

    void FirstAudio (benchmark::State& state, Scenario scenario)
    {
        const char* startsText = std::getenv ("ORVELLE_BENCH_STARTS");
        const int starts = startsText != nullptr ? std::max (1, std::atoi (startsText)) : defaultStarts;
        const bool onPipeWire = scenario.daemon == Daemon::pipeWire;
        const char* programOverride = std::getenv ("ORVELLE_BENCH_PROGRAM");
        const std::string program = programOverride != nullptr ? programOverride : ORVELLE_APP_PATH;

        for (auto _ : state)
        {
            XvfbServer display;
            PulseServer::Options options;
            options.daemon = scenario.daemon;
            PulseServer server (options);
            if (! display.isRunning() || ! server.isRunning())
            {
                state.SkipWithError ("the X server or the sound server did not start");
                return;
            }

            // Without a PipeWire daemon the socket named here does not exist.
            const auto pipeWireSocket = runtimeFolderOf (server).getChildFile ("pipewire-0").getFullPathName();
            Environment recorderEnvironment;
            recorderEnvironment.set = { { "PIPEWIRE_REMOTE", pipeWireSocket.toStdString() } };

            TonePlayer player (server.getSinkName(), scenario.playerLatencyMs);
            std::this_thread::sleep_for (playerSettle);

            std::vector<double> ours, parecDelays, pwRecordDelays, behindParec, behindPwRecord;
            int missed = 0;
            std::string capturePathSeen = "not named";

            for (int start = 0; start < starts; ++start)
            {
                const TestFolder folder ("orvelle-first-audio");
                const auto environment = programEnvironment (folder, pipeWireSocket);

                std::vector<std::unique_ptr<WatchedLaunch>> launches;
                const auto launchProgram = [&]
                {
                    launches.push_back (
                        std::make_unique<WatchedLaunch> ("program", std::vector<std::string> { program }, environment,
                                                         WatchedLaunch::Output::diagnosticLines, SIGINT));
                };
                const auto launchRecorders = [&]
                {
                    launches.push_back (
                        std::make_unique<WatchedLaunch> ("parec", parecCommand (server), recorderEnvironment,
                                                         WatchedLaunch::Output::rawFloatSamples, SIGTERM));
                    if (onPipeWire)
                        launches.push_back (
                            std::make_unique<WatchedLaunch> ("pw-record", pwRecordCommand (server), recorderEnvironment,
                                                             WatchedLaunch::Output::rawFloatSamples, SIGTERM));
                };

                // Whoever goes first has a head start of a fork: take turns.
                if (start % 2 == 0)
                {
                    launchProgram();
                    launchRecorders();
                }
                else
                {
                    launchRecorders();
                    launchProgram();
                }

                const auto deadline = Clock::now() + firstAudioTimeout;
                while (Clock::now() < deadline
                       && ! std::all_of (launches.begin(), launches.end(), [] (const auto& l) { return l->heard(); }))
                    std::this_thread::sleep_for (std::chrono::milliseconds (2));

                const auto delayOf = [&] (const std::string& name)
                {
                    for (const auto& l : launches)
                        if (l->name == name)
                            return l->delayMs();
                    return std::nan ("");
                };

                for (const auto& l : launches)
                    if (l->name == "program" && ! l->getCapturePath().empty())
                        capturePathSeen = l->getCapturePath();

                const double ourDelay = delayOf ("program"), parec = delayOf ("parec"),
                             pwRecord = delayOf ("pw-record");
                launches.clear();

                if (std::isnan (ourDelay) || std::isnan (parec) || (onPipeWire && std::isnan (pwRecord)))
                    ++missed;
                else
                {
                    ours.push_back (ourDelay);
                    parecDelays.push_back (parec);
                    behindParec.push_back (ourDelay - parec);
                    if (onPipeWire)
                    {
                        pwRecordDelays.push_back (pwRecord);
                        behindPwRecord.push_back (ourDelay - pwRecord);
                    }
                }

                std::this_thread::sleep_for (betweenStarts);
            }

            if (ours.empty())
            {
                state.SkipWithError ("no start heard any audio");
                return;
            }

            state.counters["starts"] = (double) ours.size();
            state.counters["missed"] = missed;
            state.counters["program_ms"] = median (ours);
            state.counters["parec_ms"] = median (parecDelays);
            state.counters["behind_parec_ms"] = median (behindParec);
            state.counters["behind_parec_max_ms"] = largest (behindParec);
            if (onPipeWire)
            {
                state.counters["pw_record_ms"] = median (pwRecordDelays);
                state.counters["behind_pw_record_ms"] = median (behindPwRecord);
                state.counters["behind_pw_record_max_ms"] = largest (behindPwRecord);
            }

            std::printf ("%s: the program's capture path: %s\n", scenario.name, capturePathSeen.c_str());
            const auto verdict = [] (double difference) { return difference <= targetDifferenceMs ? "met" : "MISSED"; };
            std::printf ("%s: program %.0f ms, parec %.0f ms; program - parec: median %.0f ms, largest %.0f ms "
                         "(target <= %.0f ms: %s)\n",
                         scenario.name, median (ours), median (parecDelays), median (behindParec),
                         largest (behindParec), targetDifferenceMs, verdict (median (behindParec)));
            if (onPipeWire)
                std::printf ("%s: pw-record %.0f ms; program - pw-record: median %.0f ms, largest %.0f ms "
                             "(target <= %.0f ms: %s)\n",
                             scenario.name, median (pwRecordDelays), median (behindPwRecord), largest (behindPwRecord),
                             targetDifferenceMs, verdict (median (behindPwRecord)));
        }
    }
} // namespace

int main (int argc, char** argv)
{
    // A player's pipe may close under its feeding thread.
    std::signal (SIGPIPE, SIG_IGN);

    const Scenario scenarios[] = {
        { "FirstAudio/PulseAudio/DefaultLatencyPlayer", Daemon::pulseAudio, 0 },
        { "FirstAudio/PulseAudio/LowLatencyPlayer", Daemon::pulseAudio, lowPlayerLatencyMs },
        { "FirstAudio/PipeWire/DefaultLatencyPlayer", Daemon::pipeWire, 0 },
        { "FirstAudio/PipeWire/LowLatencyPlayer", Daemon::pipeWire, lowPlayerLatencyMs },
    };

    for (const auto& s : scenarios)
        benchmark::RegisterBenchmark (s.name, FirstAudio, s)->Iterations (1)->Unit (benchmark::kSecond)->UseRealTime();

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

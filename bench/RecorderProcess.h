#pragma once

#include "capture/AudioCaptureEngine.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

/** Shared by the capture benchmarks: a command-line recorder (parec, pw-record) run beside
    our capture, and a watch for the first loud sample in what our engine stored. */
namespace capturebench
{
    /** Nanoseconds on the steady clock; the times both sides report are on it. */
    inline int64_t nowNanoseconds()
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds> (
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    /** A recorder writing raw interleaved stereo float to its standard output: to a pipe that a
    thread watches for sound above a threshold, or straight to /dev/null. */
    class RecorderProcess
    {
    public:
        static constexpr int channels = 2;

        /** Starts `command` (program first) on the calling thread. */
        RecorderProcess (const std::vector<std::string>& command, bool watchOutput, float threshold)
            : detectionThreshold (threshold)
        {
            int fds[2] = { -1, -1 };
            if (command.empty() || (watchOutput && pipe (fds) != 0))
                return;

            std::vector<char*> argv;
            for (const auto& word : command)
                argv.push_back (const_cast<char*> (word.c_str()));
            argv.push_back (nullptr);

            pid = fork();
            if (pid == 0)
            {
                const int out = watchOutput ? fds[1] : open ("/dev/null", O_WRONLY);
                dup2 (out, STDOUT_FILENO);
                if (watchOutput)
                    close (fds[0]);
                execvp (argv[0], argv.data());
                _exit (127);
            }

            if (watchOutput)
            {
                close (fds[1]);
                readEnd = fds[0];
                reader = std::thread ([this] { watch(); });
            }
        }

        ~RecorderProcess()
        {
            if (pid > 0)
            {
                kill (pid, SIGTERM);
                waitpid (pid, nullptr, 0);
            }
            if (reader.joinable())
                reader.join();
            if (readEnd >= 0)
                close (readEnd);
        }

        pid_t getPid() const { return pid; }
        bool hasOutput() const { return framesRead.load() > 0; }
        int64_t getFramesRead() const { return framesRead.load(); }

        /** From now on, the next loud sample is noted (getDetectedAt). */
        void arm()
        {
            detectedAt.store (0);
            armed.store (true);
        }

        int64_t getDetectedAt() const { return detectedAt.load(); }

    private:
        void watch()
        {
            float samples[4096];
            size_t filled = 0;

            for (;;)
            {
                const auto n = read (readEnd, reinterpret_cast<char*> (samples) + filled, sizeof (samples) - filled);
                if (n <= 0)
                    return;

                filled += (size_t) n;
                const auto whole = filled / sizeof (float);
                framesRead.fetch_add ((int64_t) whole / channels);

                if (armed.load())
                    for (size_t i = 0; i < whole; ++i)
                        if (std::abs (samples[i]) > detectionThreshold)
                        {
                            detectedAt.store (nowNanoseconds());
                            armed.store (false);
                            break;
                        }

                const auto rest = filled - whole * sizeof (float);
                std::memmove (samples, reinterpret_cast<char*> (samples) + whole * sizeof (float), rest);
                filled = rest;
            }
        }

        const float detectionThreshold;
        pid_t pid = -1;
        int readEnd = -1;
        std::thread reader;
        std::atomic<bool> armed { false };
        std::atomic<int64_t> detectedAt { 0 };
        std::atomic<int64_t> framesRead { 0 };
    };

    /** When a sample above `threshold` first shows in the engine after `fromFrame`, as seen by
    polling every `pollInterval` (message thread); 0 when none came before `deadline`. */
    inline int64_t waitForSoundInEngine (const AudioCaptureEngine& engine, int64_t fromFrame,
                                         std::chrono::steady_clock::time_point deadline, float threshold,
                                         std::chrono::microseconds pollInterval)
    {
        int64_t scanned = fromFrame;
        while (std::chrono::steady_clock::now() < deadline)
        {
            const auto total = engine.getTotalFramesWritten();
            if (total > scanned)
            {
                const auto audio = engine.getAudioRange (scanned, total);
                const float* left = audio.getReadPointer (0);
                for (int i = 0; i < audio.getNumSamples(); ++i)
                    if (std::abs (left[i]) > threshold)
                        return nowNanoseconds();
                scanned = total;
            }
            std::this_thread::sleep_for (pollInterval);
        }
        return 0;
    }
} // namespace capturebench

#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <sys/types.h>

/**
    A private PulseAudio daemon with a null sink for tests. It runs in its own
    runtime folder, so it never touches a desktop's sound server, and this process
    (and every child it starts) talks to it through PULSE_SERVER. Stopped by its
    process id when the object goes.
*/
class PulseServer
{
public:
    struct Options
    {
        juce::String sinkName = "orvelle_test";
        int sinkChannels = 2;
        int sinkRate = 48000;
        juce::String sinkFormat = "float32le";
    };

    PulseServer();
    explicit PulseServer (Options options);
    ~PulseServer();

    /** True once `pactl info` answered. */
    bool isRunning() const noexcept { return running; }

    /** Starts the daemon again after stop() (same socket). */
    bool start();

    /** Stops the daemon (SIGTERM, then SIGKILL) and waits for it. */
    void stop();

    /** "unix:<socket>" — what PULSE_SERVER holds while this server lives. */
    juce::String serverAddress() const;
    juce::String getSinkName() const { return options.sinkName; }

    /** Runs a shell command against this server; returns its exit code. Output in `output`. */
    int run (const juce::String& command, juce::String* output = nullptr) const;

    /** Points this process at an address where no server listens. */
    static void pointAtNoServer();

private:
    Options options;
    juce::File runtimeFolder;
    pid_t pid = -1;
    bool running = false;
    juce::String previousServer;
    bool hadPreviousServer = false;
};

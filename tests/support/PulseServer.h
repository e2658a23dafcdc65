#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

/**
    A private sound server with a null sink for tests: the PulseAudio daemon, or the
    PipeWire stack most desktops run now (a session bus, pipewire, wireplumber and
    pipewire-pulse, which speaks PulseAudio's protocol). It runs in its own runtime
    folder, so it never touches a desktop's sound server, and this process (and every
    child it starts) talks to it through PULSE_SERVER (and PIPEWIRE_REMOTE). Stopped by process id when the
    object goes.
*/
class PulseServer
{
public:
    enum class Daemon
    {
        pulseAudio,
        pipeWire
    };

    struct Options
    {
        Daemon daemon = Daemon::pulseAudio;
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

    /** Starts the server again after stop() (same socket). */
    bool start();

    /** Stops the server's processes (SIGTERM, then SIGKILL) and waits for them. */
    void stop();

    /** "unix:<socket>" — what PULSE_SERVER holds while this server lives. */
    juce::String serverAddress() const;

    /** The PipeWire socket this process's PIPEWIRE_REMOTE names while this server lives:
        the stack's own, or one where no graph listens beside plain PulseAudio. */
    juce::String graphAddress() const;
    juce::String getSinkName() const { return options.sinkName; }

    /** Runs a shell command against this server; returns its exit code. Output in `output`. */
    int run (const juce::String& command, juce::String* output = nullptr) const;

    /** Points this process at addresses where no server (and no PipeWire graph) listens. */
    static void pointAtNoServer();

private:
    bool startPulseAudio();
    bool startPipeWire();
    pid_t spawn (const std::vector<std::string>& command) const;
    bool waitFor (const std::function<bool()>& condition) const;

    Options options;
    juce::File runtimeFolder;
    std::vector<pid_t> processes; // in start order
    bool running = false;
    juce::String previousServer;
    bool hadPreviousGraph = false;
    juce::String previousGraph;
    bool hadPreviousServer = false;
};

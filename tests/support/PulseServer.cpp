/*
 * Runs a throwaway PulseAudio server, or a PipeWire stack with its pulse layer, inside a fresh
 * temporary folder and points this process's PULSE_SERVER and PIPEWIRE_REMOTE at it for the
 * object's lifetime. The constructor saves any previous values of both variables, sets the new
 * ones and calls start. The destructor stops the children, deletes the folder and restores or
 * unsets the variables. Children get the folder as their home, runtime, config and state paths.
 * Readiness is judged by running pactl against the server through run.
 */
#include "support/PulseServer.h"

#include <csignal>
#include <cstdlib>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
    constexpr int readinessAttempts = 100;
    constexpr auto readinessPause = std::chrono::milliseconds (50);
    // 100 polls of 50 ms give each child about five seconds to exit after SIGTERM before it is
    // killed.
    constexpr int shutdownAttempts = 100;
    // A socket path that cannot exist, used whenever this stack provides no graph.
    constexpr const char* noGraphAddress = "/nonexistent/orvelle-no-graph";
} // namespace

PulseServer::PulseServer() : PulseServer (Options {}) {}

PulseServer::PulseServer (Options o) : options (std::move (o))
{
    // mkdtemp, so test processes running side by side never share a socket.
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile ("orvelle-pulse-XXXXXX")
                       .getFullPathName()
                       .toStdString();
    if (mkdtemp (pattern.data()) != nullptr)
        runtimeFolder = juce::File (pattern);

    // Saved before being overwritten, so the destructor can restore an existing value, or unset
    // the variable when there was none.
    if (const char* existing = std::getenv ("PULSE_SERVER"))
    {
        hadPreviousServer = true;
        previousServer = existing;
    }

    if (const char* existing = std::getenv ("PIPEWIRE_REMOTE"))
    {
        hadPreviousGraph = true;
        previousGraph = existing;
    }

    setenv ("PULSE_SERVER", serverAddress().toRawUTF8(), 1);
    // PipeWire clients (the program's own graph capture, pw-play, pw-record) find this
    // stack's graph; beside plain PulseAudio they find none, not even a desktop's.
    setenv ("PIPEWIRE_REMOTE", graphAddress().toRawUTF8(), 1);
    // start's result is only kept in running; the constructor does not throw when the server fails
    // to come up.
    start();
}

PulseServer::~PulseServer()
{
    stop();
    runtimeFolder.deleteRecursively (false);

    if (hadPreviousServer)
        setenv ("PULSE_SERVER", previousServer.toRawUTF8(), 1);
    else
        unsetenv ("PULSE_SERVER");

    if (hadPreviousGraph)
        setenv ("PIPEWIRE_REMOTE", previousGraph.toRawUTF8(), 1);
    else
        unsetenv ("PIPEWIRE_REMOTE");
}

// Example: a folder /tmp/orvelle-pulse-Ab12Cd gives unix:/tmp/orvelle-pulse-Ab12Cd/native.
juce::String PulseServer::serverAddress() const
{
    // pipewire-pulse, too, puts its socket into PULSE_RUNTIME_PATH.
    return "unix:" + runtimeFolder.getChildFile ("native").getFullPathName();
}

juce::String PulseServer::graphAddress() const
{
    if (options.daemon != Daemon::pipeWire)
        return noGraphAddress;
    return runtimeFolder.getChildFile ("pipewire-0").getFullPathName();
}

bool PulseServer::start()
{
    // Calling start while running returns true and does nothing; after stop it launches a new set
    // of children.
    if (running)
        return true;

    running = options.daemon == Daemon::pipeWire ? startPipeWire() : startPulseAudio();
    // A partial start is rolled back by stopping whichever children were already spawned.
    if (! running)
        stop();
    return running;
}

pid_t PulseServer::spawn (const std::vector<std::string>& command) const
{
    // The folder serves as home and as every runtime path, and the child's bus address lies inside
    // it too.
    const auto home = runtimeFolder.getFullPathName().toStdString();
    const auto bus = "unix:path=" + home + "/bus";
    std::vector<char*> arguments;
    for (const auto& word : command)
        arguments.push_back (const_cast<char*> (word.c_str()));
    arguments.push_back (nullptr);

    const pid_t child = fork();
    if (child == 0)
    {
        // Goes with the test program even when that one is killed or aborts.
        prctl (PR_SET_PDEATHSIG, SIGTERM);
        setenv ("HOME", home.c_str(), 1);
        setenv ("XDG_RUNTIME_DIR", home.c_str(), 1);
        setenv ("XDG_CONFIG_HOME", home.c_str(), 1);
        setenv ("XDG_STATE_HOME", home.c_str(), 1);
        setenv ("PULSE_RUNTIME_PATH", home.c_str(), 1);
        setenv ("PULSE_STATE_PATH", home.c_str(), 1);
        setenv ("DBUS_SESSION_BUS_ADDRESS", bus.c_str(), 1);
        // Removed in the child so the daemons themselves do not inherit the address meant for this
        // process's clients.
        unsetenv ("PIPEWIRE_REMOTE");
        execvp (arguments[0], arguments.data());
        _exit (127);
    }
    return child;
}

bool PulseServer::waitFor (const std::function<bool()>& condition) const
{
    for (int attempt = 0; attempt < readinessAttempts; ++attempt)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for (readinessPause);
    }
    return false;
}

bool PulseServer::startPulseAudio()
{
    const auto socket = runtimeFolder.getChildFile ("native").getFullPathName();
    // Example with a sink named test, 2 channels, rate 48000 and format s16le: module-null-sink
    // sink_name=test channels=2 rate=48000 format=s16le.
    const auto sink = "module-null-sink sink_name=" + options.sinkName
        + " channels=" + juce::String (options.sinkChannels) + " rate=" + juce::String (options.sinkRate)
        + " format=" + options.sinkFormat;
    // auth-anonymous=1 lets pactl and the program connect without a cookie file.
    const auto protocol = "module-native-protocol-unix auth-anonymous=1 socket=" + socket;

    processes.push_back (spawn ({ "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                                  "--disallow-exit=no", "--log-target=stderr", "--log-level=error",
                                  ("--load=" + sink).toStdString(), ("--load=" + protocol).toStdString() }));

    // pactl info exits 0 only once the server accepts connections, so polling it marks readiness.
    return waitFor ([this] { return run ("pactl info") == 0; });
}

bool PulseServer::startPipeWire()
{
    const auto busSocket = runtimeFolder.getChildFile ("bus");
    const auto graphSocket = runtimeFolder.getChildFile ("pipewire-0");

    // After a stop, sockets of the last run may still lie about: readiness is a new one.
    busSocket.deleteFile();
    graphSocket.deleteFile();

    // Start order matters: the bus first, then pipewire once the bus socket exists, then the
    // session manager and the pulse layer, which are checked together through pactl.
    processes.push_back (spawn ({ "dbus-daemon", "--session", "--nofork", "--nopidfile",
                                  ("--address=unix:path=" + busSocket.getFullPathName()).toStdString() }));
    if (! waitFor ([&] { return busSocket.exists(); }))
        return false;

    processes.push_back (spawn ({ "pipewire" }));
    if (! waitFor ([&] { return graphSocket.exists(); }))
        return false;

    processes.push_back (spawn ({ "wireplumber" }));
    processes.push_back (spawn ({ "pipewire-pulse" }));
    if (! waitFor ([this] { return run ("pactl info") == 0; }))
        return false;

    // The session manager makes the new sink the default once it has seen it.
    juce::String output;
    // Unlike the plain server, which loads its null sink at launch, this stack loads the sink
    // through pactl after startup.
    if (run ("pactl load-module module-null-sink sink_name=" + options.sinkName
                 + " channels=" + juce::String (options.sinkChannels) + " rate=" + juce::String (options.sinkRate)
                 + " format=" + options.sinkFormat,
             &output)
        != 0)
        return false;

    // Waits until the default sink, trimmed of its trailing newline, equals the configured sink
    // name.
    return waitFor (
        [this]
        {
            juce::String sink;
            return run ("pactl get-default-sink", &sink) == 0 && sink.trim() == options.sinkName;
        });
}

void PulseServer::stop()
{
    // Newest first, so the pulse layer and session manager stop before pipewire and the bus they
    // depend on.
    for (auto it = processes.rbegin(); it != processes.rend(); ++it)
    {
        const pid_t child = *it;
        kill (child, SIGTERM);
        int status = 0;
        bool ended = false;
        for (int attempt = 0; attempt < shutdownAttempts && ! ended; ++attempt)
        {
            ended = waitpid (child, &status, WNOHANG) == child;
            if (! ended)
                std::this_thread::sleep_for (readinessPause);
        }
        if (! ended)
        {
            kill (child, SIGKILL);
            waitpid (child, &status, 0);
        }
    }

    // Clearing the list lets a later start begin from an empty list.
    processes.clear();
    running = false;
}

int PulseServer::run (const juce::String& command, juce::String* output) const
{
    // Prefixes the server address in the shell line and merges stderr into stdout, so error
    // messages also land in output; pactl info becomes PULSE_SERVER='unix:<folder>/native' pactl
    // info 2>&1.
    const auto full = "PULSE_SERVER='" + serverAddress() + "' " + command + " 2>&1";
    FILE* pipe = popen (full.toRawUTF8(), "r");
    if (pipe == nullptr)
        return -1;

    juce::MemoryOutputStream text;
    char chunk[4096];
    size_t n = 0;
    // Reads the command's output in 4 KB chunks until end of file, before pclose waits for it.
    while ((n = fread (chunk, 1, sizeof (chunk), pipe)) > 0)
        text.write (chunk, n);

    const int status = pclose (pipe);
    if (output != nullptr)
        *output = text.toString();

    // Returns the command's exit code, or -1 when the shell could not be started or ended by a
    // signal.
    return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
}

// Leaves the server running but sends new clients in this process to addresses that cannot exist;
// the destructor still restores the saved values.
void PulseServer::pointAtNoServer()
{
    setenv ("PULSE_SERVER", "unix:/nonexistent/orvelle-no-server", 1);
    setenv ("PIPEWIRE_REMOTE", noGraphAddress, 1);
}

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
constexpr int shutdownAttempts = 100;
} // namespace

PulseServer::PulseServer() : PulseServer (Options {}) {}

PulseServer::PulseServer (Options o) : options (std::move (o))
{
    // mkdtemp, so test processes running side by side never share a socket.
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile ("orvelle-pulse-XXXXXX").getFullPathName().toStdString();
    if (mkdtemp (pattern.data()) != nullptr)
        runtimeFolder = juce::File (pattern);

    if (const char* existing = std::getenv ("PULSE_SERVER"))
    {
        hadPreviousServer = true;
        previousServer = existing;
    }

    setenv ("PULSE_SERVER", serverAddress().toRawUTF8(), 1);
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
}

juce::String PulseServer::serverAddress() const
{
    return "unix:" + runtimeFolder.getChildFile ("native").getFullPathName();
}

bool PulseServer::start()
{
    if (running)
        return true;

    const auto socket = runtimeFolder.getChildFile ("native").getFullPathName();
    const auto sink = "module-null-sink sink_name=" + options.sinkName
                      + " channels=" + juce::String (options.sinkChannels)
                      + " rate=" + juce::String (options.sinkRate)
                      + " format=" + options.sinkFormat;
    const auto protocol = "module-native-protocol-unix auth-anonymous=1 socket=" + socket;
    const auto home = runtimeFolder.getFullPathName();

    pid = fork();
    if (pid == 0)
    {
        // Goes with the test program even when that one is killed or aborts.
        prctl (PR_SET_PDEATHSIG, SIGTERM);
        setenv ("HOME", home.toRawUTF8(), 1);
        setenv ("XDG_RUNTIME_DIR", home.toRawUTF8(), 1);
        setenv ("XDG_CONFIG_HOME", home.toRawUTF8(), 1);
        setenv ("PULSE_RUNTIME_PATH", home.toRawUTF8(), 1);
        setenv ("PULSE_STATE_PATH", home.toRawUTF8(), 1);
        const auto sinkArg = ("--load=" + sink).toStdString();
        const auto protocolArg = ("--load=" + protocol).toStdString();
        execlp ("pulseaudio", "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                "--disallow-exit=no", "--log-target=stderr", "--log-level=error",
                sinkArg.c_str(), protocolArg.c_str(), (char*) nullptr);
        _exit (127);
    }

    for (int attempt = 0; attempt < readinessAttempts; ++attempt)
    {
        if (run ("pactl info") == 0)
        {
            running = true;
            return true;
        }
        std::this_thread::sleep_for (readinessPause);
    }

    stop();
    return false;
}

void PulseServer::stop()
{
    if (pid > 0)
    {
        kill (pid, SIGTERM);
        int status = 0;
        for (int attempt = 0; attempt < shutdownAttempts; ++attempt)
        {
            if (waitpid (pid, &status, WNOHANG) == pid)
            {
                pid = -1;
                break;
            }
            std::this_thread::sleep_for (readinessPause);
        }
        if (pid > 0)
        {
            kill (pid, SIGKILL);
            waitpid (pid, &status, 0);
            pid = -1;
        }
    }

    running = false;
}

int PulseServer::run (const juce::String& command, juce::String* output) const
{
    const auto full = "PULSE_SERVER='" + serverAddress() + "' " + command + " 2>&1";
    FILE* pipe = popen (full.toRawUTF8(), "r");
    if (pipe == nullptr)
        return -1;

    juce::MemoryOutputStream text;
    char chunk[4096];
    size_t n = 0;
    while ((n = fread (chunk, 1, sizeof (chunk), pipe)) > 0)
        text.write (chunk, n);

    const int status = pclose (pipe);
    if (output != nullptr)
        *output = text.toString();

    return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
}

void PulseServer::pointAtNoServer()
{
    setenv ("PULSE_SERVER", "unix:/nonexistent/orvelle-no-server", 1);
}

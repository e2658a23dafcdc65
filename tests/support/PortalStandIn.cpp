#include "support/PortalStandIn.h"

#include <csignal>
#include <cstdlib>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <fcntl.h>

namespace
{
    constexpr int readinessAttempts = 100;
    constexpr auto readinessPause = std::chrono::milliseconds (50);
    constexpr int shutdownAttempts = 40;
    // Socket paths are limited to 108 bytes: the folder stays short whatever TMPDIR says.
    constexpr const char* folderPattern = "/tmp/op-XXXXXX";

    bool waitFor (const std::function<bool()>& condition)
    {
        for (int attempt = 0; attempt < readinessAttempts; ++attempt)
        {
            if (condition())
                return true;
            std::this_thread::sleep_for (readinessPause);
        }
        return false;
    }
} // namespace

PortalStandIn::PortalStandIn (std::vector<std::string> standInArguments)
{
    std::string pattern (folderPattern);
    if (mkdtemp (pattern.data()) != nullptr)
        folder = juce::File (pattern);

    ready = folder != juce::File() && startBus() && startStandIn (standInArguments);
}

PortalStandIn::PortalStandIn (NoPortal)
{
    std::string pattern (folderPattern);
    if (mkdtemp (pattern.data()) != nullptr)
        folder = juce::File (pattern);

    ready = folder != juce::File() && startBus();
}

PortalStandIn::~PortalStandIn()
{
    for (auto it = processes.rbegin(); it != processes.rend(); ++it)
    {
        kill (*it, SIGTERM);
        int status = 0;
        bool ended = false;
        for (int attempt = 0; attempt < shutdownAttempts && ! ended; ++attempt)
        {
            ended = waitpid (*it, &status, WNOHANG) == *it;
            if (! ended)
                std::this_thread::sleep_for (readinessPause);
        }
        if (! ended)
        {
            kill (*it, SIGKILL);
            waitpid (*it, &status, 0);
        }
    }

    if (folder != juce::File())
        folder.deleteRecursively (false);
}

juce::String PortalStandIn::busAddress() const { return "unix:path=" + folder.getChildFile ("bus").getFullPathName(); }

juce::File PortalStandIn::script() { return juce::File (ORVELLE_TEST_SUPPORT_DIR).getChildFile ("portal_stand_in.py"); }

pid_t PortalStandIn::spawn (const std::vector<std::string>& command, const juce::File& output) const
{
    std::vector<char*> arguments;
    for (const auto& word : command)
        arguments.push_back (const_cast<char*> (word.c_str()));
    arguments.push_back (nullptr);

    const auto bus = busAddress().toStdString();
    const auto outputPath = output.getFullPathName().toStdString();

    const pid_t child = fork();
    if (child == 0)
    {
        // Goes with the test program even when that one is killed or aborts.
        prctl (PR_SET_PDEATHSIG, SIGTERM);
        setenv ("DBUS_SESSION_BUS_ADDRESS", bus.c_str(), 1);
        const int out = open (outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out >= 0)
        {
            dup2 (out, STDOUT_FILENO);
            dup2 (out, STDERR_FILENO);
            close (out);
        }
        execvp (arguments[0], arguments.data());
        _exit (127);
    }
    return child;
}

bool PortalStandIn::startBus()
{
    const auto socket = folder.getChildFile ("bus");
    processes.push_back (
        spawn ({ "dbus-daemon", "--session", "--nofork", "--nopidfile", ("--address=" + busAddress()).toStdString() },
               folder.getChildFile ("dbus.log")));
    return waitFor ([&] { return socket.exists(); });
}

bool PortalStandIn::startStandIn (const std::vector<std::string>& arguments)
{
    const auto output = folder.getChildFile ("stand-in.log");
    std::vector<std::string> command { script().getFullPathName().toStdString(),
                                       "--record=" + folder.getChildFile ("calls").getFullPathName().toStdString() };
    command.insert (command.end(), arguments.begin(), arguments.end());
    processes.push_back (spawn (command, output));
    return waitFor ([&] { return output.loadFileAsString().contains ("ready"); });
}

juce::Array<juce::var> PortalStandIn::records() const
{
    juce::StringArray lines;
    folder.getChildFile ("calls").readLines (lines);
    juce::Array<juce::var> parsed;
    for (const auto& line : lines)
        if (line.isNotEmpty())
            parsed.add (juce::JSON::parse (line));
    return parsed;
}

juce::Array<juce::var> PortalStandIn::calls() const
{
    juce::Array<juce::var> found;
    for (const auto& record : records())
        if (record.hasProperty ("options"))
            found.add (record);
    return found;
}

juce::StringArray PortalStandIn::closedRequests() const
{
    juce::StringArray found;
    for (const auto& record : records())
        if (record.hasProperty ("closed"))
            found.add (record["closed"].toString());
    return found;
}

juce::var PortalStandIn::option (const juce::var& call, const char* name) { return call["options"][name]; }

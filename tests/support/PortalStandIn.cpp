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
    // 100 polls 50 ms apart give each readiness wait about five seconds.
    constexpr int readinessAttempts = 100;
    constexpr auto readinessPause = std::chrono::milliseconds (50);
    // 40 polls at the same 50 ms pause give a child about two seconds to exit after SIGTERM before
    // it is killed.
    constexpr int shutdownAttempts = 40;
    // Socket paths are limited to 108 bytes: the folder stays short whatever TMPDIR says.
    constexpr const char* folderPattern = "/tmp/op-XXXXXX";

    // Returns true on the first poll where the condition holds and false after the last attempt;
    // the check comes before any sleep, so a condition that already holds costs no wait.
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

PortalStandIn::PortalStandIn (std::vector<std::string> standInArguments, Start start)
{
    std::string pattern (folderPattern);
    // mkdtemp replaces the six X characters in place; on failure folder stays the empty File and
    // the object stays not ready.
    if (mkdtemp (pattern.data()) != nullptr)
        folder = juce::File (pattern);

    if (folder == juce::File())
        return;

    if (start == Start::onDemand)
    {
        juce::String exec;
        for (const auto& word : standInCommand (standInArguments))
            exec << (exec.isEmpty() ? "" : " ") << juce::String (word);
        const auto services = folder.getChildFile ("services");
        ready = services.createDirectory().wasOk()
            && services.getChildFile ("stand-in.service")
                   .replaceWithText ("[D-BUS Service]\nName=org.freedesktop.portal.Desktop\nExec=" + exec + "\n")
            && startBus (true);
        return;
    }

    ready = startBus (false) && startStandIn (standInArguments);
}

PortalStandIn::PortalStandIn (NoPortal)
{
    std::string pattern (folderPattern);
    if (mkdtemp (pattern.data()) != nullptr)
        folder = juce::File (pattern);

    ready = folder != juce::File() && startBus (false);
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
            // WNOHANG lets the loop poll without blocking, so a child that ignores SIGTERM falls
            // through to SIGKILL once the attempts run out.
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

    // Removes the socket, logs, config, service file and calls file together.
    if (folder != juce::File())
        folder.deleteRecursively (false);
}

juce::String PortalStandIn::busAddress() const { return "unix:path=" + folder.getChildFile ("bus").getFullPathName(); }

juce::File PortalStandIn::script() { return juce::File (ORVELLE_TEST_SUPPORT_DIR).getChildFile ("portal_stand_in.py"); }

// Builds argv before forking, pointing into command's strings, which outlive the call; after the
// fork the child only sets its environment, redirects output and execs.
pid_t PortalStandIn::spawn (const std::vector<std::string>& command, const juce::File& output) const
{
    std::vector<char*> arguments;
    for (const auto& word : command)
        arguments.push_back (const_cast<char*> (word.c_str()));
    arguments.push_back (nullptr);

    // Converted in the parent so the child does no JUCE string work after the fork.
    const auto bus = busAddress().toStdString();
    const auto outputPath = output.getFullPathName().toStdString();

    const pid_t child = fork();
    if (child == 0)
    {
        // Goes with the test program even when that one is killed or aborts.
        prctl (PR_SET_PDEATHSIG, SIGTERM);
        setenv ("DBUS_SESSION_BUS_ADDRESS", bus.c_str(), 1);
        // Each process writes stdout and stderr to one truncated log file; if the file cannot be
        // opened, the child keeps the test program's streams.
        const int out = open (outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out >= 0)
        {
            dup2 (out, STDOUT_FILENO);
            dup2 (out, STDERR_FILENO);
            close (out);
        }
        execvp (arguments[0], arguments.data());
        // Exit status 127 marks a failed exec; the parent notices it only through a readiness
        // timeout.
        _exit (127);
    }
    return child;
}

bool PortalStandIn::startBus (bool withActivation)
{
    const auto socket = folder.getChildFile ("bus");
    std::vector<std::string> command { "dbus-daemon", "--nofork", "--nopidfile" };

    if (withActivation)
    {
        // The session bus's own rules, with only this folder's services to start.
        const auto config = folder.getChildFile ("bus.conf");
        // Listens on the same socket address as the plain session bus and searches only the
        // services folder for names to activate.
        const juce::String text = "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                                  " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                  "<busconfig><type>session</type><listen>"
            + busAddress() + "</listen><servicedir>" + folder.getChildFile ("services").getFullPathName()
            + "</servicedir><policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/><allow "
              "eavesdrop=\"true\"/>"
              "<allow own=\"*\"/></policy></busconfig>\n";
        if (! config.replaceWithText (text))
            return false;
        command.push_back ("--config-file=" + config.getFullPathName().toStdString());
    }
    else
    {
        command.push_back ("--session");
        command.push_back (("--address=" + busAddress()).toStdString());
    }

    processes.push_back (spawn (command, folder.getChildFile ("dbus.log")));
    // The socket file appears once the daemon listens; if the daemon never starts, the wait gives
    // up after about five seconds.
    return waitFor ([&] { return socket.exists(); });
}

std::vector<std::string> PortalStandIn::standInCommand (const std::vector<std::string>& arguments) const
{
    std::vector<std::string> command { script().getFullPathName().toStdString(),
                                       "--record=" + folder.getChildFile ("calls").getFullPathName().toStdString() };
    command.insert (command.end(), arguments.begin(), arguments.end());
    return command;
}

bool PortalStandIn::startStandIn (const std::vector<std::string>& arguments)
{
    const auto output = folder.getChildFile ("stand-in.log");
    processes.push_back (spawn (standInCommand (arguments), output));
    return waitFor ([&] { return output.loadFileAsString().contains ("ready"); });
}

// A missing calls file yields no lines and so an empty array; each line is parsed on its own as
// one JSON value.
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
    // Only records that carry an options property count as calls; records lacking it are skipped.
    for (const auto& record : records())
        if (record.hasProperty ("options"))
            found.add (record);
    return found;
}

bool PortalStandIn::hasStarted() const
{
    for (const auto& record : records())
        if (record.hasProperty ("started"))
            return true;
    return false;
}

juce::StringArray PortalStandIn::closedRequests() const
{
    juce::StringArray found;
    // Collects the closed value of each record that has one, in file order, keeping duplicates.
    for (const auto& record : records())
        if (record.hasProperty ("closed"))
            found.add (record["closed"].toString());
    return found;
}

// Indexing a var that lacks the key yields a void var rather than failing, so a missing option
// reads as void.
juce::var PortalStandIn::option (const juce::var& call, const char* name) { return call["options"][name]; }

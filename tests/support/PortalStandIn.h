#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <sys/types.h>
#include <vector>

/**
    A private session bus (a real dbus-daemon, its socket in a short folder under /tmp)
    with, unless asked for none, the file chooser portal's stand-in (portal_stand_in.py)
    on it (or activatable on it), answering SaveFile as told by `standInArguments` ("--answer=<path>",
    "--cancel", "--response=N", "--fail", "--silent", "--delay-ms=N", "--start-delay-ms=N").

    Nothing here changes this process's environment: the program under test is given
    busAddress(). Both processes are stopped by process id when the object goes.
    Test thread only; starting waits (a few seconds at most) for the bus and the name.
*/
class PortalStandIn
{
public:
    struct NoPortal
    {
    };

    enum class Start
    {
        now,     // running before the test begins
        onDemand // started by the bus when the portal is first called (D-Bus activation)
    };

    explicit PortalStandIn (std::vector<std::string> standInArguments, Start start = Start::now);
    /** The bus alone, where no portal answers. */
    explicit PortalStandIn (NoPortal);
    ~PortalStandIn();

    PortalStandIn (const PortalStandIn&) = delete;
    PortalStandIn& operator= (const PortalStandIn&) = delete;

    /** True once the bus listens (and the stand-in owns the portal's name). */
    bool isReady() const noexcept { return ready; }
    juce::String busAddress() const;

    /** The SaveFile calls the stand-in received, in order, each as recorded. */
    juce::Array<juce::var> calls() const;
    /** True once the stand-in owns the portal's name (started now, or by the bus). */
    bool hasStarted() const;
    /** The Request paths closed by the caller. */
    juce::StringArray closedRequests() const;

    /** The recorded options of a call as a plain string-keyed object. */
    static juce::var option (const juce::var& call, const char* name);

    /** The stand-in script, for scripts and tests that start it themselves. */
    static juce::File script();

private:
    bool startBus (bool withActivation);
    std::vector<std::string> standInCommand (const std::vector<std::string>& arguments) const;
    bool startStandIn (const std::vector<std::string>& arguments);
    pid_t spawn (const std::vector<std::string>& command, const juce::File& output) const;
    juce::Array<juce::var> records() const;

    juce::File folder;
    std::vector<pid_t> processes;
    bool ready = false;
};

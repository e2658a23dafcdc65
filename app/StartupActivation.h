#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>
#include <vector>

/**
    A second start's launch, as the desktop's startup notification describes it: the
    launcher gives the program DESKTOP_STARTUP_ID ("<unique part>_TIME<X server time of the
    click>"), the second start passes it on to the running instance as one more argument
    of its request, and the running instance comes forward with that time and tells the
    desktop the launch is complete.

    Pure functions, except that argumentsWithStartupId reads the environment; any thread;
    they allocate.
*/
class StartupActivation
{
public:
    static constexpr const char* variable = "DESKTOP_STARTUP_ID";
    /** The argument a second start adds to its request ("--desktop-startup-id=<id>"). */
    static constexpr const char* option = "--desktop-startup-id=";
    /** A longer id is no launcher's: it is not passed on. */
    static constexpr size_t longestStartupId = 1024;

    /** `arguments` with the startup id of this process's launch added when there is one
        (valid UTF-8, not too long) and the request has room for one more argument. */
    static std::vector<std::string> argumentsWithStartupId (std::vector<std::string> arguments);

    /** Takes the startup-id arguments out of `arguments` (so nothing else reads them as
        options) and returns the last one's id; empty when there is none. */
    static juce::String takeStartupId (juce::StringArray& arguments);

    /** The X server time in a startup id: the decimal number that ends it after the last
        "_TIME"; 0 when there is none or it does not fit 32 bits. */
    static std::uint32_t launchTime (const juce::String& startupId);

    StartupActivation() = delete;
};

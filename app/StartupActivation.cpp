/*
 * Carries a launch's startup id from a second start to the running instance: one side appends it
 * as a request argument, the other strips it out again, and the number after its last "_TIME"
 * becomes the X server time to come forward with.
 */
#include "app/StartupActivation.h"

#include "app/InstanceChannel.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace
{
    const char* const timeMarker = "_TIME";
} // namespace

std::vector<std::string> StartupActivation::argumentsWithStartupId (std::vector<std::string> arguments)
{
    const char* id = std::getenv (variable);

    if (id == nullptr || *id == '\0' || std::strlen (id) > longestStartupId
        || ! InstanceChannel::isValidUtf8 (id, std::strlen (id))
        || arguments.size() >= (size_t) InstanceChannel::maximumArguments)
        return arguments;

    arguments.push_back (std::string (option) + id);
    return arguments;
}

juce::String StartupActivation::takeStartupId (juce::StringArray& arguments)
{
    juce::String id;

    // Walking backwards keeps the remaining indices valid as matches are removed, and the first
    // match found is the last in the list, which is the one kept.
    for (int i = arguments.size(); --i >= 0;)
    {
        if (! arguments[i].startsWith (option))
            continue;

        if (id.isEmpty())
            id = arguments[i].substring ((int) std::strlen (option));

        arguments.remove (i);
    }

    return id;
}

std::uint32_t StartupActivation::launchTime (const juce::String& startupId)
{
    const int marker = startupId.lastIndexOf (timeMarker);

    if (marker < 0)
        return 0;

    const auto digits = startupId.substring (marker + (int) std::strlen (timeMarker));
    // digits10 of uint32 is 9, so up to ten digits pass here; 9999999999 then fails the range
    // check below.
    constexpr int longestTime = std::numeric_limits<std::uint32_t>::digits10 + 1;

    if (digits.isEmpty() || digits.length() > longestTime || ! digits.containsOnly ("0123456789"))
        return 0;

    const auto value = digits.getLargeIntValue();

    if (value > (juce::int64) std::numeric_limits<std::uint32_t>::max())
        return 0;

    return (std::uint32_t) value;
}

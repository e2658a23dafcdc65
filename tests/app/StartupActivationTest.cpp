/*
 * Tests how a startup id read from the environment variable StartupActivation::variable travels
 * from a second start to the running instance, and how a launch time is read out of it. The first
 * test is a table for launchTime. It expects the digits after the last "_TIME" marker, or 0 when
 * the marker is missing, has no digits, has any non-digit after it, or gives a number beyond 32
 * bits. The second test follows the id through argumentsWithStartupId, the InstanceChannel encode
 * and decode round trip and takeStartupId.
 */
#include "app/StartupActivation.h"
#include "app/InstanceChannel.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

TEST (StartupActivation, TheLaunchTimeIsTheNumberAfterTheLastTimeMarker)
{
    const struct
    {
        const char* id;
        // 4294967295 is the largest value a uint32 holds, so it comes back as is; 4294967296 is
        // one more and gives 0.
        std::uint32_t time;
    } cases[] = {
        { "openbox-1234-host-xterm-0_TIME98765", 98765 },
        { "a_TIME1_TIME2", 2 },
        { "_TIME4294967295", 4294967295u },
        { "_TIME4294967296", 0 }, // past 32 bits
        { "_TIME99999999999999999999", 0 },
        { "launcher-7", 0 },
        { "x_TIME", 0 },
        { "x_TIME12a", 0 },
        { "x_TIME-5", 0 },
        { "x_TIME 5", 0 },
        { "", 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (StartupActivation::launchTime (c.id), c.time) << c.id;
}

TEST (StartupActivation, ASecondStartPassesItsStartupIdOnAndTheInstanceTakesItOut)
{
    const std::vector<std::string> arguments { "--skin=punkdog" };

    {
        // The id itself contains "--skin=", so the checks below show it is carried apart from the
        // real skin option.
        ScopedEnvironment id { StartupActivation::variable, std::string ("launch--skin=kal_TIME77") };
        const auto sent = StartupActivation::argumentsWithStartupId (arguments);
        ASSERT_EQ (sent.size(), 2u);

        // The request stays one the channel takes; the id never reads as a skin option.
        juce::StringArray received;
        ASSERT_TRUE (InstanceChannel::decodeRequest (InstanceChannel::encodeRequest (sent), received).wasOk());
        EXPECT_EQ (StartupActivation::takeStartupId (received), "launch--skin=kal_TIME77");
        EXPECT_EQ (received, juce::StringArray ("--skin=punkdog"));

        // A full request has no room for it.
        const std::vector<std::string> full ((size_t) InstanceChannel::maximumArguments, "x");
        EXPECT_EQ (StartupActivation::argumentsWithStartupId (full), full);
    }

    // None of these gets added: no variable, an empty one, one holding a 0xff byte, or one a
    // character longer than longestStartupId.
    for (const auto& unusable :
         { std::optional<std::string>(), std::optional<std::string> (""), std::optional<std::string> ("bad\xff"),
           std::optional<std::string> (std::string (StartupActivation::longestStartupId + 1, 'a')) })
    {
        ScopedEnvironment id { StartupActivation::variable, unusable };
        EXPECT_EQ (StartupActivation::argumentsWithStartupId (arguments), arguments);
    }

    // With no id in the request, takeStartupId returns an empty string and leaves the arguments
    // untouched.
    juce::StringArray withoutId { "--skin=kal" };
    EXPECT_EQ (StartupActivation::takeStartupId (withoutId), juce::String());
    EXPECT_EQ (withoutId, juce::StringArray ("--skin=kal"));
}

/*
 * Parses --save-mark=<before>,<after> into two second counts around a mark, turns them into frame
 * offsets at the buffer's rate, and rebuilds the arguments a second start hands to the running
 * instance. The output file, its checks and the exit statuses come from
 * SaveLastCommand::parseOutput.
 */
#include "app/SaveMarkCommand.h"

#include "capture/RollingAudioBuffer.h"

#include <cmath>

namespace
{
    const char* const wrongSecondsText = "--save-mark takes two numbers of seconds from 0 to 60, before and after "
                                         "the last mark, as in --save-mark=2,3.5.";
    const char* const decimalCharacters = "0123456789.";
    // At most 8 characters, so "60.00000" fits but longer decimals are refused.
    constexpr int maximumNumberLength = 8;

    std::optional<double> secondsFrom (const juce::String& text)
    {
        const auto trimmed = text.trim();
        // Digits with at most one point, and not a point alone: "2", "3.5", ".5" and "2." pass;
        // "-1", "1e1" and "1.2.3" fail.
        if (trimmed.isEmpty() || trimmed.length() > maximumNumberLength || ! trimmed.containsOnly (decimalCharacters)
            || trimmed.indexOfChar ('.') != trimmed.lastIndexOfChar ('.') || trimmed == ".")
            return std::nullopt;

        const double seconds = trimmed.getDoubleValue();
        if (seconds < 0.0 || seconds > SaveMarkCommand::maximumSeconds)
            return std::nullopt;
        return seconds;
    }

    // Rounded to the nearest frame, so a tiny value such as 0.000001 s comes out as 0 frames.
    int64_t framesOf (double seconds) { return (int64_t) std::llround (seconds * RollingAudioBuffer::sampleRate); }
}

bool SaveMarkCommand::isRequested (const juce::StringArray& arguments)
{
    for (const auto& argument : arguments)
        if (argument.startsWith (saveMarkOption))
            return true;
    return false;
}

std::optional<SaveMarkCommand> SaveMarkCommand::parse (const juce::StringArray& arguments,
                                                       const juce::File& workingFolder, juce::String& error,
                                                       SaveLastCommand::ExitStatus& status)
{
    status = SaveLastCommand::wrongArguments;
    const juce::String prefix = juce::String (saveMarkOption) + "=";

    juce::String value;
    bool found = false;
    for (const auto& argument : arguments)
        if (argument.startsWith (prefix))
        {
            value = argument.substring (prefix.length());
            found = true;
            break;
        }

    // Both halves are parsed before `found` or the comma is checked; with no comma the first half
    // is the whole value and the second is empty, which fails.
    const auto before = secondsFrom (value.upToFirstOccurrenceOf (",", false, false));
    const auto after = secondsFrom (value.fromFirstOccurrenceOf (",", false, false));
    // Both offsets rounding to 0 frames is refused, so "0,0" is wrong arguments; "0,1" is
    // accepted.
    if (! found || ! value.containsChar (',') || ! before.has_value() || ! after.has_value()
        || framesOf (*before) + framesOf (*after) <= 0)
    {
        error = wrongSecondsText;
        return std::nullopt;
    }

    juce::File output;
    if (! SaveLastCommand::parseOutput (arguments, workingFolder, output, error, status))
        return std::nullopt;

    return SaveMarkCommand (*before, *after, output);
}

juce::StringArray SaveMarkCommand::toRequest() const
{
    juce::StringArray arguments { juce::String (saveMarkOption) + "=" + juce::String (before) + ","
                                  + juce::String (after) };
    // The output is sent as a full path, so the instance needs no working folder to resolve it.
    if (outputFile != juce::File())
        arguments.add (SaveLastCommand::outputOption + outputFile.getFullPathName());
    return arguments;
}

// Can be negative when the mark lies less than `before` seconds after the first frame written.
int64_t SaveMarkCommand::firstFrame (int64_t markFrame) const noexcept { return markFrame - framesOf (before); }

int64_t SaveMarkCommand::endFrame (int64_t markFrame) const noexcept { return markFrame + framesOf (after); }

juce::String SaveMarkCommand::statusText (int savedSeconds)
{
    return "SAVED " + juce::String (savedSeconds) + "S AROUND THE MARK";
}

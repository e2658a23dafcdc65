#pragma once

#include "app/SaveLastCommand.h"

#include <juce_core/juce_core.h>

#include <optional>

/**
    "--save-mark=<before>,<after> [--output=<file>]": saves from `before` seconds before the
    newest mark to `after` seconds after it, once the audio after it has arrived (waiting
    at most maximumWaitMs), through SaveLastCommand's writer, folder, naming and replies.
    Seconds are decimals from 0 to 60 each, not both 0.

    Like "--save-last", a second start parses and checks it (`parse`) and hands it to the
    running instance, which carries it out. Exit statuses as SaveLastCommand's; 1 also when
    no mark is held.
*/
class SaveMarkCommand
{
public:
    static constexpr const char* saveMarkOption = "--save-mark";
    static constexpr double maximumSeconds = 60.0;
    static constexpr int maximumWaitMs = 60000;
    static constexpr const char* noMarkText = "No mark has been dropped (or it has left the buffer): drop one "
                                              "with M or --mark first.";

    /** True when any argument asks for --save-mark (valid or not). Any thread. */
    static bool isRequested (const juce::StringArray& arguments);

    /** Reads --save-mark=<before>,<after> and --output=<file> (see SaveLastCommand::parse for
        the output file). Nothing, with `error` and `status`, when they are not usable. Any
        thread. */
    static std::optional<SaveMarkCommand> parse (const juce::StringArray& arguments, const juce::File& workingFolder,
                                                 juce::String& error, SaveLastCommand::ExitStatus& status);

    /** The arguments a second start hands over: the seconds as given, the output as a full path. */
    juce::StringArray toRequest() const;

    /** The frames to save around a mark at `markFrame`: [first, end). Any thread. */
    int64_t firstFrame (int64_t markFrame) const noexcept;
    int64_t endFrame (int64_t markFrame) const noexcept;

    double getBeforeSeconds() const noexcept { return before; }
    double getAfterSeconds() const noexcept { return after; }
    const juce::File& getOutputFile() const noexcept { return outputFile; }

    /** The status text the instance shows after saving `savedSeconds` whole seconds. */
    static juce::String statusText (int savedSeconds);

private:
    SaveMarkCommand (double secondsBefore, double secondsAfter, juce::File output)
        : before (secondsBefore), after (secondsAfter), outputFile (std::move (output))
    {
    }

    double before = 0.0;
    double after = 0.0;
    juce::File outputFile;
};

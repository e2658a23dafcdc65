#include "app/SaveLastCommand.h"

#include "capture/AudioCaptureEngine.h"
#include "capture/RollingAudioBuffer.h"
#include "tools/AudioFileExporter.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace
{
    constexpr mode_t privateFolderMode = 0700;

    const char* const notRunningText = "Orvelle is not running: start it first, then ask again.";
    const char* const wrongSecondsText =
        "--save-last takes a whole number of seconds from 1 to 60, as in --save-last=10.";
    const char* const emptyOutputText = "--output= needs a file name.";
    const char* const nothingCapturedText = "Nothing has been captured yet: there is no audio to save.";

    juce::String optionValue (const juce::StringArray& arguments, const juce::String& option)
    {
        for (const auto& argument : arguments)
            if (argument.startsWith (option))
                return argument.substring (option.length());

        return {};
    }

    bool hasOption (const juce::StringArray& arguments, const juce::String& option)
    {
        for (const auto& argument : arguments)
            if (argument.startsWith (option))
                return true;

        return false;
    }

    juce::String describeSeconds (int64_t frames)
    {
        return juce::String (static_cast<double> (frames) / RollingAudioBuffer::sampleRate, 1) + " s";
    }
} // namespace

bool SaveLastCommand::isRequested (const juce::StringArray& arguments) { return hasOption (arguments, saveLastOption); }

std::optional<SaveLastCommand> SaveLastCommand::parse (const juce::StringArray& arguments,
                                                       const juce::File& workingFolder, juce::String& error)
{
    const auto secondsText = optionValue (arguments, juce::String (saveLastOption) + "=").trim();
    const int seconds = secondsText.getIntValue();

    if (secondsText.isEmpty() || ! secondsText.containsOnly ("0123456789") || secondsText.length() > 2
        || seconds < minimumSeconds || seconds > maximumSeconds)
    {
        error = wrongSecondsText;
        return std::nullopt;
    }

    juce::File output;

    if (hasOption (arguments, outputOption))
    {
        const auto path = optionValue (arguments, outputOption);

        if (path.isEmpty())
        {
            error = emptyOutputText;
            return std::nullopt;
        }

        output = workingFolder.getChildFile (path);
    }

    return SaveLastCommand (seconds, output);
}

juce::File SaveLastCommand::defaultFolder()
{
    return juce::File::getSpecialLocation (juce::File::userMusicDirectory).getChildFile (musicSubfolderName);
}

InstanceChannel::Reply SaveLastCommand::notRunningReply() { return { failed, {}, notRunningText }; }

juce::String SaveLastCommand::statusText (int savedSeconds)
{
    return "SAVED LAST " + juce::String (savedSeconds) + "S";
}

juce::Result SaveLastCommand::chooseTarget (juce::File& target) const
{
    if (outputFile != juce::File())
    {
        if (outputFile.isDirectory())
            return juce::Result::fail ("Cannot save to " + outputFile.getFullPathName() + ": it is a folder.");

        target = outputFile;
        return juce::Result::ok();
    }

    const auto folder = defaultFolder();

    if (! folder.isDirectory())
    {
        folder.getParentDirectory().createDirectory();

        if (::mkdir (folder.getFullPathName().toRawUTF8(), privateFolderMode) != 0 && ! folder.isDirectory())
            return juce::Result::fail ("Cannot create the folder " + folder.getFullPathName() + ": "
                                       + juce::String (std::strerror (errno)) + ".");
    }

    target = folder.getNonexistentChildFile (
        AudioFileExporter::makeTimestampedWavFileName().upToLastOccurrenceOf (".", false, false), ".wav", false);
    return juce::Result::ok();
}

void SaveLastCommand::run (const AudioCaptureEngine& engine, DoneCallback done) const
{
    const auto end = engine.getTotalFramesWritten();
    const auto wanted = static_cast<int64_t> (seconds) * RollingAudioBuffer::sampleRate;
    auto audio = engine.getAudioRange (end - wanted, end);

    if (audio.getNumSamples() == 0)
    {
        done ({ failed, {}, nothingCapturedText }, 0);
        return;
    }

    juce::File target;

    if (const auto chosen = chooseTarget (target); chosen.failed())
    {
        done ({ failed, {}, chosen.getErrorMessage() }, 0);
        return;
    }

    const auto savedFrames = static_cast<int64_t> (audio.getNumSamples());
    const int askedSeconds = seconds;

    AudioFileExporter::exportWavAsync (
        std::move (audio), target,
        [done = std::move (done), savedFrames, wanted, askedSeconds] (juce::Result result, juce::File file)
        {
            if (result.failed())
            {
                done ({ failed, {}, "Cannot write " + file.getFullPathName() + ": " + result.getErrorMessage() }, 0);
                return;
            }

            const int savedSeconds =
                juce::jmax (1, juce::roundToInt (static_cast<double> (savedFrames) / RollingAudioBuffer::sampleRate));

            if (savedFrames < wanted)
            {
                done ({ savedShorter, file.getFullPathName(),
                        "Only " + describeSeconds (savedFrames) + " had been captured, fewer than the "
                            + juce::String (askedSeconds) + " s asked for; saved what there is." },
                      savedSeconds);
                return;
            }

            done ({ saved, file.getFullPathName(), {} }, savedSeconds);
        });
}

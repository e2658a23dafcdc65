/*
 * Parses the --save-last and --output arguments of a second start into a command, and carries that
 * command out in the running instance by copying a frame range from the capture engine and writing
 * it as WAV through the exporter. parse checks the seconds, then parseOutput resolves the output
 * file against a working folder. run turns the seconds into a range ending at the frames written
 * so far and hands it to saveRange. saveRange reads the audio, picks the file through
 * chooseTarget, attaches metadata and cues, and maps the write result and the engine's condition
 * onto an exit status, a message and a count of whole seconds for the DoneCallback.
 */
#include "app/SaveLastCommand.h"

#include "capture/AudioCaptureEngine.h"
#include "capture/RollingAudioBuffer.h"
#include "tools/AudioFileExporter.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // A folder in the user's music folder is theirs to share like the rest of it: the umask decides.
    constexpr mode_t musicFolderMode = 0777;

    const char* const notRunningText = "Orvelle is not running: start it first, then ask again.";
    const char* const wrongSecondsText =
        "--save-last takes a whole number of seconds from 1 to 60, as in --save-last=10.";
    const char* const emptyOutputText = "--output= needs a file name.";
    const char* const nothingCapturedText = "Nothing has been captured yet: there is no audio to save.";
    const char* const noCurrentFolderText =
        " is a relative path, but the current folder no longer exists: give --output a full path.";
    const char* const relativeInRequestText = " is not a full path.";
    const char* const pausedNothingText =
        "Capture is paused and nothing had been captured before: there is no audio to save.";
    const char* const failedNothingText =
        "Capture has failed and nothing had been captured before: there is no audio to save.";
    // ASCII characters a POSIX shell reads as themselves inside a word; any other ASCII character
    // makes printablePath quote the path.
    const char* const plainPathCharacters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._-+,:@%=";

    // Control characters are C0 (below 0x20), DEL and C1 (up to 0x9f); non-ASCII characters above
    // them count as printable.
    constexpr juce::juce_wchar firstPrintable = 0x20;
    constexpr juce::juce_wchar deleteCharacter = 0x7f;
    constexpr juce::juce_wchar lastControlCharacter = 0x9f;
    constexpr juce::juce_wchar firstNonAscii = 0x80;

    bool isControl (juce::juce_wchar c)
    {
        return c < firstPrintable || (c >= deleteCharacter && c <= lastControlCharacter);
    }

    /** What the capture engine was doing, when that is why the saved seconds are not the last ones. */
    enum class CaptureCondition
    {
        capturing,
        paused,
        failed
    };

    // Failed is tested first, so a failed engine is reported as failed whether or not it is also
    // paused.
    CaptureCondition conditionOf (const AudioCaptureEngine& engine)
    {
        if (engine.getState() == AudioCaptureEngine::State::Failed)
            return CaptureCondition::failed;

        return engine.isPaused() ? CaptureCondition::paused : CaptureCondition::capturing;
    }

    // Matches by prefix, not exactly: with option "--output=", the argument "--output=a.wav"
    // yields "a.wav". Only the first matching argument counts, and no match yields empty text, the
    // same as an empty value.
    juce::String optionValue (const juce::StringArray& arguments, const juce::String& option)
    {
        for (const auto& argument : arguments)
            if (argument.startsWith (option))
                return argument.substring (option.length());

        return {};
    }

    // A prefix test, so "--save-lastx" or "--save-last" with no value also counts as present.
    bool hasOption (const juce::StringArray& arguments, const juce::String& option)
    {
        for (const auto& argument : arguments)
            if (argument.startsWith (option))
                return true;

        return false;
    }

    /** A length asked for: whole seconds as a whole number, others to a tenth. */
    juce::String describeAskedSeconds (double seconds)
    {
        // Within 0.05 of a whole number prints as an integer: 2.96 rounds to 3, differs by 0.04
        // and prints "3"; 2.5 prints "2.5".
        const double whole = std::round (seconds);
        return std::abs (seconds - whole) < 0.05 ? juce::String ((int) whole) : juce::String (seconds, 1);
    }

    juce::String describeSeconds (int64_t frames)
    {
        // Frames to seconds at the buffer's fixed rate, to one decimal: frames equal to 1.5 times
        // the rate give "1.5 s".
        return juce::String (static_cast<double> (frames) / RollingAudioBuffer::sampleRate, 1) + " s";
    }
} // namespace

bool SaveLastCommand::isRequested (const juce::StringArray& arguments) { return hasOption (arguments, saveLastOption); }

std::optional<SaveLastCommand> SaveLastCommand::parse (const juce::StringArray& arguments,
                                                       const juce::File& workingFolder, juce::String& error)
{
    // The status is dropped; callers of this overload learn only success or the error text.
    ExitStatus status = wrongArguments;
    return parse (arguments, workingFolder, error, status);
}

std::optional<SaveLastCommand> SaveLastCommand::parse (const juce::StringArray& arguments,
                                                       const juce::File& workingFolder, juce::String& error,
                                                       ExitStatus& status)
{
    // Preset so that every early return reports wrong arguments unless parseOutput sets another
    // status.
    status = wrongArguments;

    // Only "--save-last=" carries a value; a bare "--save-last" gives empty text and is refused
    // below.
    const auto secondsText = optionValue (arguments, juce::String (saveLastOption) + "=").trim();
    const int seconds = secondsText.getIntValue();

    // Digits only and at most two of them, so "+5", "-1", "1.5" and "007" are refused before the
    // range check, and getIntValue never has signs or trailing text to skip. "0" passes the digit
    // test but fails minimumSeconds.
    if (secondsText.isEmpty() || ! secondsText.containsOnly ("0123456789") || secondsText.length() > 2
        || seconds < minimumSeconds || seconds > maximumSeconds)
    {
        error = wrongSecondsText;
        return std::nullopt;
    }

    juce::File output;

    if (! parseOutput (arguments, workingFolder, output, error, status))
        return std::nullopt;

    return SaveLastCommand (seconds, output);
}

bool SaveLastCommand::parseOutput (const juce::StringArray& arguments, const juce::File& workingFolder,
                                   juce::File& output, juce::String& error, ExitStatus& status)
{
    // Reset first so a false return never leaves a file or status from the caller's earlier use.
    status = wrongArguments;
    output = juce::File();

    // No --output at all is success with the empty file, which means the default folder.
    if (! hasOption (arguments, outputOption))
        return true;

    const auto path = optionValue (arguments, outputOption);

    // A present but empty "--output=" is a wrong argument, not a request for the default folder.
    if (path.isEmpty())
    {
        error = emptyOutputText;
        return false;
    }

    // A relative path needs a working folder; without one it is a failure (status 1), not wrong
    // arguments. The message tells a process whose own current folder is gone from a request that
    // gave no working folder.
    if (! juce::File::isAbsolutePath (path) && workingFolder == juce::File())
    {
        status = failed;
        error = "--output=" + printablePath (path)
            + (currentFolder() == juce::File() ? noCurrentFolderText : relativeInRequestText);
        return false;
    }

    // Relative paths resolve against workingFolder: "take.wav" with /home/u gives
    // /home/u/take.wav.
    output = juce::File::isAbsolutePath (path) ? juce::File (path) : workingFolder.getChildFile (path);
    return true;
}

juce::File SaveLastCommand::defaultFolder() { return ExportFolder::musicFolder(); }

juce::File SaveLastCommand::currentFolder()
{
    char path[PATH_MAX];

    // getcwd fails when the folder is gone or the path exceeds PATH_MAX; a result that is not
    // absolute is refused as well.
    if (::getcwd (path, sizeof (path)) == nullptr || ! juce::File::isAbsolutePath (juce::CharPointer_UTF8 (path)))
        return {};

    const juce::File folder { juce::String (juce::CharPointer_UTF8 (path)) };
    // A path that no longer names a folder also gives the empty file.
    return folder.isDirectory() ? folder : juce::File();
}

juce::String SaveLastCommand::printablePath (const juce::String& path)
{
    // An empty path starts as not plain and has no control characters, so it prints as ''.
    bool plain = path.isNotEmpty(), control = false;

    for (auto c : path)
    {
        control = control || isControl (c);
        // Non-ASCII characters other than C1 controls are plain; ASCII ones must be in
        // plainPathCharacters, so "a b" is not plain.
        plain = plain && (c >= firstNonAscii ? ! isControl (c) : juce::String (plainPathCharacters).containsChar (c));
    }

    if (plain)
        return path;

    // Without control characters, single quotes suffice, each ' written as '\'' (close, escaped
    // quote, reopen): it's becomes 'it'\''s'.
    if (! control)
        return "'" + path.replace ("'", "'\\''") + "'";

    // With control characters, ANSI-C quoting: backslash and quote are escaped, newline and tab
    // become \n and \t, and every other control writes each of its UTF-8 bytes as \xHH, so ESC
    // becomes \x1b.
    juce::String quoted ("$'");

    for (auto c : path)
    {
        if (c == '\\' || c == '\'')
            quoted << "\\" << juce::String::charToString (c);
        else if (c == '\n')
            quoted << "\\n";
        else if (c == '\t')
            quoted << "\\t";
        else if (isControl (c))
            for (auto byte : juce::String::charToString (c).toStdString())
                quoted << "\\x"
                       << juce::String::toHexString (static_cast<int> (static_cast<unsigned char> (byte)))
                              .paddedLeft ('0', 2);
        else
            quoted << juce::String::charToString (c);
    }

    return quoted + "'";
}

// Status 1 with no file path.
InstanceChannel::Reply SaveLastCommand::notRunningReply() { return { failed, {}, notRunningText }; }

juce::String SaveLastCommand::statusText (int savedSeconds)
{
    return "SAVED LAST " + juce::String (savedSeconds) + "S";
}

juce::Result SaveLastCommand::chooseTarget (juce::File& target) const
{
    // An explicit output is taken as given; only a folder is refused here, not an existing file.
    if (outputFile != juce::File())
    {
        if (outputFile.isDirectory())
            return juce::Result::fail ("Cannot save to " + printablePath (outputFile.getFullPathName())
                                       + ": it is a folder.");

        target = outputFile;
        return juce::Result::ok();
    }

    const auto folder = defaultFolder();

    if (! folder.isDirectory())
    {
        // The parent is created first because mkdir makes one level; a failure there shows up as
        // the mkdir failure below.
        folder.getParentDirectory().createDirectory();

        // mkdir's mode is reduced by the umask. When mkdir fails but the folder exists anyway, for
        // example made meanwhile by another process, this still succeeds; errno is reported only
        // otherwise.
        if (::mkdir (folder.getFullPathName().toRawUTF8(), musicFolderMode) != 0 && ! folder.isDirectory())
            return juce::Result::fail ("Cannot create the folder " + printablePath (folder.getFullPathName()) + ": "
                                       + juce::String (std::strerror (errno)) + ".");
    }

    // Takes the exporter's timestamped name without its extension and lets getNonexistentChildFile
    // add a number when that name is taken, so no file in the default folder is replaced.
    target = folder.getNonexistentChildFile (
        AudioFileExporter::makeTimestampedWavFileName().upToLastOccurrenceOf (".", false, false), ".wav", false);
    return juce::Result::ok();
}

void SaveLastCommand::run (const AudioCaptureEngine& engine, DoneCallback done, SavedCallback onSaved) const
{
    // end - wanted can be negative when less has been written; saveRange then reports the fewer
    // frames copied as a shorter save.
    const auto end = engine.getTotalFramesWritten();
    const auto wanted = static_cast<int64_t> (seconds) * RollingAudioBuffer::sampleRate;
    saveRange (engine, end - wanted, end, seconds, std::move (done), std::move (onSaved));
}

void SaveLastCommand::saveRange (const AudioCaptureEngine& engine, int64_t startFrame, int64_t endFrame,
                                 double askedSeconds, DoneCallback done, SavedCallback onSaved,
                                 const CuesFor& cuesFor) const
{
    // The condition and total are read before the copy, so the reply describes the state the audio
    // was taken in.
    const auto condition = conditionOf (engine);
    const auto total = engine.getTotalFramesWritten();
    const auto wanted = endFrame - startFrame;
    auto audio = engine.getAudioRange (startFrame, endFrame);

    if (audio.getNumSamples() == 0)
    {
        // The message for an empty copy depends on the condition: paused, failed, or nothing
        // captured yet.
        const char* text = condition == CaptureCondition::paused ? pausedNothingText
            : condition == CaptureCondition::failed              ? failedNothingText
                                                                 : nothingCapturedText;
        done ({ failed, {}, text }, 0);
        return;
    }

    juce::File target;

    // The target is chosen only once there is audio, so no folder is created when there is nothing
    // to save.
    if (const auto chosen = chooseTarget (target); chosen.failed())
    {
        done ({ failed, {}, chosen.getErrorMessage() }, 0);
        return;
    }

    const auto savedFrames = static_cast<int64_t> (audio.getNumSamples());
    // What was copied: the range clipped to the frames held when it was read.
    const auto savedEnd = std::min (endFrame, total);
    // savedStart counts back from the clipped end by what was copied: with 4 s held and 10 s
    // asked, it is total minus 4 s of frames, not endFrame minus 10 s.
    const auto savedStart = savedEnd - savedFrames;
    auto metadata = ExportMetadata::forCapturedAudio (engine, savedStart);
    // Cues are asked for the range actually saved, not the one requested.
    if (cuesFor)
        metadata.cuePoints = cuesFor (savedStart, savedEnd);

    AudioFileExporter::exportWavAsync (
        std::move (audio), target,
        [done = std::move (done), noteSaved = std::move (onSaved), savedFrames, savedStart, savedEnd, wanted,
         askedSeconds, condition] (juce::Result result, juce::File file)
        {
            if (result.failed())
            {
                // A write failure reports 0 seconds and never calls onSaved.
                done ({ failed,
                        {},
                        "Cannot write " + printablePath (file.getFullPathName()) + ": " + result.getErrorMessage() },
                      0);
                return;
            }

            // Rounded to whole seconds but never below 1: 0.3 s reports 1, 2.6 s reports 3.
            const int savedSeconds =
                juce::jmax (1, juce::roundToInt (static_cast<double> (savedFrames) / RollingAudioBuffer::sampleRate));
            // onSaved runs for every written file, including shorter, paused and failed-capture
            // saves.
            if (noteSaved)
                noteSaved (savedStart, savedEnd);

            const bool shorter = savedFrames < wanted;
            const auto fewer =
                shorter ? ", fewer than the " + describeAskedSeconds (askedSeconds) + " s asked for" : juce::String();

            // Paused and failed give status 3 even when the full length was saved; the "fewer"
            // clause is added only when it was not.
            if (condition == CaptureCondition::paused)
            {
                done ({ savedShorter, file.getFullPathName(),
                        "Capture is paused: saved the last " + describeSeconds (savedFrames)
                            + " captured before the pause" + fewer + "." },
                      savedSeconds);
                return;
            }

            if (condition == CaptureCondition::failed)
            {
                done ({ savedShorter, file.getFullPathName(),
                        "Capture has failed: saved the last " + describeSeconds (savedFrames)
                            + " captured before it failed" + fewer + "." },
                      savedSeconds);
                return;
            }

            // While capturing, status 3 means fewer frames were held than wanted.
            if (shorter)
            {
                done ({ savedShorter, file.getFullPathName(),
                        "Only " + describeSeconds (savedFrames) + " had been captured" + fewer
                            + "; saved what there is." },
                      savedSeconds);
                return;
            }

            done ({ saved, file.getFullPathName(), {} }, savedSeconds);
        },
        BackgroundWork::shared(), metadata);
}

#pragma once

#include "app/InstanceChannel.h"
#include "tools/ExportFolder.h"
#include "tools/ExportMetadata.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <functional>
#include <optional>

class AudioCaptureEngine;

/**
    "--save-last=N [--output=<file>]": writes the last N seconds of the rolling buffer
    (1 to 60) as a WAV file, either to the given file or, with a timestamped name, into
    the folder "Orvelle" of the user's music folder (created with mode 0700).

    The second start parses and checks its own command line (`parse`) and hands it to the
    running instance, which carries it out (`run`). Exit statuses: 0 saved; 1 nothing saved
    (no instance, nothing captured, folder or file not writable, a relative --output with no
    current folder to take it from); 2 wrong arguments; 3 saved, but fewer seconds than
    asked for had been captured, or capture is paused or has failed (what had been captured
    before is saved, and the error text says so).
*/
class SaveLastCommand
{
public:
    static constexpr int minimumSeconds = 1;
    static constexpr int maximumSeconds = 60;
    static constexpr const char* saveLastOption = "--save-last";
    static constexpr const char* outputOption = "--output=";
    static constexpr const char* musicSubfolderName = ExportFolder::musicSubfolderName;

    enum ExitStatus
    {
        saved = 0,
        failed = 1,
        wrongArguments = 2,
        savedShorter = 3
    };

    /** True when any argument asks for --save-last (valid or not). Any thread. */
    static bool isRequested (const juce::StringArray& arguments);

    /** Reads --save-last=N and --output=<file>; a relative output path is taken from
        `workingFolder`, and refused when that is the empty juce::File (no usable current
        folder, or a request that must carry full paths). Nothing, with `error` saying why
        and `status` the exit status for it, when they are not usable. Any thread. */
    static std::optional<SaveLastCommand> parse (const juce::StringArray& arguments, const juce::File& workingFolder,
                                                 juce::String& error, ExitStatus& status);
    static std::optional<SaveLastCommand> parse (const juce::StringArray& arguments, const juce::File& workingFolder,
                                                 juce::String& error);

    /** The process's current folder, or the empty juce::File when it has none that exists
        (it was deleted, or lies outside the process's root). Any thread. */
    static juce::File currentFolder();

    /** The path as printed: unchanged when a shell reads it as it is, else quoted as a
        POSIX shell reads it back ('...' or, with control characters, $'...'). Any thread. */
    static juce::String printablePath (const juce::String& path);

    /** The folder for files without --output: "Orvelle" in the user's music folder. */
    static juce::File defaultFolder();

    /** The reply a second start gets when no instance is running. */
    static InstanceChannel::Reply notRunningReply();

    /** Called with the reply for the second start and the whole seconds written (0 when
        nothing was). */
    using DoneCallback = std::function<void (InstanceChannel::Reply, int savedSeconds)>;

    /** Called on the message thread with the absolute frames a file now holds. */
    using SavedCallback = std::function<void (int64_t startFrame, int64_t endFrame)>;

    /** Called on the message thread for the cue points (the marks) of the absolute frames
        [startFrame, endFrame) that the file holds. */
    using CuesFor = std::function<std::vector<ExportMetadata::CuePoint> (int64_t startFrame, int64_t endFrame)>;

    /** Copies the last seconds from the engine and writes them on a worker thread; `done`
        (and `onSaved`, when the file was written) come on the message thread. Message thread. */
    void run (const AudioCaptureEngine& engine, DoneCallback done, SavedCallback onSaved = {}) const;

    /** Writes the stored frames of [startFrame, endFrame) to this command's target like run
        does, with the same replies; `askedSeconds` is the length asked for, for them.
        Message thread. */
    void saveRange (const AudioCaptureEngine& engine, int64_t startFrame, int64_t endFrame, double askedSeconds,
                    DoneCallback done, SavedCallback onSaved = {}, const CuesFor& cuesFor = {}) const;

    /** A command writing to `output` (the default folder when empty), for saving a range
        other than the last seconds. Any thread. */
    static SaveLastCommand writingTo (const juce::File& output) { return SaveLastCommand (maximumSeconds, output); }

    /** Reads "--output=<file>" as parse does: true with `output` set (empty without the
        option), or false with `error` and `status` saying why. Any thread. */
    static bool parseOutput (const juce::StringArray& arguments, const juce::File& workingFolder, juce::File& output,
                             juce::String& error, ExitStatus& status);

    int getSeconds() const noexcept { return seconds; }
    const juce::File& getOutputFile() const noexcept { return outputFile; }

    /** The status text the instance shows after saving `savedSeconds` whole seconds. */
    static juce::String statusText (int savedSeconds);

private:
    SaveLastCommand (int secondsToSave, juce::File output) : seconds (secondsToSave), outputFile (std::move (output)) {}

    /** The file to write: --output, or a new timestamped name in the default folder
        (created when missing). An error text when neither can be had. */
    juce::Result chooseTarget (juce::File& target) const;

    int seconds = maximumSeconds;
    juce::File outputFile; // empty: the default folder
};

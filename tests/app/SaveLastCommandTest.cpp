/*
 * Tests the --save-last command from three sides: what it replies and writes for each state of
 * capture, how it prints a saved path for a shell, and how it refuses a relative output once the
 * working folder is gone. The first test drives an AudioCaptureEngine built around a StubCapture.
 * It feeds frames through receiveAudio, then pauses the engine or makes the stub report a failure.
 * It then parses and runs the command and pumps the message loop until the reply callback fires.
 * It checks the exit status, the exact error text and the frame count of the WAV that was written.
 * The last test deletes its own working folder, so it restores the previous one before it ends.
 */
#include "app/SaveLastCommand.h"
#include "AppTestSupport.h"
#include "support/MessagePump.h"
#include "support/SoundFile.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
    // Frame counts in the cases are multiples of this rate, so 2 * rate is two seconds of audio.
    constexpr int rate = RollingAudioBuffer::sampleRate;
    constexpr int chunkFrames = 1024;

    /** Feeds `frames` frames of a steady level to the engine, as the capture thread does. */
    void capture (AudioCaptureEngine& engine, int frames)
    {
        // Both channels hold a constant level for the whole chunk; the test compares frame counts
        // only, never sample values.
        std::vector<float> left (chunkFrames, 0.25f), right (chunkFrames, -0.25f);
        const float* channels[] = { left.data(), right.data() };

        // The last chunk is cut to what remains: 2500 frames go in as 1024, 1024 and 452. Zero
        // frames run no iteration at all, which the "nothing captured" cases rely on.
        for (int done = 0; done < frames; done += chunkFrames)
            engine.receiveAudio (channels, 2, std::min (chunkFrames, frames - done));
    }

    /** Runs --save-last on the message thread and waits for its reply. */
    std::pair<InstanceChannel::Reply, int> runSaveLast (const juce::StringArray& arguments,
                                                        const AudioCaptureEngine& engine)
    {
        juce::String error;
        // The current folder passed here is an empty juce::File, so only the absolute --output
        // paths the callers give are expected to parse.
        const auto command = SaveLastCommand::parse (arguments, juce::File(), error);
        EXPECT_TRUE (command.has_value()) << error;

        std::optional<std::pair<InstanceChannel::Reply, int>> result;
        // The reply may arrive later on the message thread, so the callback only stores it and the
        // pump below waits for it.
        command->run (engine, [&result] (InstanceChannel::Reply reply, int seconds) { result = { reply, seconds }; });
        // Pumps messages until the reply has been stored, giving up at the limit passed as the
        // second argument.
        EXPECT_TRUE (pumpMessagesUntil ([&result] { return result.has_value(); }, 20000));
        // If no reply came, a default pair is returned, so the caller's checks fail rather than
        // throw.
        return result.value_or (std::pair<InstanceChannel::Reply, int> {});
    }
} // namespace

TEST (SaveLastCommandRun, SaysWhenCaptureIsPausedOrHasFailedAndWhatItSaved)
{
    // What happens to capture after the audio has arrived and before the command runs.
    enum class Then
    {
        capturing,
        paused,
        failed
    };

    struct Case
    {
        const char* what;
        int capturedFrames;
        Then then;
        int askedSeconds;
        // Expected exit status: 0 when everything asked for was saved, 3 when a file was saved
        // with a remark, 1 when there was nothing to save.
        int status;
        const char* error; // the whole text, or empty
        // When this is 0, no file may exist and the reported seconds must be 0.
        int savedFrames;   // 0: no file
    };

    // For example, in "paused, shorter" only one second (rate frames) is captured and two are
    // asked for. The command saves one second, replies with status 3 and its text says "1.0 s".
    const Case cases[] = {
        { "capturing", 5 * rate, Then::capturing, 2, 0, "", 2 * rate },
        { "capturing, shorter", rate, Then::capturing, 2, 3,
          "Only 1.0 s had been captured, fewer than the 2 s asked for; saved what there is.", rate },
        { "paused", 5 * rate, Then::paused, 2, 3, "Capture is paused: saved the last 2.0 s captured before the pause.",
          2 * rate },
        { "paused, shorter", rate, Then::paused, 2, 3,
          "Capture is paused: saved the last 1.0 s captured before the pause, fewer than the 2 s asked for.", rate },
        { "failed", 5 * rate, Then::failed, 2, 3, "Capture has failed: saved the last 2.0 s captured before it failed.",
          2 * rate },
        { "failed, shorter", rate, Then::failed, 2, 3,
          "Capture has failed: saved the last 1.0 s captured before it failed, fewer than the 2 s asked for.", rate },
        { "nothing captured", 0, Then::capturing, 2, 1, "Nothing has been captured yet: there is no audio to save.",
          0 },
        { "paused before anything came", 0, Then::paused, 2, 1,
          "Capture is paused and nothing had been captured before: there is no audio to save.", 0 },
        { "failed before anything came", 0, Then::failed, 2, 1,
          "Capture has failed and nothing had been captured before: there is no audio to save.", 0 },
    };

    // One folder serves every case; each case writes its own file name inside it.
    TestFolder folder { "orvelle-save-last" };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        StubCapture* stub = nullptr;
        // The factory hands ownership of the stub to the engine and keeps a raw pointer, so the
        // failed cases can call report on it later.
        AudioCaptureEngine engine (
            [&stub] (AudioCaptureEngine& owner)
            {
                // The stub starts out in the Running state with the status text "Capturing".
                auto made = std::make_unique<StubCapture> (owner, AudioCaptureEngine::State::Running, "Capturing");
                stub = made.get();
                return made;
            });
        engine.startCapture();
        capture (engine, c.capturedFrames);

        // Pausing and failing happen after the audio is fed, so the buffer already holds
        // capturedFrames frames.
        if (c.then == Then::paused)
            engine.setPaused (true);
        else if (c.then == Then::failed)
            stub->report (AudioCaptureEngine::State::Failed, "the sound server went away");

        // Another second is fed while paused. The expected frames in "paused, shorter" stay at one
        // second, so this audio must not reach the file.
        if (c.then == Then::paused)
            capture (engine, rate); // dropped: the buffer ends where the pause began

        // The file name comes from the case name: "capturing, shorter" becomes
        // "capturing_shorter.wav", because spaces turn into underscores and commas are removed.
        const auto file = folder.child (juce::String (c.what).replace (" ", "_").replace (",", "") + ".wav");
        const auto [reply, seconds] = runSaveLast (
            { "--save-last=" + juce::String (c.askedSeconds), "--output=" + file.getFullPathName() }, engine);

        EXPECT_EQ (reply.exitStatus, c.status);
        EXPECT_EQ (reply.error, juce::String (c.error));

        // When there is nothing to save, no file is checked; continue skips straight to the next
        // case.
        if (c.savedFrames == 0)
        {
            EXPECT_FALSE (file.exists());
            EXPECT_EQ (seconds, 0);
            continue;
        }

        // On success the reply's output field carries the full path of the file that was written.
        EXPECT_EQ (reply.output, file.getFullPathName());
        const auto written = SoundFile::read (file);
        ASSERT_TRUE (written.opened) << written.error;
        EXPECT_EQ (written.frames, c.savedFrames);
        // Capture is stopped before the engine goes out of scope at the end of this iteration.
        engine.stopCapture();
    }
}

TEST (SaveLastCommandPaths, PrintedPathsReadBackExactlyInAShell)
{
    struct Case
    {
        juce::String path;
        juce::String printed;
    };

    // Plain paths print unchanged, non-ASCII ones included. A space or a quote gets single quotes,
    // with each embedded quote written as '\''. A newline, a tab, a backslash or a control byte
    // switches to the $'...' form with backslash escapes.
    const Case cases[] = {
        { "/home/me/Music/Orvelle/AudioCapture_261217_213000_001.wav",
          "/home/me/Music/Orvelle/AudioCapture_261217_213000_001.wav" },
        { juce::String::fromUTF8 ("/tmp/录音/一.wav"), juce::String::fromUTF8 ("/tmp/录音/一.wav") },
        { "/tmp/a b.wav", "'/tmp/a b.wav'" },
        { "/tmp/it's $HOME.wav", "'/tmp/it'\\''s $HOME.wav'" },
        { "/tmp/a\nb.wav", "$'/tmp/a\\nb.wav'" },
        { "/tmp/line feed at the end\n", "$'/tmp/line feed at the end\\n'" },
        { "/tmp/\t'\\\x01.wav", "$'/tmp/\\t\\'\\\\\\x01.wav'" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path.quoted());
        const auto printed = SaveLastCommand::printablePath (c.path);
        EXPECT_EQ (printed, c.printed);

        // A user copies the printed path into a shell: it must name the same file.
        juce::ChildProcess shell;
        // bash reads the printed text as one word and printf '%s' echoes it with no newline added,
        // so the output must equal the original path byte for byte. This includes the trailing
        // newline case.
        ASSERT_TRUE (shell.start (juce::StringArray { "bash", "-c", "printf '%s' " + printed }));
        EXPECT_EQ (shell.readAllProcessOutput(), c.path);
    }
}

TEST (SaveLastCommandPaths, ARelativeOutputWithoutACurrentFolderIsRefused)
{
    // The test creates a folder, makes it the working folder and then deletes it, so the process's
    // current folder no longer exists.
    TestFolder scratch { "orvelle-cwd" };
    const auto gone = scratch.child ("gone");
    ASSERT_TRUE (gone.createDirectory());
    const auto previous = juce::File::getCurrentWorkingDirectory();
    ASSERT_TRUE (gone.setAsCurrentWorkingDirectory());
    ASSERT_TRUE (gone.deleteRecursively());

    struct Case
    {
        const char* output;
        const char* error; // empty: accepted
    };

    const Case cases[] = {
        { "x.wav",
          "--output=x.wav is a relative path, but the current folder no longer exists: give --output a full "
          "path." },
        { "../y.wav",
          "--output=../y.wav is a relative path, but the current folder no longer exists: give --output "
          "a full path." },
        { "/tmp/z.wav", "" },
    };

    const auto here = SaveLastCommand::currentFolder();
    // With the working folder gone, currentFolder gives an empty juce::File, which is then passed
    // to parse as the folder to resolve against.
    EXPECT_EQ (here, juce::File());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.output);
        juce::String error;
        // The status starts at saved, so the check below proves that parse changed it.
        auto status = SaveLastCommand::saved;
        const auto parsed =
            SaveLastCommand::parse ({ "--save-last=1", juce::String ("--output=") + c.output }, here, error, status);

        if (juce::String (c.error).isEmpty())
        {
            ASSERT_TRUE (parsed.has_value()) << error;
            // An absolute output needs no current folder and is taken as it stands.
            EXPECT_EQ (parsed->getOutputFile(), juce::File (c.output));
        }
        else
        {
            EXPECT_FALSE (parsed.has_value());
            // A missing folder gives failed, not wrongArguments; the error names the option and
            // asks for a full path.
            EXPECT_EQ (status, SaveLastCommand::failed);
            EXPECT_EQ (error, c.error);
        }
    }

    // The previous working folder is restored, and currentFolder must report it again.
    previous.setAsCurrentWorkingDirectory();
    EXPECT_EQ (SaveLastCommand::currentFolder(), previous);
}

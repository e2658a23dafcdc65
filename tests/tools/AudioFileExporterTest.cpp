/*
 * Tests the WAV exporter end to end through its public calls: synchronous and background writes,
 * temporary drag files, and clean-up of the private temporary folder. Each test runs in a scratch
 * folder that TMPDIR and XDG_CACHE_HOME point at, with XDG_RUNTIME_DIR unset, so every temporary
 * folder the exporter picks lands there. Files are checked by reading them back with libsndfile
 * and by listing folders, so a leftover partial file or a changed older file fails the test. Some
 * cases need root, a tmpfs mount or fork, and print a skip line when they cannot run.
 */
#include "tools/AudioFileExporter.h"
#include "app/ProcessSignals.h"
#include "support/MessagePump.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedTmpfs.h"
#include "support/SoundFile.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <sndfile.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
    constexpr int fileRate = 48000;
    constexpr double quantisationStep = 1.0 / 8388608.0; // one step of 24-bit PCM
    constexpr uid_t otherUser = 65534;                   // "nobody"

    // Builds reproducible noise in [-1, 1) for every channel, so a given seed always yields the
    // same buffer and tests can compare a file with a second call.
    juce::AudioBuffer<float> makeNoise (int channels, int frames, juce::int64 seed = 1)
    {
        juce::Random random (seed);
        juce::AudioBuffer<float> audio (channels, frames);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < frames; ++i)
                audio.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);

        // The extremes, which the writer clips to the largest 24-bit values.
        audio.setSample (0, 0, 1.0f);
        // With one frame, index 1 would be out of range, so the negative extreme is only written
        // when there are at least two frames.
        if (frames > 1)
            audio.setSample (channels - 1, 1, -1.0f);
        return audio;
    }

    /** The file holds exactly `expected` as 24-bit PCM at 48000 Hz, within one step. */
    void expectWavHolds (const juce::File& file, const juce::AudioBuffer<float>& expected)
    {
        // Reads the whole file back, so the exporter's output is checked by an independent reader
        // rather than by the exporter itself.
        const auto read = SoundFile::read (file);
        ASSERT_TRUE (read.opened) << read.error;
        // Either RIFF header kind is accepted; only the sample format, rate, channel count and
        // length are pinned.
        EXPECT_TRUE (read.majorFormat == SF_FORMAT_WAV || read.majorFormat == SF_FORMAT_WAVEX);
        EXPECT_EQ (read.subtype, SF_FORMAT_PCM_24);
        EXPECT_EQ (read.sampleRate, fileRate);
        EXPECT_EQ (read.channels, expected.getNumChannels());
        // An assertion rather than an expectation, so a wrong length stops before the loop below
        // reads samples that are not there.
        ASSERT_EQ (read.frames, expected.getNumSamples());

        // Tracks the largest absolute difference over all samples; one bad sample anywhere is
        // enough to fail.
        double worst = 0.0;
        for (int c = 0; c < expected.getNumChannels(); ++c)
            for (int i = 0; i < expected.getNumSamples(); ++i)
                worst = std::max (worst,
                                  std::abs ((double) read.audio.getSample (c, i) - (double) expected.getSample (c, i)));

        // One 24-bit step is 1/8388608, about 1.19e-7; the factor 1.0001 only absorbs
        // float-to-double rounding, so any error of a full extra step still fails.
        EXPECT_LE (worst, quantisationStep * 1.0001);
    }

    /** Lowers this process's file size limit while it lives; writes past it fail (EFBIG).
        The signal such a write raises is left as the program sets it at its start. */
    class ScopedFileSizeLimit
    {
    public:
        // The new limit applies to every file this process writes until the destructor runs, so
        // the tests keep it inside a short block.
        explicit ScopedFileSizeLimit (rlim_t bytes)
        {
            // Installed before the limit drops, so the signal a too-large write raises is handled
            // as in the running program and the write returns an error to the exporter.
            ProcessSignals::setUp();
            // Only the soft limit is lowered; the hard limit stays as it was, which is what lets
            // the destructor raise the soft limit back.
            getrlimit (RLIMIT_FSIZE, &previous);
            rlimit lowered = previous;
            lowered.rlim_cur = bytes;
            setrlimit (RLIMIT_FSIZE, &lowered);
        }

        ~ScopedFileSizeLimit() { setrlimit (RLIMIT_FSIZE, &previous); }

    private:
        rlimit previous {};
    };

    /** The names a folder holds, hidden ones included, sorted. */
    juce::StringArray namesIn (const juce::File& folder)
    {
        juce::StringArray names;
        // Non-recursive, matching files and folders alike, and the wildcard also matches names
        // starting with a dot, so leftover hidden .part files show up.
        for (const auto& entry :
             juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
            names.add (entry.getFile().getFileName());
        // Case-sensitive sort, so the expected lists in the tests are written in that order.
        names.sort (false);
        return names;
    }

    mode_t permissionsOf (const juce::File& file)
    {
        struct stat info
        {
        };
        // lstat describes a symbolic link itself rather than its target; a missing path gives 0,
        // and the mask keeps the setuid, setgid and sticky bits so that a comparison with 0700
        // also rejects them.
        return lstat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (info.st_mode & 07777) : 0;
    }

    // Every test gets its own scratch folder and environment; the ScopedEnvironment members
    // restore the previous values when the test ends.
    struct ExporterFixture : ::testing::Test
    {
        TestFolder scratch { "orvelle-export" };
        // Unset, so the exporter falls back from the runtime folder to the temporary or cache
        // folder under scratch.
        ScopedEnvironment noRuntimeFolder { "XDG_RUNTIME_DIR", std::nullopt };
        ScopedEnvironment privateTemp { "TMPDIR", scratch.get().getFullPathName().toStdString() };
        ScopedEnvironment privateCache { "XDG_CACHE_HOME", scratch.get().getFullPathName().toStdString() };

        // The folder the exporter is expected to make for its temporary files under the scratch
        // folder; individual tests plant things here before the exporter creates it.
        juce::File temporaryFolder() const { return scratch.child ("Sondrel"); }

        // Runs after every test so the next one starts without a temporary folder and without a
        // remembered drag file.
        void TearDown() override { AudioFileExporter::cleanupTemporaryFiles(); }
    };
} // namespace

TEST_F (ExporterFixture, WritesEveryChannelAs24BitPcmAt48kHz)
{
    // 1001 mono frames at 3 bytes each is 3003 data bytes, an odd count; 3 channels checks more
    // than stereo, and a single frame checks the shortest possible file.
    struct Case
    {
        int channels;
        int frames;
    };

    // Mono with an odd length exercises the writer's padding byte.
    for (const auto& c : { Case { 2, 48000 }, Case { 1, 1001 }, Case { 3, 4096 }, Case { 2, 1 } })
    {
        SCOPED_TRACE (juce::String (c.channels) + " channels, " + juce::String (c.frames) + " frames");
        const auto audio = makeNoise (c.channels, c.frames);
        // Each case writes its own file name so one case cannot pass by reading an earlier case's
        // output.
        const auto file = scratch.child ("out_" + juce::String (c.channels) + "_" + juce::String (c.frames) + ".wav");

        const auto result = AudioFileExporter::exportWav (audio, file);
        ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
        expectWavHolds (file, audio);
    }
}

TEST_F (ExporterFixture, OverwritingALongerFileLeavesOnlyTheNewWav)
{
    const auto file = scratch.child ("again.wav");
    // Ten seconds of stereo 24-bit audio: 480000 frames × 2 channels × 3 bytes = 2,880,000 data
    // bytes.
    ASSERT_TRUE (AudioFileExporter::exportWav (makeNoise (2, 10 * fileRate, 7), file).wasOk());
    const auto longSize = file.getSize();

    const auto shorter = makeNoise (2, fileRate / 10, 8);
    ASSERT_TRUE (AudioFileExporter::exportWav (shorter, file).wasOk());

    // The shorter export is 4800 frames, 28,800 data bytes; longSize / 50 is about 57,600, so any
    // tail of the old file left behind would fail here.
    EXPECT_LT (file.getSize(), longSize / 50);
    expectWavHolds (file, shorter);
}

TEST_F (ExporterFixture, EmptyAudioFailsAndCreatesNoFile)
{
    const auto file = scratch.child ("empty.wav");

    // Both ways a buffer can be empty: channels without frames, and frames without channels.
    for (const auto& [channels, frames] : { std::pair { 2, 0 }, std::pair { 0, 100 } })
    {
        SCOPED_TRACE (juce::String (channels) + " channels, " + juce::String (frames) + " frames");
        const auto result = AudioFileExporter::exportWav (juce::AudioBuffer<float> (channels, frames), file);
        EXPECT_EQ (result.getErrorMessage(), "The selected audio is no longer available in the rolling buffer.");
        // The same path is checked after each case, so neither kind of empty input may create it.
        EXPECT_FALSE (file.exists());
    }
}

TEST_F (ExporterFixture, PathsThatCannotBeOpenedSayWhyAndLeaveNothing)
{
    // A folder whose name looks like a WAV file, so the target path exists but cannot be replaced
    // by a file.
    const auto folder = scratch.child ("a folder.wav");
    ASSERT_TRUE (folder.createDirectory());
    const auto regularFile = scratch.child ("plain");
    ASSERT_TRUE (regularFile.replaceWithText ("x"));

    // A folder the user may not write into: permission bits for a normal user; root
    // ignores them, so there a read-only file system stands in.
    const auto readOnly = scratch.child ("read-only");
    std::unique_ptr<ScopedTmpfs> readOnlyMount;
    juce::String readOnlySkip;
    // Root bypasses permission bits, so a read-only tmpfs is mounted over the folder instead; if
    // that fails the case is skipped rather than reported wrong.
    if (geteuid() == 0)
    {
        readOnlyMount = std::make_unique<ScopedTmpfs> (readOnly, "size=64k", true);
        if (! readOnlyMount->mounted())
            readOnlySkip = "running as root and cannot mount a read-only file system";
    }
    else
    {
        ASSERT_TRUE (readOnly.createDirectory());
        // Read and execute only, so a non-root user cannot create files inside it.
        chmod (readOnly.getFullPathName().toRawUTF8(), 0555);
    }

    struct Case
    {
        const char* name;
        juce::File target;
        juce::String expected;
        juce::String skipReason;
    };

    // The reason comes in words; a read-only folder is a read-only disk for root.
    const juce::String readOnlyReason = geteuid() == 0 ? "the disk is read-only" : "permission denied";

    for (const auto& c :
         { Case { "an existing folder", folder, "Unable to create the WAV file: a folder has that name.", {} },
           Case { "a path under a regular file",
                  regularFile.getChildFile ("x.wav"),
                  "Unable to create the WAV file: a part of the path is not a folder.",
                  {} },
           Case { "a missing folder",
                  scratch.child ("missing/x.wav"),
                  "Unable to create the WAV file: the folder does not exist.",
                  {} },
           Case { "a read-only folder", readOnly.getChildFile ("x.wav"),
                  "Unable to create the WAV file: " + readOnlyReason + ".", readOnlySkip },
           Case { "no file at all", juce::File(), "Unable to create the temporary WAV file.", {} } })
    {
        SCOPED_TRACE (c.name);
        // Skipped cases print a gtest-style line and continue, so the other cases still run.
        if (c.skipReason.isNotEmpty())
        {
            std::cout << "[ SKIPPED  ] " << c.name << ": " << c.skipReason << std::endl;
            continue;
        }

        const auto result = AudioFileExporter::exportWav (makeNoise (2, 100), c.target);
        EXPECT_EQ (result.getErrorMessage(), c.expected);
        // Besides the message, no file may exist at the target, for example a half-written one.
        EXPECT_FALSE (c.target.existsAsFile());
    }

    // The scratch folder must hold only what the test put there, which rules out any temporary or
    // .part file left by a failed case.
    EXPECT_EQ (namesIn (scratch.get()), juce::StringArray ({ "a folder.wav", "plain", "read-only" }));
    // Restores write permission so the scratch folder can be removed after the test.
    chmod (readOnly.getFullPathName().toRawUTF8(), 0755);
}

TEST_F (ExporterFixture, AFullDiskFailsLeavingNoPartFileAndTheOldFileIntact)
{
    // A 1 MB disk holding an earlier export, filled but for a few kilobytes. Small
    // exports stay in the stream's buffer until the end; that last write failing must
    // not pass for success either.
    const int largeFrames = fileRate; // 288 kB
    const int smallFrames = 2000;     // 12 kB: fits the stream buffer, not the space left

    const auto disk = scratch.child ("disk");
    // The last argument is false here, so this tmpfs is writable; only its 1 MB size makes the
    // disk fill.
    ScopedTmpfs tmpfs (disk, "size=1m", false);
    if (! tmpfs.mounted())
        GTEST_SKIP() << "cannot mount a small tmpfs here (needs root); the file size limit test covers write failures";

    const auto old = disk.getChildFile ("old.wav");
    ASSERT_TRUE (AudioFileExporter::exportWav (makeNoise (2, fileRate, 3), old).wasOk());
    juce::MemoryBlock oldBytes;
    ASSERT_TRUE (old.loadFileAsData (oldBytes));

    const auto filler = disk.getChildFile ("filler");
    // Deletes the previous filler first so its space counts as free, then writes one zero-filled
    // block sized to leave bytesLeft free; if less than that is free, the filler is empty.
    const auto fillDiskBut = [&] (size_t bytesLeft)
    {
        filler.deleteFile();
        const auto free = (size_t) disk.getBytesFreeOnVolume();
        // For example, with 700,000 bytes free and bytesLeft 8192, the filler is 691,808 bytes.
        juce::MemoryBlock block (free > bytesLeft ? free - bytesLeft : 0, true);
        filler.replaceWithData (block.getData(), block.getSize());
    };

    struct Case
    {
        const char* name;
        juce::File target;
        int frames;
    };

    for (const auto& c : { Case { "a new file, large", disk.getChildFile ("new.wav"), largeFrames },
                           Case { "a new file, small", disk.getChildFile ("new.wav"), smallFrames },
                           Case { "over the old file, large", old, largeFrames },
                           Case { "over the old file, small", old, smallFrames } })
    {
        SCOPED_TRACE (c.name);
        // Refilled before each case because a failed case may have freed or used space; 8 kB stays
        // free, below both export sizes.
        fillDiskBut (8 * 1024);

        const auto result = AudioFileExporter::exportWav (makeNoise (2, c.frames), c.target);
        EXPECT_EQ (result.getErrorMessage(), "Unable to write the WAV file: the disk is full.");

        juce::MemoryBlock now;
        ASSERT_TRUE (old.loadFileAsData (now));
        // Compared byte for byte, so even a partial rewrite of the old file during a failed
        // overwrite is caught.
        EXPECT_TRUE (now == oldBytes) << "the old file changed";
        // Only the filler and the old file may remain: no new.wav and no partial file.
        EXPECT_EQ (namesIn (disk), juce::StringArray ({ "filler", "old.wav" }));
    }
}

TEST_F (ExporterFixture, AFileSizeLimitIsReportedAsAWriteFailure)
{
    const auto old = scratch.child ("old.wav");
    ASSERT_TRUE (AudioFileExporter::exportWav (makeNoise (2, 500, 4), old).wasOk());
    // Keeps the old file's samples so each later case can check that a failed overwrite left them
    // unchanged.
    const auto oldAudio = SoundFile::read (old).audio;

    for (const auto& target : { scratch.child ("limited.wav"), old })
    {
        for (const int frames : { fileRate, 2000 })
        {
            SCOPED_TRACE (target.getFileName() + " " + juce::String (frames));
            juce::Result result = juce::Result::ok();
            {
                // 4096 bytes is far below both exports: 48000 frames come to 288,000 bytes and
                // 2000 frames to 12,000 bytes of data.
                ScopedFileSizeLimit limit (4096);
                result = AudioFileExporter::exportWav (makeNoise (2, frames), target);
            }
            // The limit is already lifted here, as the block above ended before any check or read.
            EXPECT_EQ (result.getErrorMessage(), "Unable to write the WAV file: the file is too large.");
            // A failed new file must not appear and a failed overwrite must leave no partial file
            // beside old.wav.
            EXPECT_EQ (namesIn (scratch.get()), juce::StringArray ({ "old.wav" }));
            expectWavHolds (old, oldAudio);
        }
    }
}

TEST_F (ExporterFixture, TimestampedNameFollowsTheClock)
{
    const auto before = juce::Time::getCurrentTime();
    const auto name = AudioFileExporter::makeTimestampedWavFileName();

    // The sample name only fixes the length, 34 characters; its digits are not compared with
    // anything.
    ASSERT_EQ (name.length(), juce::String ("AudioCapture_250314_093015_042.wav").length()) << name;
    EXPECT_TRUE (name.startsWith ("AudioCapture_") && name.endsWith (".wav")) << name;
    // "AudioCapture_" is 13 characters, so 13 to 19 is the six-digit date part of the name.
    EXPECT_TRUE (name.substring (13, 19).containsOnly ("0123456789")) << name;
    EXPECT_EQ (name.substring (13, 15), juce::String::formatted ("%02d", before.getYear() % 100));
    // JUCE months count from 0, hence the + 1 before comparing with the name's two-digit month.
    EXPECT_EQ (name.substring (15, 17), juce::String::formatted ("%02d", before.getMonth() + 1));
}

TEST_F (ExporterFixture, TemporaryFilesGoToAPrivateFolderWithNumberedNamesWhenTaken)
{
    const auto first = AudioFileExporter::makeTemporaryFile();
    ASSERT_NE (first, juce::File());
    // The exporter's own subfolder is named after this process's id, inside the shared temporary
    // folder.
    const auto ownFolder = temporaryFolder().getChildFile (juce::String ((juce::int64) getpid()));
    EXPECT_EQ (first.getParentDirectory(), ownFolder);
    EXPECT_EQ (AudioFileExporter::getProcessDragFolder(), ownFolder);
    // makeTemporaryFile only chooses a name; nothing is created until an export writes it.
    EXPECT_FALSE (first.exists());

    // Both folder levels must be private to the user.
    EXPECT_EQ (permissionsOf (temporaryFolder()), 0700u);
    EXPECT_EQ (permissionsOf (ownFolder), 0700u);

    // Drag files are readable by the program that takes the drop, whatever the umask; the
    // private folder keeps everyone else out.
    for (const mode_t mask : { (mode_t) 022, (mode_t) 077 })
    {
        SCOPED_TRACE (mask);
        // The umask is changed only around the one call and restored before any assertion can
        // return early.
        const auto previousMask = umask (mask);
        const auto written =
            AudioFileExporter::exportWav (makeNoise (2, 100), first, AudioFileExporter::Destination::dragFile);
        umask (previousMask);
        ASSERT_TRUE (written.wasOk());
        // 0644 under both masks means the exporter sets the mode itself instead of relying on the
        // umask.
        EXPECT_EQ (permissionsOf (first), 0644u);
        first.deleteFile();
    }

    // The name is taken from the clock at the call, so retry until a call lands in the
    // same millisecond as the files prepared for it.
    for (const auto& [taken, expectedSuffix] : { std::pair { 1, "_2.wav" }, std::pair { 2, "_3.wav" } })
    {
        bool landed = false;
        // Up to 200 tries; each one plants files named from the current clock, and only counts if
        // makeTemporaryFile then picks the same stem.
        for (int attempt = 0; attempt < 200 && ! landed; ++attempt)
        {
            const auto stem = AudioFileExporter::makeTimestampedWavFileName().dropLastCharacters (4);
            ownFolder.getChildFile (stem + ".wav").create();
            // With two names taken, the exporter must skip both .wav and _2.wav and answer _3.wav.
            if (taken > 1)
                ownFolder.getChildFile (stem + "_2.wav").create();

            const auto file = AudioFileExporter::makeTemporaryFile();
            // A call that lands in a later millisecond gets a new stem and cannot show numbering,
            // so it is ignored.
            if (file.getFileName().startsWith (stem))
            {
                landed = true;
                EXPECT_EQ (file.getFileName(), stem + expectedSuffix);
            }
        }
        EXPECT_TRUE (landed);
    }
}

TEST_F (ExporterFixture, RuntimeFolderIsPreferredWhenSet)
{
    const auto runtime = scratch.child ("runtime");
    ASSERT_TRUE (runtime.createDirectory());
    // Overrides the fixture's unset value for this test only.
    ScopedEnvironment runtimeFolder ("XDG_RUNTIME_DIR", runtime.getFullPathName().toStdString());

    EXPECT_EQ (AudioFileExporter::getTemporaryFolder(), runtime.getChildFile ("Sondrel"));
    // Two levels up: the file sits in the per-process folder, which sits in the temporary folder.
    EXPECT_EQ (AudioFileExporter::makeTemporaryFile().getParentDirectory().getParentDirectory(),
               runtime.getChildFile ("Sondrel"));
}

TEST_F (ExporterFixture, WithoutARuntimeFolderTheSharedTemporaryFolderIsNotUsed)
{
    // Another local user may create "Sondrel-<uid>" in the shared temporary folder first;
    // drag files then still have a private folder, in the user's cache folder.
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can give a folder to another user";

    // Planted in scratch, which TMPDIR points at, under the name the exporter would use there.
    const auto planted = scratch.child ("Sondrel-" + juce::String ((juce::int64) geteuid()));
    ASSERT_TRUE (planted.createDirectory());
    // Handed to another account so the folder is not this user's.
    ASSERT_EQ (chown (planted.getFullPathName().toRawUTF8(), otherUser, otherUser), 0);
    const auto cache = scratch.child ("cache");
    ScopedEnvironment cacheFolder ("XDG_CACHE_HOME", cache.getFullPathName().toStdString());

    const auto file = AudioFileExporter::makeTemporaryFile();
    ASSERT_NE (file, juce::File());
    // The exporter must fall back to the cache folder named by XDG_CACHE_HOME rather than use the
    // planted one.
    EXPECT_TRUE (file.isAChildOf (cache.getChildFile ("Sondrel")));
    EXPECT_TRUE (
        AudioFileExporter::exportWav (makeNoise (2, 100), file, AudioFileExporter::Destination::dragFile).wasOk());
    // The fallback folder gets the same private mode as any other temporary folder.
    EXPECT_EQ (permissionsOf (cache.getChildFile ("Sondrel")), 0700u);
}

TEST_F (ExporterFixture, AFolderPlantedByAnotherUserIsNeverUsedOrCleaned)
{
    const auto elsewhere = scratch.child ("someone-elses");
    ASSERT_TRUE (elsewhere.createDirectory());
    const auto precious = elsewhere.getChildFile ("precious.txt");
    ASSERT_TRUE (precious.replaceWithText ("keep me"));

    struct Case
    {
        const char* name;
        // Each plant runs at the start of its own case so the cases do not see each other's
        // leftovers.
        std::function<juce::String()> plant; // returns a reason to skip, or empty
    };

    const auto folder = temporaryFolder();
    const std::vector<Case> cases {
        { "a symbolic link to another folder",
          [&]
          {
              // Replaces the temporary folder with a link to elsewhere before the exporter ever
              // creates it.
              return symlink (elsewhere.getFullPathName().toRawUTF8(), folder.getFullPathName().toRawUTF8()) == 0
                  ? juce::String()
                  : juce::String ("cannot create a symbolic link");
          } },
        { "a folder owned by another user",
          [&]() -> juce::String
          {
              if (geteuid() != 0)
                  return "only root can give a folder to another user";
              folder.createDirectory();
              folder.getChildFile ("theirs.wav").replaceWithText ("theirs");
              return chown (folder.getFullPathName().toRawUTF8(), otherUser, otherUser) == 0 ? "" : "chown failed";
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        if (const auto skip = c.plant(); skip.isNotEmpty())
        {
            std::cout << "[ SKIPPED  ] " << c.name << ": " << skip << std::endl;
            continue;
        }

        const auto file = AudioFileExporter::makeTemporaryFile();
        // An empty File means the exporter refused to use the planted folder, and exporting to it
        // then fails with the temporary-file message.
        EXPECT_EQ (file, juce::File());
        EXPECT_EQ (AudioFileExporter::exportWav (makeNoise (2, 100), file).getErrorMessage(),
                   "Unable to create the temporary WAV file.");

        // Clean-up must neither delete through the link nor empty the other user's folder.
        AudioFileExporter::cleanupTemporaryFiles();
        EXPECT_TRUE (precious.existsAsFile());
        EXPECT_TRUE (folder.isDirectory() || folder.isSymbolicLink());
        // Exactly one entry, precious.txt, so nothing was written into the link's target either.
        EXPECT_EQ (elsewhere.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);

        // A link is removed as a link so its target is not touched; the owned folder is removed
        // whole before the next case.
        if (folder.isSymbolicLink())
            folder.deleteFile();
        else
            folder.deleteRecursively (false);
    }
}

TEST_F (ExporterFixture, OurOwnFoldersOpenToOthersAreNarrowedBeforeUse)
{
    const auto folder = temporaryFolder();
    const auto ownFolder = folder.getChildFile (juce::String ((juce::int64) getpid()));
    ASSERT_TRUE (ownFolder.createDirectory());
    // Opens both levels wider than private before the exporter looks at them.
    chmod (folder.getFullPathName().toRawUTF8(), 0777);
    chmod (ownFolder.getFullPathName().toRawUTF8(), 0755);

    const auto file = AudioFileExporter::makeTemporaryFile();
    ASSERT_NE (file, juce::File());
    EXPECT_EQ (permissionsOf (folder), 0700u);
    // Both levels are narrowed back to 0700 by makeTemporaryFile, before any drag file is written.
    EXPECT_EQ (permissionsOf (ownFolder), 0700u);
}

TEST_F (ExporterFixture, DragFilesAreCreatedNewAndNeverThroughALink)
{
    // A dangling link planted under the drag file's name: following it would write the
    // audio wherever it points.
    const auto victim = scratch.child ("victim.wav");
    const auto file = AudioFileExporter::makeTemporaryFile();
    ASSERT_NE (file, juce::File());
    // The link points at a file that does not exist, so following it would create victim.wav
    // outside the private folder.
    ASSERT_EQ (symlink (victim.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()), 0);

    const auto result =
        AudioFileExporter::exportWav (makeNoise (2, 100), file, AudioFileExporter::Destination::dragFile);
    EXPECT_EQ (result.getErrorMessage(),
               "Unable to create the temporary WAV file: a file with that name already exists.");
    EXPECT_FALSE (victim.exists());
    EXPECT_TRUE (file.isSymbolicLink());
    // The folder holds only the planted link: no temporary or partial file is left beside it.
    EXPECT_EQ (namesIn (file.getParentDirectory()), juce::StringArray ({ file.getFileName() }));
}

TEST_F (ExporterFixture, AChosenFileThatIsALinkIsWrittenThroughKeepingItsMode)
{
    const auto real = scratch.child ("real.wav");
    const auto link = scratch.child ("link.wav");
    ASSERT_TRUE (AudioFileExporter::exportWav (makeNoise (2, 300, 5), real).wasOk());
    chmod (real.getFullPathName().toRawUTF8(), 0640);
    // A relative link target, resolved against the link's own folder.
    ASSERT_EQ (symlink ("real.wav", link.getFullPathName().toRawUTF8()), 0);

    const auto audio = makeNoise (2, 700, 6);
    ASSERT_TRUE (AudioFileExporter::exportWav (audio, link).wasOk());
    EXPECT_TRUE (link.isSymbolicLink());
    expectWavHolds (real, audio);
    // The real file keeps its 0640 mode after being replaced.
    EXPECT_EQ (permissionsOf (real), 0640u);
    // Nothing but the link and its target remain, so the write left no stray file.
    EXPECT_EQ (namesIn (scratch.get()), juce::StringArray ({ "link.wav", "real.wav" }));
}

TEST_F (ExporterFixture, CleanupKeepsTheDragFilesOfProgramsStillRunning)
{
    // Another running program: its drag file must outlive our start-up clean-up (it may
    // be in the middle of a drag, or dropped into a program that uses it in place).
    int toChild[2], fromChild[2];
    ASSERT_EQ (pipe (toChild), 0);
    ASSERT_EQ (pipe (fromChild), 0);
    // The child plays another running copy of the program, with its own per-process folder under
    // the same temporary folder.
    const pid_t other = fork();
    ASSERT_GE (other, 0);

    if (other == 0)
    {
        // Each side closes the pipe ends it does not use, so the child's read sees end of file
        // once the parent closes its write end.
        close (toChild[1]);
        close (fromChild[0]);
        const auto file = AudioFileExporter::makeTemporaryFile();
        const bool written =
            AudioFileExporter::exportWav (makeNoise (2, 100), file, AudioFileExporter::Destination::dragFile).wasOk();
        // An empty path is sent if the export failed, and the parent's size check below then
        // fails.
        const auto path = written ? file.getFullPathName().toStdString() : std::string();
        // The terminating null byte is sent too, so the parent gets a C string.
        [[maybe_unused]] const auto sent = write (fromChild[1], path.c_str(), path.size() + 1);
        char ignored;
        [[maybe_unused]] const auto waited = read (toChild[0], &ignored, 1); // until the parent closes the pipe
        _exit (0);
    }

    close (toChild[0]);
    close (fromChild[1]);
    char path[4096] {};
    // More than one byte means more than the terminator alone, that is, a non-empty path.
    ASSERT_GT (read (fromChild[0], path, sizeof (path) - 1), 1);
    close (fromChild[0]);
    const juce::File othersFile (path);
    ASSERT_TRUE (othersFile.existsAsFile());

    // Leftovers: a program that is gone, and a file of the older one-folder layout.
    const pid_t gone = fork();
    if (gone == 0)
        _exit (0);
    ASSERT_GT (gone, 0);
    waitpid (gone, nullptr, 0);
    const auto goneFolder = temporaryFolder().getChildFile (juce::String ((juce::int64) gone));
    ASSERT_TRUE (goneFolder.getChildFile ("AudioCapture_old.wav").create().wasOk());
    // A file directly in the temporary folder, not in any per-process folder.
    ASSERT_TRUE (temporaryFolder().getChildFile ("AudioCapture_older.wav").create().wasOk());

    const auto ours = AudioFileExporter::makeTemporaryFile();
    ASSERT_TRUE (
        AudioFileExporter::exportWav (makeNoise (2, 100), ours, AudioFileExporter::Destination::dragFile).wasOk());

    AudioFileExporter::cleanupTemporaryFiles();
    EXPECT_TRUE (othersFile.existsAsFile());
    // Only the running child's folder survives: the gone process's folder, the top-level file and
    // this process's own folder are all removed.
    EXPECT_EQ (namesIn (temporaryFolder()), juce::StringArray ({ juce::String ((juce::int64) other) }));

    // Closing the last write end lets the child's blocking read return, so it exits and can be
    // reaped.
    close (toChild[1]);
    waitpid (other, nullptr, 0);
    AudioFileExporter::cleanupTemporaryFiles();
    // With no running program left, the second clean-up removes the whole temporary folder.
    EXPECT_FALSE (temporaryFolder().exists()) << "once the other program is gone, so are its files";
}

TEST_F (ExporterFixture, OnlyTheLatestDragFileIsKept)
{
    const auto a = AudioFileExporter::makeTemporaryFile();
    ASSERT_TRUE (AudioFileExporter::exportWav (makeNoise (2, 100), a).wasOk());
    const auto b = AudioFileExporter::makeTemporaryFile();
    ASSERT_TRUE (AudioFileExporter::exportWav (makeNoise (2, 100), b).wasOk());
    ASSERT_NE (a, b);

    AudioFileExporter::retainLatestDragSource (a);
    // Retaining the same file again must not count as a replacement that deletes it.
    AudioFileExporter::retainLatestDragSource (a);
    EXPECT_TRUE (a.existsAsFile()) << "the same file twice is kept";

    AudioFileExporter::retainLatestDragSource (b);
    // Retaining b deletes a, the previously retained file.
    EXPECT_FALSE (a.exists()) << "a new drag file replaces the previous one";
    EXPECT_TRUE (b.existsAsFile());
    EXPECT_EQ (AudioFileExporter::getLatestDragSource(), b);
}

TEST_F (ExporterFixture, CleanupRemovesTheFolderWithoutFollowingLinksAndForgetsTheDragFile)
{
    const auto outside = scratch.child ("outside");
    ASSERT_TRUE (outside.createDirectory());
    ASSERT_TRUE (outside.getChildFile ("keep.txt").replaceWithText ("keep"));

    const auto file = AudioFileExporter::makeTemporaryFile();
    ASSERT_TRUE (AudioFileExporter::exportWav (makeNoise (2, 100), file).wasOk());
    AudioFileExporter::retainLatestDragSource (file);
    // A link from inside the temporary folder to a folder outside it, which clean-up must remove
    // without descending into.
    ASSERT_EQ (symlink (outside.getFullPathName().toRawUTF8(),
                        temporaryFolder().getChildFile ("link").getFullPathName().toRawUTF8()),
               0);

    AudioFileExporter::cleanupTemporaryFiles();
    EXPECT_FALSE (temporaryFolder().exists());
    EXPECT_TRUE (outside.getChildFile ("keep.txt").existsAsFile());
    EXPECT_EQ (AudioFileExporter::getLatestDragSource(), juce::File());

    // Without a folder it does nothing, and still forgets the drag file.
    const auto stray = scratch.child ("stray.wav");
    ASSERT_TRUE (stray.replaceWithText ("x"));
    // Retained while no temporary folder exists; clean-up must still forget it.
    AudioFileExporter::retainLatestDragSource (stray);
    AudioFileExporter::cleanupTemporaryFiles();
    EXPECT_EQ (AudioFileExporter::getLatestDragSource(), juce::File());
    // Retaining a new file deletes only a remembered previous one; the stray one was forgotten, so
    // it stays.
    AudioFileExporter::retainLatestDragSource (scratch.child ("next.wav"));
    EXPECT_TRUE (stray.existsAsFile()) << "a forgotten drag file is not deleted later";
}

TEST_F (ExporterFixture, AsyncExportAnswersOnTheMessageThreadAfterTheFileIsClosed)
{
    // Filled by the callback, which may run after the loop iteration that created it; shared
    // ownership keeps it alive.
    struct Answer
    {
        bool arrived = false;
        bool onMessageThread = false;
        juce::Result result = juce::Result::ok();
        juce::File file;
        SoundFile read;
    };

    const auto audio = makeNoise (2, fileRate);
    const std::vector<std::pair<juce::File, juce::String>> cases {
        { scratch.child ("async.wav"), {} },
        { scratch.child ("missing/async.wav"), "Unable to create the WAV file: the folder does not exist." },
    };

    for (const auto& [target, expectedError] : cases)
    {
        SCOPED_TRACE (target.getFullPathName());
        auto answer = std::make_shared<Answer>();
        AudioFileExporter::exportWavAsync (audio, target,
                                           [answer] (juce::Result result, juce::File file)
                                           {
                                               answer->arrived = true;
                                               answer->onMessageThread =
                                                   juce::MessageManager::existsAndIsCurrentThread();
                                               answer->result = result;
                                               answer->file = file;
                                               // Reading inside the callback checks that the file
                                               // is already complete and closed when the answer
                                               // arrives.
                                               answer->read = SoundFile::read (file);
                                           });

        // The callback is posted to the message thread, so this loop must pump messages, waiting
        // up to 30000 for the flag.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return answer->arrived; }, 30000));
        EXPECT_TRUE (answer->onMessageThread);
        EXPECT_EQ (answer->file, target);
        EXPECT_EQ (answer->result.getErrorMessage(), expectedError);
        if (expectedError.isEmpty())
        {
            EXPECT_TRUE (answer->read.opened);
            // 48000 frames, the full second that was exported.
            EXPECT_EQ (answer->read.frames, fileRate);
        }
    }

    // No callback: nothing to call, the file is still written.
    const auto silent = scratch.child ("no-callback.wav");
    // An empty callback is allowed; the export still runs and writes the file.
    AudioFileExporter::exportWavAsync (audio, silent, {});
    // Without a callback the only sign of completion is the file itself, so the loop polls until
    // it reads back in full.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return SoundFile::read (silent).frames == fileRate; }, 30000));
}

TEST_F (ExporterFixture, AsyncExportAnswersEvenWhenNoThreadCanStart)
{
    // In a child process that may not start any more threads (a process limit of zero
    // for an unprivileged user), the callback must still come on the message thread.
    enum Exit
    {
        // Success is 10, not 1, so that it cannot be mistaken for the failure codes that follow
        // it.
        answeredWithFailure = 0,
        answeredWithSuccess = 10,
        neverAnswered,
        wrongThread,
        cannotDropPrivileges,
        cannotLimit
    };

    const auto target = scratch.child ("no-thread.wav");
    const pid_t child = fork();
    ASSERT_GE (child, 0);

    if (child == 0)
    {
        // The process limit does not bind root, so a root run switches to another account first;
        // the group is changed before the user, while the process may still do so.
        if (geteuid() == 0 && (setgid (otherUser) != 0 || setuid (otherUser) != 0))
            _exit (cannotDropPrivileges);
        const rlimit none { 0, 0 };
        // Hard and soft limits of zero, so the exporter cannot start a worker thread in this
        // child.
        if (setrlimit (RLIMIT_NPROC, &none) != 0)
            _exit (cannotLimit);

        // A fresh owner of background work: the parent's workers do not exist in the child.
        BackgroundWork work;
        bool arrived = false, rightThread = false;
        juce::Result seen = juce::Result::ok();
        AudioFileExporter::exportWavAsync (
            makeNoise (2, 100), target,
            [&] (juce::Result result, juce::File)
            {
                arrived = true;
                rightThread = juce::MessageManager::existsAndIsCurrentThread();
                seen = result;
            },
            work);

        if (! pumpMessagesUntil ([&] { return arrived; }, 10000))
            _exit (neverAnswered);
        if (! rightThread)
            _exit (wrongThread);
        // The exit code carries the answer back to the parent, which cannot see the child's
        // variables.
        _exit (seen.getErrorMessage() == "Unable to start writing the WAV file." ? answeredWithFailure
                                                                                 : answeredWithSuccess);
    }

    int status = 0;
    ASSERT_EQ (waitpid (child, &status, 0), child);
    ASSERT_TRUE (WIFEXITED (status));
    EXPECT_EQ (WEXITSTATUS (status), answeredWithFailure);
    // A failed start must not leave the target behind.
    EXPECT_FALSE (target.exists());
}

TEST_F (ExporterFixture, AnExportStoppedByQuittingSaysSoAndLeavesNothing)
{
    // Already set before the call, so the exporter sees a stop request from its first check on.
    const std::atomic<bool> stop { true };
    const auto existing = scratch.child ("kept.wav");
    const auto original = makeNoise (2, 1000, 5);
    ASSERT_TRUE (AudioFileExporter::exportWav (original, existing).wasOk());

    for (const auto& target : { scratch.child ("stopped.wav"), existing })
    {
        SCOPED_TRACE (target.getFileName());
        // Three seconds of stereo audio, long enough that the writer checks the stop flag before
        // finishing.
        const auto result = AudioFileExporter::exportWav (makeNoise (2, 3 * fileRate), target,
                                                          AudioFileExporter::Destination::chosenFile, &stop);
        EXPECT_EQ (result.getErrorMessage(), "Unable to write the WAV file: Orvelle was closing.");
        EXPECT_EQ (namesIn (scratch.get()), juce::StringArray ({ "kept.wav" })) << "no new file, no .part file";
        // Checked after each target, including when kept.wav itself was the target being
        // overwritten.
        expectWavHolds (existing, original);
    }
}

TEST_F (ExporterFixture, AnExportLeftBehindAtQuitHasItsUnfinishedFileRemovedAndSaysWhy)
{
    // The one worker is held by a job that ignores the stop request; the export waits behind
    // it, as one would behind a disk that does not answer. What such a writer leaves beside
    // its target goes; other hidden files stay.
    const auto target = scratch.child ("late.wav");
    // Planted names beside the target: the first matches the exporter's partial-file pattern with
    // a 16-character hex part; the second differs only in that part.
    const auto unfinished = scratch.child (".late.wav-0123456789abcdef.part");
    const auto unrelated = scratch.child (".late.wav-notours.part");
    ASSERT_TRUE (unfinished.replaceWithText ("half"));
    ASSERT_TRUE (unrelated.replaceWithText ("other"));

    // Shared so the blocking job still holds the flag when the test's own scope ends.
    auto release = std::make_shared<std::atomic<bool>> (false);
    bool answered = false;
    juce::Result seen = juce::Result::ok();
    {
        // A single worker, so the export below must queue behind the blocking job.
        BackgroundWork work (1);
        ASSERT_TRUE (work.post (
            [release] (const std::atomic<bool>&) -> BackgroundWork::Completion
            {
                // Ignores the stop request it is given and only returns once release is set.
                while (! *release)
                    std::this_thread::sleep_for (std::chrono::milliseconds (5));
                return {};
            }));
        AudioFileExporter::exportWavAsync (
            makeNoise (2, 100), target,
            [&] (juce::Result result, juce::File)
            {
                answered = true;
                seen = result;
            },
            work);

        // finish must report that work was left unfinished, because the blocking job is still
        // running.
        EXPECT_FALSE (work.finish (50));
    }
    *release = true;

    EXPECT_TRUE (answered);
    // The answer comes even though the export never ran, with a message naming why.
    EXPECT_EQ (seen.getErrorMessage(), "Unable to write the WAV file: the disk did not finish before Orvelle closed.");
    // The unfinished file matching the pattern is removed, the unrelated one stays, and no
    // late.wav exists.
    EXPECT_EQ (namesIn (scratch.get()), juce::StringArray ({ ".late.wav-notours.part" }));
}

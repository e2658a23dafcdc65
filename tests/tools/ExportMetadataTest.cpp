/*
 * Checks what AudioFileExporter::exportWav writes from an ExportMetadata. The first sample's
 * wall-clock microseconds, read in local time, become a bext chunk with a date, a time and a
 * sample-count time reference. The marks that fall inside the file become cue and label chunks,
 * and neither chunk is written when nothing asks for it. Each file is read back twice, as raw RIFF
 * chunks and through libsndfile, so the metadata must leave the audio readable. The last test
 * follows a capture time from AudioCaptureEngine through ExportMetadata::forCapturedAudio.
 */
#include "tools/ExportMetadata.h"
#include "support/RiffChunks.h"
#include "support/ScopedEnvironment.h"
#include "support/SoundFile.h"
#include "support/TestFolder.h"
#include "tools/AudioFileExporter.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <ctime>
#include <optional>
#include <sys/stat.h>

namespace
{
    // A tenth of a second at the 48 kHz the tests expect to read back; the data size and cue
    // bounds below are derived from it.
    constexpr int fileFrames = 4800;

    /** Five hours behind UTC all year (a POSIX rule needs no time-zone files). */
    const char* const fiveHoursWest = "EST5";

    juce::AudioBuffer<float> makeRamp()
    {
        // Both channels carry the same ramp from -0.5 up to just under +0.5, so comparing one late
        // sample shows whether the values survived 24-bit storage.
        juce::AudioBuffer<float> audio (2, fileFrames);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < fileFrames; ++i)
                audio.setSample (c, i, (float) i / fileFrames - 0.5f);
        return audio;
    }

    /** Sets TZ while it lives and has the C library read it again. */
    class ScopedTimeZone
    {
    public:
        explicit ScopedTimeZone (const char* zone)
        {
            // TZ is set before tzset so the C library's local-time conversions pick up the test
            // zone.
            environment.emplace ("TZ", std::string (zone));
            tzset();
        }

        ~ScopedTimeZone()
        {
            // TZ must be restored before tzset runs again, or local time would keep following the
            // test zone after this object is gone.
            environment.reset();
            tzset();
        }

    private:
        // Optional so the destructor can end the environment change early, ahead of its own tzset
        // call.
        std::optional<ScopedEnvironment> environment;
    };

    // One wall-clock instant, with the local date, time and sample count that the bext chunk
    // should carry for it under fiveHoursWest.
    struct TimeCase
    {
        const char* name;
        int64_t wallMicroseconds;
        const char* date;
        const char* time;
        // Samples at 48 kHz since local midnight: 00:06:07.250 is 367 s plus 0.25 s, so 367 *
        // 48000 + 12000; 23:59:59.999 is 86399 s plus 0.999 s, which is 47952 samples.
        uint64_t timeReference;
    };

    // 2026-03-04 05:06:07.250 UTC and a millisecond before 2026-03-04 05:00:00 UTC.
    const TimeCase timeCases[] = {
        { "quarter past a second", 1772600767250000, "2026-03-04", "00:06:07", 367ull * 48000 + 12000 },
        { "last millisecond of a local day", 1772600399999000, "2026-03-03", "23:59:59", 86399ull * 48000 + 47952 },
        { "on the second", 1772600767000000, "2026-03-04", "00:06:07", 367ull * 48000 },
    };
} // namespace

TEST (ExportMetadata, BextChunkCarriesTheFirstSamplesLocalTime)
{
    const ScopedTimeZone zone (fiveHoursWest);
    const TestFolder folder;

    for (const auto& c : timeCases)
    {
        SCOPED_TRACE (c.name);
        ExportMetadata metadata;
        metadata.firstSampleWallMicroseconds = c.wallMicroseconds;
        const auto file = folder.child (juce::String (c.name).replaceCharacter (' ', '_') + ".wav");
        const auto audio = makeRamp();
        ASSERT_TRUE (
            AudioFileExporter::exportWav (audio, file, AudioFileExporter::Destination::chosenFile, nullptr, metadata)
                .wasOk());

        const auto riff = RiffChunks::read (file);
        ASSERT_TRUE (riff.valid);
        const auto bext = riff.bext();
        EXPECT_EQ (bext.originator, "Orvelle");
        // Five hours west turns 05:06:07 UTC into 00:06:07 local, and an instant just before 05:00
        // UTC into the last second of the previous local day.
        EXPECT_EQ (bext.date, c.date);
        EXPECT_EQ (bext.time, c.time);
        EXPECT_EQ (bext.timeReference, c.timeReference);
        EXPECT_EQ (riff.find ("cue "), nullptr) << "no marks, no cue chunk";

        const auto read = SoundFile::read (file);
        ASSERT_TRUE (read.opened) << read.error;
        // The file with the bext chunk must still open as plain 24-bit, 48 kHz stereo audio of the
        // full length.
        EXPECT_EQ (read.subtype, SF_FORMAT_PCM_24);
        EXPECT_EQ (read.sampleRate, 48000);
        EXPECT_EQ (read.channels, 2);
        EXPECT_EQ (read.frames, fileFrames);
        // A tolerance of 1e-6 is about eight steps of 24-bit PCM.
        EXPECT_NEAR (read.audio.getSample (1, fileFrames - 1), audio.getSample (1, fileFrames - 1), 1.0e-6);
    }
}

TEST (ExportMetadata, CuePointsAndLabelsForTheMarksInsideTheFile)
{
    const TestFolder folder;
    ExportMetadata metadata;
    metadata.firstSampleWallMicroseconds = timeCases[0].wallMicroseconds;
    // The marks at -1 and at fileFrames lie outside frames 0..4799 and are expected to be dropped;
    // the other three keep their given order, including the last frame, 4799.
    metadata.cuePoints = {
        { 0, "Start" },
        { 1234, juce::String::fromUTF8 ("Refrain \xc3\xa9t\xc3\xa9") },
        { -1, "before the file" },
        { fileFrames, "just past the end" },
        { fileFrames - 1, "Last frame" },
    };

    const auto file = folder.child ("marks.wav");
    ASSERT_TRUE (
        AudioFileExporter::exportWav (makeRamp(), file, AudioFileExporter::Destination::dragFile, nullptr, metadata)
            .wasOk());

    const auto riff = RiffChunks::read (file);
    ASSERT_TRUE (riff.valid);
    const auto cues = riff.cues();
    ASSERT_EQ (cues.size(), 3u);
    EXPECT_EQ (cues[0].sampleOffset, 0u);
    EXPECT_EQ (cues[1].sampleOffset, 1234u);
    EXPECT_EQ (cues[2].sampleOffset, (uint32_t) fileFrames - 1);

    const auto labels = riff.labels();
    ASSERT_EQ (labels.size(), 3u);
    const char* const expected[] = { "Start", "Refrain \xc3\xa9t\xc3\xa9", "Last frame" };
    for (size_t i = 0; i < labels.size(); ++i)
    {
        // Labels are tied to their cues by identifier and come in cue order; the second label
        // checks that multi-byte UTF-8 text is kept.
        EXPECT_EQ (labels[i].first, cues[i].identifier);
        EXPECT_EQ (labels[i].second, expected[i]);
    }
    // With a captured time set, the dragFile destination also gets the bext chunk.
    EXPECT_EQ (riff.bext().originator, "Orvelle");

    const auto read = SoundFile::read (file);
    ASSERT_TRUE (read.opened) << read.error;
    EXPECT_EQ (read.frames, fileFrames);

    struct stat info
    {
    };
    ASSERT_EQ (stat (file.getFullPathName().toRawUTF8(), &info), 0);
    // Only the permission bits are compared; the test expects 0644 for this dragged file.
    EXPECT_EQ (info.st_mode & 0777, 0644u);
}

TEST (ExportMetadata, WithoutACapturedTimeNoBextChunk)
{
    const TestFolder folder;
    const auto file = folder.child ("plain.wav");
    // With no metadata argument, the file must carry only the plain chunks.
    ASSERT_TRUE (AudioFileExporter::exportWav (makeRamp(), file).wasOk());

    const auto riff = RiffChunks::read (file);
    ASSERT_TRUE (riff.valid);
    EXPECT_EQ (riff.find ("bext"), nullptr);
    EXPECT_EQ (riff.find ("cue "), nullptr);
    ASSERT_NE (riff.find ("data"), nullptr);
    // 4800 frames * 2 channels * 3 bytes of 24-bit PCM = 28800 bytes.
    EXPECT_EQ (riff.find ("data")->data.size(), (size_t) fileFrames * 2 * 3);
}

TEST (ExportMetadata, CapturedAudioTakesItsTimeFromTheCaptureClock)
{
    // The factory yields no implementation, so the engine receives only the audio the test hands
    // it through receiveAudio.
    AudioCaptureEngine engine ([] (AudioCaptureEngine&)
                               { return std::unique_ptr<AudioCaptureEngine::Implementation>(); });
    // Before any audio arrives there is no capture time to report.
    EXPECT_FALSE (ExportMetadata::forCapturedAudio (engine, 0).firstSampleWallMicroseconds.has_value());

    constexpr int blockFrames = 960;
    std::vector<float> silence (blockFrames, 0.0f);
    const float* channels[] = { silence.data(), silence.data() };

    const auto before = CaptureClock::nowMicroseconds();
    engine.receiveAudio (channels, 2, blockFrames);
    const auto after = CaptureClock::nowMicroseconds();

    // The block's last frame was captured as it arrived; its first 20 ms earlier.
    const auto blockMicroseconds = (int64_t) blockFrames * 1000000 / 48000;
    // blockMicroseconds is 960 * 1000000 / 48000 = 20000. The first frame's time must therefore
    // lie 20 ms before some instant between before and after.
    const auto first = ExportMetadata::forCapturedAudio (engine, 0).firstSampleWallMicroseconds;
    ASSERT_TRUE (first.has_value());
    EXPECT_GE (*first, before - blockMicroseconds);
    EXPECT_LE (*first, after - blockMicroseconds);
}

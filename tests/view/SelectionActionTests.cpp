// Normalisation, save-dialog export and drag-out of the selection, with files read
// back through libsndfile.

#include "support/ViewTestSupport.h"
#include "tools/AudioFileExporter.h"
#include "view/ReplayWaveformComponent.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace
{
    // SetUp feeds exactly this many frames, so feeding more pushes the oldest out of the engine's
    // buffer.
    constexpr int64_t capacity = 2880000;
    constexpr int width = 1000;
    constexpr float toneAmplitude = 0.25f;
    // The linear level of -1 dB, 10^(-1/20), the target reported as "NORMALIZED TO -1 dBTP".
    constexpr float targetPeak = 0.891251f;
    // Two steps of 24-bit PCM, whose full scale is 2^23 = 8388608 steps.
    constexpr float pcm24Tolerance = 2.0f / 8388608.0f;

    // A sine advancing 0.05 radians a frame, with a phase of one radian per channel index, so any
    // frame of either channel can be recomputed to check a result.
    float tone (int64_t frame, int channel)
    {
        return toneAmplitude * (float) std::sin (0.05 * (double) frame + channel);
    }

    /** Answers the save dialog with a fixed file (or a cancel), later on the message thread. */
    struct ScriptedChooser final : public ExportFileChooser
    {
        // The answer to give, and pointers into the fixture where the title and proposed file are
        // written.
        std::optional<juce::File> answer;
        juce::String* seenTitle;
        juce::File* seenProposal;

        ScriptedChooser (std::optional<juce::File> a, juce::String& title, juce::File& proposal)
            : answer (std::move (a)), seenTitle (&title), seenProposal (&proposal)
        {
        }

        void launch (const juce::String& title, const juce::File& proposedFile, const juce::String&,
                     Completion completion) override
        {
            *seenTitle = title;
            *seenProposal = proposedFile;
            // The answer is copied into the callback and given later through the message loop, as
            // a real dialog does.
            juce::MessageManager::callAsync ([completion, result = answer] { completion (result); });
        }
    };

    /** Starts "drags" that finish when the test says so. */
    struct ControlledDragSource final : public ExternalFileDragSource
    {
        // Set false to make startDrag refuse, as a drag that cannot start.
        bool willStart = true;
        std::vector<juce::File> files;
        // Kept so the test ends each drag itself: true as a taken drop, false as one nobody took.
        std::vector<Finished> finishers;

        bool startDrag (const juce::File& file, juce::Component&, Finished finished) override
        {
            if (! willStart)
                return false;
            files.push_back (file);
            finishers.push_back (std::move (finished));
            return true;
        }
    };

    struct SelectionActions : public ::testing::Test
    {
        std::unique_ptr<AudioCaptureEngine> engine = viewtest::makeEngine();
        ReplayWaveformComponent view { *engine };
        juce::StringArray statuses;
        ControlledDragSource* dragSource = nullptr;
        juce::TemporaryFile folderHolder;
        juce::File folder;
        juce::String dialogTitle;
        juce::File dialogProposal;

        // Ownership of the drag source moves to the view while the fixture keeps a raw pointer to
        // inspect it; the engine is then filled with capacity frames of tone.
        void SetUp() override
        {
            folder = folderHolder.getFile();
            folder.createDirectory();
            view.setSize (width, 100);
            view.featureControlsEnabled = true;
            view.onStatusMessage = [this] (const juce::String& text) { statuses.add (text); };
            auto source = std::make_unique<ControlledDragSource>();
            dragSource = source.get();
            view.setExternalFileDragSource (std::move (source));
            viewtest::feed (*engine, capacity, tone);
        }

        void TearDown() override
        {
            // Runs pending callbacks before the folder and the drag files are deleted.
            viewtest::pumpFor (50);
            folder.deleteRecursively();
            for (const auto& file : dragSource->files)
                file.deleteFile();
        }

        // The answer is captured by value, so each export gets a fresh chooser giving the same
        // answer.
        void answerDialogWith (std::optional<juce::File> answer)
        {
            view.setExportFileChooserFactory (
                [this, answer] { return std::make_unique<ScriptedChooser> (answer, dialogTitle, dialogProposal); });
        }

        bool waitForStatus (const juce::String& text)
        {
            return viewtest::pumpUntil ([&] { return statuses.contains (text); });
        }

        void select (int64_t start, int64_t end) { view.selection.setRange (start, end); }

        // Presses in the middle of the selection, moves 40 pixels and releases, by calling the
        // view's mouse handlers directly.
        void dragOut()
        {
            const int inside =
                (view.frameToX (view.selection.startFrame) + view.frameToX (view.selection.endFrame)) / 2;
            view.mouseDown (viewtest::mouseEventAt (view, inside, 50, {}));
            view.mouseDrag (viewtest::mouseEventAt (view, inside + 40, 50, {}));
            view.mouseUp (viewtest::mouseEventAt (view, inside + 40, 50, {}));
        }

        static float peakOf (const viewtest::WavContents& wav)
        {
            float peak = 0.0f;
            for (const auto& channel : wav.samples)
                for (auto v : channel)
                    peak = std::max (peak, std::abs (v));
            return peak;
        }
    };
}

TEST_F (SelectionActions, NormalizingCachesAGainAdjustedCopyOfExactlyTheSelection)
{
    // With no selection the request is refused at once.
    view.normalizeSelectionToTruePeak();
    EXPECT_EQ (statuses.strings.getLast(), "SELECT AUDIO FIRST");

    // 1000000..1048000 is 48000 frames, the length the normalised copy must have.
    select (1000000, 1048000);
    view.normalizeSelectionToTruePeak();
    EXPECT_EQ (statuses.strings.getLast(), "ANALYZING TRUE PEAK");
    EXPECT_TRUE (view.isNormalizing());
    EXPECT_TRUE (view.buildRenderState().normalizing);

    ASSERT_TRUE (waitForStatus ("NORMALIZED TO -1 dBTP"));
    EXPECT_FALSE (view.isNormalizing());
    ASSERT_TRUE (view.getNormalizedSelection().has_value());
    EXPECT_TRUE (view.buildRenderState().selectionNormalized);

    const auto audio = view.getSelectionAudio();
    ASSERT_EQ (audio.getNumSamples(), 48000);
    const float peak = std::max (audio.getMagnitude (0, 0, 48000), audio.getMagnitude (1, 0, 48000));
    EXPECT_LE (peak, targetPeak + 1e-4f);
    EXPECT_GT (peak, 0.7f); // the true peak of a cut-off tone lies above its sample peak

    // One gain for every sample of both channels.
    const float gain = audio.getSample (0, 100) / tone (1000100, 0);
    // Every 1009th sample of both channels must equal the one gain, taken from sample 100, times
    // the original tone.
    for (int i = 0; i < 48000; i += 1009)
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_NEAR (audio.getSample (ch, i), gain * tone (1000000 + i, ch), 1e-5f);
}

TEST_F (SelectionActions, AnEditBeforeTheResultArrivesDiscardsIt)
{
    select (1000000, 1480000);
    view.normalizeSelectionToTruePeak();
    ASSERT_TRUE (view.isNormalizing());

    // The user starts a new selection before the analysis is done.
    view.mouseDown (viewtest::mouseEventAt (view, 900, 50, {}));
    view.mouseUp (viewtest::mouseEventAt (view, 900, 50, {}));
    // The new click ends the pending normalisation at once.
    EXPECT_FALSE (view.isNormalizing());

    // Gives the worker time to finish; its result must be dropped without any status.
    viewtest::pumpFor (3000);
    EXPECT_FALSE (statuses.contains ("NORMALIZED TO -1 dBTP"));
    EXPECT_FALSE (statuses.contains ("NO VALID AUDIO TO NORMALIZE"));
    EXPECT_FALSE (view.getNormalizedSelection().has_value());
    EXPECT_FALSE (view.isNormalizing());
}

TEST_F (SelectionActions, SilenceAndExpiredAudioAreRefused)
{
    auto silentEngine = viewtest::makeEngine();
    viewtest::feedConstant (*silentEngine, 96000, 0.0f);
    ReplayWaveformComponent silentView (*silentEngine);
    juce::StringArray silentStatuses;
    silentView.onStatusMessage = [&] (const juce::String& text) { silentStatuses.add (text); };
    silentView.selection.setRange (1000, 50000);
    // All-zero audio cannot be normalised.
    silentView.normalizeSelectionToTruePeak();
    ASSERT_TRUE (viewtest::pumpUntil ([&] { return silentStatuses.contains ("NO VALID AUDIO TO NORMALIZE"); }));
    EXPECT_FALSE (silentView.getNormalizedSelection().has_value());
    EXPECT_FALSE (silentView.isNormalizing());

    // Frames 0 .. 1000 of this selection have rolled out of the buffer.
    viewtest::feed (*engine, 1000, tone);
    // Part of 0..48000 is already gone, so the request is refused at once with only this status.
    select (0, 48000);
    view.normalizeSelectionToTruePeak();
    EXPECT_EQ (statuses, juce::StringArray ({ "SELECTED AUDIO EXPIRED" }));
    EXPECT_FALSE (view.isNormalizing());
}

TEST_F (SelectionActions, ExportWritesNormalisedSamplesUntilTheSelectionChanges)
{
    select (2000000, 2048000);
    view.normalizeSelectionToTruePeak();
    ASSERT_TRUE (waitForStatus ("NORMALIZED TO -1 dBTP"));

    const auto normalisedFile = folder.getChildFile ("normalised.wav");
    // Answers with the file to write; the normalised copy from above matches this selection
    // exactly.
    answerDialogWith (normalisedFile);
    view.exportSelection();
    ASSERT_TRUE (waitForStatus ("EXPORTED normalised.wav"));
    EXPECT_EQ (dialogTitle, "Save selected audio");
    EXPECT_TRUE (dialogProposal.getFileName().startsWith ("AudioCapture_")) << dialogProposal.getFullPathName();
    EXPECT_TRUE (dialogProposal.hasFileExtension ("wav"));

    const auto expected = view.getSelectionAudio();
    auto wav = viewtest::readWav (normalisedFile);
    ASSERT_TRUE (wav.opened);
    EXPECT_EQ (wav.sampleRate, 48000);
    EXPECT_EQ (wav.channels, 2);
    EXPECT_EQ (wav.format, SF_FORMAT_WAV | SF_FORMAT_PCM_24);
    ASSERT_EQ (wav.frames(), 48000);
    // Every 997th sample matches the normalised audio within the 24-bit tolerance.
    for (int i = 0; i < 48000; i += 997)
        EXPECT_NEAR (wav.samples[0][(size_t) i], expected.getSample (0, i), pcm24Tolerance);
    EXPECT_GT (peakOf (wav), 0.7f);

    // One frame shorter: the cached copy no longer matches, the raw audio is written.
    select (2000000, 2047999);
    const auto rawFile = folder.getChildFile ("raw.wav");
    answerDialogWith (rawFile);
    view.exportSelection();
    ASSERT_TRUE (waitForStatus ("EXPORTED raw.wav"));
    wav = viewtest::readWav (rawFile);
    ASSERT_EQ (wav.frames(), 47999);
    for (int i = 0; i < 47999; i += 997)
        EXPECT_NEAR (wav.samples[1][(size_t) i], tone (2000000 + i, 1), pcm24Tolerance);
    // The raw tone never exceeds its 0.25 amplitude.
    EXPECT_LE (peakOf (wav), toneAmplitude + pcm24Tolerance);
}

TEST_F (SelectionActions, ExportNamesCancelsAndFailures)
{
    select (100000, 148000);

    // A name with another extension is saved as .wav, and no .aiff file is made.
    answerDialogWith (folder.getChildFile ("take.aiff"));
    view.exportSelection();
    ASSERT_TRUE (waitForStatus ("EXPORTED take.wav"));
    EXPECT_TRUE (folder.getChildFile ("take.wav").existsAsFile());
    EXPECT_FALSE (folder.getChildFile ("take.aiff").exists());

    answerDialogWith (folder.getChildFile ("noextension"));
    view.exportSelection();
    ASSERT_TRUE (waitForStatus ("EXPORTED noextension.wav"));

    statuses.clear();
    // A cancel writes nothing and reports nothing; the folder still holds only the two earlier
    // files.
    answerDialogWith (std::nullopt);
    view.exportSelection();
    viewtest::pumpFor (500);
    EXPECT_TRUE (statuses.isEmpty());
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2);

    answerDialogWith (folder.getChildFile ("missing-folder").getChildFile ("take.wav"));
    view.exportSelection();
    ASSERT_TRUE (waitForStatus ("Unable to create the WAV file: the folder does not exist."));

    // An extension alone is no name: saving it would make a hidden file.
    for (const auto* bare : { ".wav", ".WAV", ".aiff" })
    {
        SCOPED_TRACE (bare);
        statuses.clear();
        answerDialogWith (folder.getChildFile (bare));
        view.exportSelection();
        ASSERT_TRUE (waitForStatus ("NO FILE NAME GIVEN: NOTHING SAVED"));
    }
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2);
}

TEST_F (SelectionActions, TheFileHoldsTheSelectionAsItWasWhenTheDialogOpened)
{
    select (100000, 148000);
    answerDialogWith (folder.getChildFile ("opened.wav"));
    view.exportSelection();
    // Clearing the selection before the dialog answers does not change what gets written.
    view.clearSelection();
    ASSERT_TRUE (waitForStatus ("EXPORTED opened.wav"));
    EXPECT_EQ (viewtest::readWav (folder.getChildFile ("opened.wav")).frames(), 48000);
}

TEST_F (SelectionActions, AHalfExpiredSelectionExportsOnlyItsStoredHalf)
{
    // Works out to 24000: once 24000 more frames are fed, frames below 24000 are gone, so the
    // selection 0..48000 is half stored.
    const int64_t oldest = capacity + 24000 - capacity; // after feeding 24000 more frames
    select (oldest - 24000, oldest + 24000);
    viewtest::feed (*engine, 24000, tone);
    // The selection survives a refresh because part of it is still stored.
    view.refreshFromCapture();
    ASSERT_TRUE (view.hasSelection());

    answerDialogWith (folder.getChildFile ("half.wav"));
    view.exportSelection();
    ASSERT_TRUE (waitForStatus ("EXPORTED half.wav"));
    const auto wav = viewtest::readWav (folder.getChildFile ("half.wav"));
    ASSERT_EQ (wav.frames(), 24000);
    // The file begins at the oldest stored frame, 24000.
    EXPECT_NEAR (wav.samples[0][0], tone (oldest, 0), pcm24Tolerance);

    dragOut();
    ASSERT_EQ (dragSource->files.size(), 1u);
    EXPECT_EQ (viewtest::readWav (dragSource->files[0]).frames(), 24000);
}

TEST_F (SelectionActions, DragOutKeepsOnlyTheLatestFileAndReportsTheDrop)
{
    select (500000, 548000);
    dragOut();
    ASSERT_EQ (dragSource->files.size(), 1u);
    const auto first = dragSource->files[0];
    EXPECT_TRUE (first.existsAsFile());
    EXPECT_EQ (viewtest::readWav (first).frames(), 48000);
    EXPECT_FALSE (statuses.contains ("WAV READY"));
    // Ending the drag as taken reports "WAV READY".
    dragSource->finishers[0](true);
    EXPECT_EQ (statuses.strings.getLast(), "WAV READY");
    EXPECT_TRUE (first.existsAsFile()) << "the dropped file stays until the next drag";

    dragOut();
    ASSERT_EQ (dragSource->files.size(), 2u);
    // Starting the next drag deletes the previous drag's file.
    EXPECT_FALSE (first.exists());
    EXPECT_TRUE (dragSource->files[1].existsAsFile());
    EXPECT_EQ (AudioFileExporter::getLatestDragSource(), dragSource->files[1]);

    // A drop nobody took says so, and the file still stays until the next drag.
    dragSource->finishers[1](false);
    EXPECT_EQ (statuses.strings.getLast(), "DROP NOT TAKEN");
    EXPECT_TRUE (dragSource->files[1].existsAsFile());
}

TEST_F (SelectionActions, ADragThatCannotStartLeavesNoFile)
{
    select (500000, 548000);
    dragSource->willStart = false;
    // Counted so the test can show the refused drag added no file.
    const auto before = AudioFileExporter::getTemporaryFolder().getNumberOfChildFiles (juce::File::findFiles);

    dragOut();
    EXPECT_EQ (statuses.strings.getLast(), "COULD NOT START FILE DRAG");
    EXPECT_EQ (AudioFileExporter::getTemporaryFolder().getNumberOfChildFiles (juce::File::findFiles), before);
}

TEST_F (SelectionActions, WorkersReportingToADestroyedViewAreIgnored)
{
    auto doomed = std::make_unique<ReplayWaveformComponent> (*engine);
    int statusesAfterDestruction = 0;
    doomed->selection.setRange (1000000, 1048000);
    doomed->setExportFileChooserFactory (
        [this]
        { return std::make_unique<ScriptedChooser> (folder.getChildFile ("late.wav"), dialogTitle, dialogProposal); });
    doomed->normalizeSelectionToTruePeak();
    doomed->exportSelection();
    // Set after both jobs are started, so any status reaching the view after destruction is
    // counted.
    doomed->onStatusMessage = [&statusesAfterDestruction] (const juce::String&) { ++statusesAfterDestruction; };
    doomed.reset();

    viewtest::pumpFor (1500);
    EXPECT_EQ (statusesAfterDestruction, 0);
    // The export whose dialog answered after destruction writes no file.
    EXPECT_FALSE (folder.getChildFile ("late.wav").exists());
}

TEST_F (SelectionActions, QuittingWithAnExportAndAnAnalysisUnderWayLeavesAWholeFileOrNoneAndTouchesNoView)
{
    // The owners go in the application's order: the view, then the owner of the background
    // work, whose finishing waits for the jobs (or stops them) and runs what they report. A
    // job ahead of them on the one worker holds them back until the owners are gone; it
    // either ends in time or only once it is asked to stop.
    struct Case
    {
        const char* name;
        bool heldUntilStopped;
        bool mayLeaveFile; // the whole file, when the export ended within the wait
    };

    for (const auto& c :
         { Case { "the work ends within the wait", false, true }, Case { "the work is asked to stop", true, false } })
    {
        SCOPED_TRACE (c.name);
        auto release = std::make_shared<std::atomic<bool>> (false);
        // One worker, so the job posted first holds back everything queued behind it.
        auto work = std::make_unique<BackgroundWork> (1);
        ASSERT_TRUE (work->post (
            [release] (const std::atomic<bool>& stop) -> BackgroundWork::Completion
            {
                // Spins until released or asked to stop.
                while (! *release && ! stop)
                    std::this_thread::sleep_for (std::chrono::milliseconds (5));
                return {};
            }));

        auto doomed = std::make_unique<ReplayWaveformComponent> (*engine, *work);
        const auto target = folder.getChildFile ("quit.wav");
        const auto total = engine->getTotalFramesWritten();
        // 2880000 - 48000 = 2832000 frames ending at the newest frame.
        const int64_t frames = capacity - 48000;
        doomed->selection.setRange (total - frames, total);
        doomed->setExportFileChooserFactory (
            [this, target] { return std::make_unique<ScriptedChooser> (target, dialogTitle, dialogProposal); });
        int statusesAfterQuit = 0;

        doomed->normalizeSelectionToTruePeak();
        doomed->exportSelection();
        // The dialog answers through the message loop; the export is queued once it has.
        ASSERT_TRUE (viewtest::pumpUntil ([&] { return work->activeJobs() == 3; }));

        doomed->onStatusMessage = [&statusesAfterQuit] (const juce::String&) { ++statusesAfterQuit; };
        doomed.reset();

        std::thread releaser;
        // In the first case the blocker is released after 100 ms, while work.reset() is waiting.
        if (! c.heldUntilStopped)
            releaser = std::thread (
                [release]
                {
                    std::this_thread::sleep_for (std::chrono::milliseconds (100));
                    *release = true;
                });
        // Destroying the owner waits for the jobs or stops them and runs their reports with the
        // view already gone.
        work.reset();
        if (releaser.joinable())
            releaser.join();

        // Whether the export ends within the wait depends on the machine; what it leaves does not.
        const auto files = folder.findChildFiles (juce::File::findFiles, false, "*");
        // At most the finished target, and none when the export was stopped; no partial file is
        // left.
        ASSERT_LE (files.size(), c.mayLeaveFile ? 1 : 0) << "no hidden .part file, no file from a stopped export";
        if (! files.isEmpty())
        {
            EXPECT_EQ (files[0], target);
            EXPECT_EQ (viewtest::readWav (target).frames(), frames);
        }

        viewtest::pumpFor (300);
        EXPECT_EQ (statusesAfterQuit, 0);
        target.deleteFile();
    }
}

namespace
{
    // A subclass only so that this test has its own suite name.
    class SelectionActionsConcurrency : public SelectionActions
    {
    };
}

TEST_F (SelectionActionsConcurrency, OnlyTheNewestOfSeveralRunningAnalysesIsAccepted)
{
    select (1000000, 1096000);
    // Six requests in a row; the earlier five are still running when the next one starts.
    for (int i = 0; i < 6; ++i)
        view.normalizeSelectionToTruePeak(); // each request makes the earlier ones stale

    ASSERT_TRUE (waitForStatus ("NORMALIZED TO -1 dBTP"));
    viewtest::pumpFor (1500); // the stale workers report too, and are ignored
    // The result is the last status, after the six "ANALYZING TRUE PEAK" messages.
    EXPECT_EQ (statuses.strings.indexOf ("NORMALIZED TO -1 dBTP"), statuses.size() - 1);
    EXPECT_EQ (statuses.size(), 7); // six "ANALYZING TRUE PEAK", one result
    EXPECT_FALSE (view.isNormalizing());
    ASSERT_TRUE (view.getNormalizedSelection().has_value());
    // The accepted copy covers the whole 96000-frame selection.
    EXPECT_EQ (view.getNormalizedSelection()->audio->getNumSamples(), 96000);
}

TEST_F (SelectionActions, DraggingOutAudioThatHasRolledAwayReportsItAndLeavesNoFile)
{
    viewtest::feed (*engine, 2000, tone); // frames 0 .. 2000 are gone
    // The selection lies wholly in the gone frames but has not yet been cleared.
    select (0, 1000);                     // the tick has not cleared it yet
    const auto before = AudioFileExporter::getTemporaryFolder().getNumberOfChildFiles (juce::File::findFiles);

    view.mouseDown (viewtest::mouseEventAt (view, 0, 50, {}));
    ASSERT_EQ (statuses.strings.getLast(), "DRAG OUT TO CREATE WAV");
    view.mouseDrag (viewtest::mouseEventAt (view, 30, 50, {}));

    // The audio is found gone when the drag starts, so the drag is refused and no file is made.
    EXPECT_EQ (statuses.strings.getLast(), AudioFileExporter::noAudioMessage);
    EXPECT_TRUE (dragSource->files.empty());
    EXPECT_EQ (AudioFileExporter::getTemporaryFolder().getNumberOfChildFiles (juce::File::findFiles), before);

    // A refresh now drops the selection, since none of it remains.
    view.refreshFromCapture();
    EXPECT_FALSE (view.hasSelection());
}

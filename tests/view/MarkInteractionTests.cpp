// Marks, double-clicks and saved spans on the waveform view, with audio fed through a real
// capture engine.

#include "support/ViewTestSupport.h"
#include "view/ReplayWaveformComponent.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    constexpr int64_t rate = RollingAudioBuffer::sampleRate;
    // Sixty seconds of frames, the span these tests treat as the length of the stored audio and
    // the width of the plot.
    constexpr int64_t capacity = 60 * rate;
    constexpr int width = 1000;
    constexpr int y = 50;
    constexpr float toneAmplitude = 0.5f;

    // A sine at 0.05 radians per frame, about 126 frames per cycle, at amplitude 0.5, so it is
    // plainly not silence.
    float tone (int64_t frame) { return toneAmplitude * (float) std::sin (0.05 * (double) frame); }

    /** A temporary folder removed with the test. */
    struct ScopedFolder
    {
        // createTempFile gives an unused name. The constructor turns it into a directory, and the
        // destructor deletes it with its contents.
        juce::File folder = juce::File::createTempFile ("marks");
        ScopedFolder() { folder.createDirectory(); }
        ~ScopedFolder() { folder.deleteRecursively(); }
    };

    struct AnsweringChooser final : public ExportFileChooser
    {
        juce::File answer;
        explicit AnsweringChooser (juce::File file) : answer (std::move (file)) {}
        void launch (const juce::String&, const juce::File&, const juce::String&, Completion completion) override
        {
            // The answer arrives through the message queue, so the export goes on only while the
            // test pumps messages.
            juce::MessageManager::callAsync ([completion, result = answer] { completion (result); });
        }
    };

    struct Marks : public ::testing::Test
    {
        // Declared before view, so the engine exists when the view is built on it and is destroyed
        // after the view.
        std::unique_ptr<AudioCaptureEngine> engine = viewtest::makeEngine();
        ReplayWaveformComponent view { *engine };
        juce::StringArray statuses;

        void SetUp() override
        {
            view.setSize (width, 100);
            // Every status line the view reports is kept, so a test can check the latest one or
            // search all of them.
            view.onStatusMessage = [this] (const juce::String& text) { statuses.add (text); };
        }

        void silence (int64_t frames) { viewtest::feedConstant (*engine, frames, 0.0f); }
        void sound (int64_t frames)
        {
            viewtest::feed (*engine, frames, [] (int64_t f, int) { return tone (f); });
        }

        void doubleClickAt (int x)
        {
            // The click count is 2, on the fixed row y, with no modifiers.
            view.mouseDoubleClick (viewtest::mouseEventAt (view, x, y, juce::ModifierKeys(), 2));
        }

        // Builds a fresh render state on each call, so it reflects the latest refresh and pointer
        // moves.
        const WaveformOverlays overlays() const { return view.buildRenderState().overlays; }
    };
}

TEST_F (Marks, AMarkGoesAtTheNewestFrameOrWhilePausedAtTheLastStoredOne)
{
    silence (capacity);
    // After exactly 60 s of input, the newest frame index equals capacity.
    EXPECT_EQ (view.dropMark ("live").frame, capacity);

    silence (rate);
    engine->setPaused (true);
    silence (rate); // dropped while paused
    const auto& paused = view.dropMark ({});
    EXPECT_EQ (paused.frame, capacity + rate) << "the last frame stored before the pause";
    EXPECT_EQ (view.getMarks().newest()->frame, capacity + rate);
    EXPECT_GT (paused.wallClockMs, 0);
}

TEST_F (Marks, MarksMoveWithTheAudioAndLeaveWithItAfterAMinute)
{
    silence (capacity);
    view.dropMark ("one");
    view.refreshFromCapture();
    ASSERT_EQ (overlays().markCount, 1);
    // A freshly dropped mark sits at the right edge of the 1000-pixel plot.
    const int atDrop = overlays().markX[0];
    EXPECT_GE (atDrop, width - 2) << "at the live edge";

    silence (30 * rate);
    view.refreshFromCapture();
    ASSERT_EQ (overlays().markCount, 1);
    // 30 s is half of the 60 s plot, so the mark should have moved about 500 pixels left.
    EXPECT_NEAR (overlays().markX[0], atDrop - width / 2, 2) << "half a minute later, half the plot back";

    silence (30 * rate);
    view.refreshFromCapture();
    EXPECT_EQ (view.getMarks().all().size(), 1u) << "on the oldest stored frame, still held";
    // After another 30 s the mark is on the oldest stored frame and is still kept; one more frame
    // pushes it out.
    silence (1);
    view.refreshFromCapture();
    EXPECT_TRUE (view.getMarks().all().empty());
    EXPECT_EQ (overlays().markCount, 0);
}

TEST_F (Marks, TheLabelShowsWithThePointerNearTheMarkOnly)
{
    silence (capacity);
    view.dropMark ("chorus");
    silence (capacity / 2);
    view.refreshFromCapture();
    const int x = overlays().markX[0];

    // The label shows within a few pixels of the mark: offsets 0, 3 and -4 show it, but 6 does
    // not. hoveredMark is the mark's index, or -1 when none is hovered.
    for (const auto& [dx, shown] : { std::pair { 0, true }, { 3, true }, { -4, true }, { 6, false } })
    {
        view.mouseMove (viewtest::mouseEventAt (view, x + dx, y, juce::ModifierKeys()));
        EXPECT_EQ (overlays().hoveredLabel, shown ? "chorus" : "") << dx;
        EXPECT_EQ (overlays().hoveredMark, shown ? 0 : -1) << dx;
    }
}

TEST_F (Marks, ADoubleClickAwayFromMarksSelectsTheSoundUnderThePointer)
{
    // 40 s of silence, a 3 s tone and 17 s of silence add up to the 60 s capacity, so the whole
    // tone is in view.
    silence (capacity - 20 * rate);
    const int64_t onset = engine->getTotalFramesWritten();
    sound (3 * rate);
    const int64_t tail = engine->getTotalFramesWritten();
    silence (17 * rate);
    view.refreshFromCapture();

    // The click lands one second into the tone.
    doubleClickAt (view.frameToX (onset + rate));
    ASSERT_TRUE (view.hasSelection());
    // The boundary search works in blocks of 256 frames.
    EXPECT_NEAR ((double) view.selection.startFrame, (double) onset, 256.0);
    EXPECT_NEAR ((double) view.selection.endFrame, (double) tail, 256.0);

    view.clearSelection();
    // Five seconds after the tone ends there is only silence.
    doubleClickAt (view.frameToX (tail + 5 * rate));
    EXPECT_FALSE (view.hasSelection()) << "quiet has no sound to select";
    EXPECT_EQ (statuses.strings.getLast(), "NO SOUND UNDER THE POINTER");
}

TEST_F (Marks, ADoubleClickBetweenMarksSelectsTheirSpan)
{
    // 40 s of silence, a tone, mark a, a tone, mark b and 14 s of silence also add up to 60 s.
    silence (capacity - 20 * rate);
    sound (3 * rate);
    const auto first = view.dropMark ("a").frame;
    sound (3 * rate);
    const auto second = view.dropMark ("b").frame;
    silence (14 * rate);
    view.refreshFromCapture();

    doubleClickAt (view.frameToX ((first + second) / 2));
    ASSERT_TRUE (view.hasSelection());
    EXPECT_EQ (view.selection.startFrame, first);
    EXPECT_EQ (view.selection.endFrame, second);

    // Past the last mark, the span runs to the newest frame written.
    doubleClickAt (view.frameToX (second + rate));
    EXPECT_EQ (view.selection.startFrame, second);
    EXPECT_EQ (view.selection.endFrame, engine->getTotalFramesWritten()) << "to the newest end";
}

TEST_F (Marks, ExportedAudioIsShadedUntilItLeavesTheBuffer)
{
    ScopedFolder temporary;
    silence (capacity - 10 * rate);
    sound (2 * rate);
    silence (8 * rate);
    view.refreshFromCapture();
    // start and end bracket the 2 s tone exactly.
    const int64_t start = capacity - 10 * rate, end = start + 2 * rate;
    view.selection.setRange (start, end);

    // The factory gives the view a chooser that always answers with a.wav in the scratch folder,
    // so no dialog opens.
    view.setExportFileChooserFactory (
        [&temporary] { return std::make_unique<AnsweringChooser> (temporary.folder.getChildFile ("a.wav")); });
    view.exportSelection();
    // pumpUntil runs the message loop so that the chooser's queued answer and the export can
    // finish.
    ASSERT_TRUE (viewtest::pumpUntil ([this] { return statuses.contains ("EXPORTED a.wav"); }));
    ASSERT_EQ (view.getSavedRegions().all().size(), 1u);
    EXPECT_EQ (view.getSavedRegions().all()[0].startFrame, start);
    EXPECT_EQ (view.getSavedRegions().all()[0].endFrame, end);

    const auto shown = overlays();
    ASSERT_EQ (shown.savedRegionCount, 1);
    EXPECT_EQ (shown.savedRegions[0].startX, view.frameToX (start));
    EXPECT_EQ (shown.savedRegions[0].endX, view.frameToX (end));

    // The oldest stored frame is total written minus capacity. Feeding end minus that many frames
    // moves the oldest frame up to end, and the saved region leaves with its last frame.
    silence (end - (engine->getTotalFramesWritten() - capacity));
    view.refreshFromCapture();
    EXPECT_TRUE (view.getSavedRegions().all().empty()) << "gone with its audio";
    EXPECT_EQ (overlays().savedRegionCount, 0);
}

TEST_F (Marks, AWaitForFramesEndsWhenTheyArriveOrAtOnceWhilePaused)
{
    silence (rate);
    std::vector<bool> answers;
    // Waits for frame 2 s to be stored. With only 1 s in, the refresh gives no answer yet.
    view.callWhenStored (2 * rate, 60000, [&answers] (bool stored) { answers.push_back (stored); });
    view.refreshFromCapture();
    EXPECT_TRUE (answers.empty());
    silence (rate);
    view.refreshFromCapture();
    // One more second reaches the target, and the next refresh answers true once.
    ASSERT_EQ (answers, std::vector<bool> { true });

    engine->setPaused (true);
    // While paused, the wait answers false at once, before any refresh.
    view.callWhenStored (5 * rate, 60000, [&answers] (bool stored) { answers.push_back (stored); });
    EXPECT_EQ (answers, (std::vector<bool> { true, false })) << "paused: nothing more will come";
}

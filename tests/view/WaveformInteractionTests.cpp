// Pointer and key handling of the waveform view, driven by mouse and key events in the
// order a user produces them.

#include "skins/KalSkin.h"
#include "support/ViewTestSupport.h"
#include "view/ReplayWaveformComponent.h"

#include <gtest/gtest.h>

namespace
{
    // Capacity fills the 1000-column view, which then spans 60 s at 60 ms per column, as the
    // readouts show: x = 300 reads 18.00s.
    constexpr int64_t capacity = 2880000;
    constexpr int width = 1000;
    // The middle row of the 100-pixel-high view, used for every event unless a test needs another
    // row.
    constexpr int y = 50;

    const juce::ModifierKeys none;
    const juce::ModifierKeys shift (juce::ModifierKeys::shiftModifier);
    const juce::ModifierKeys command (juce::ModifierKeys::commandModifier);
    const juce::ModifierKeys commandShift (juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier);
    const juce::ModifierKeys option (juce::ModifierKeys::altModifier);
    const juce::ModifierKeys middle (juce::ModifierKeys::middleButtonModifier);

    /** Records drags instead of handing them to the window system. */
    struct RecordingDragSource final : public ExternalFileDragSource
    {
        // Points at the fixture's drags vector, so each file handed to startDrag can be checked
        // and deleted; the drag is reported as started and Finished is never called.
        std::vector<juce::File>* started;
        explicit RecordingDragSource (std::vector<juce::File>& log) : started (&log) {}
        bool startDrag (const juce::File& file, juce::Component&, Finished) override
        {
            started->push_back (file);
            return true;
        }
    };

    struct Interaction : public ::testing::Test
    {
        std::unique_ptr<AudioCaptureEngine> engine = viewtest::makeEngine();
        // Built with only the engine, unlike the loudness fixture, which also passes a work queue.
        ReplayWaveformComponent view { *engine };
        int selectionChanges = 0;
        int previewRequests = 0;
        juce::StringArray statuses;
        std::vector<juce::File> drags;

        void SetUp() override
        {
            view.setSize (width, 100);
            view.featureControlsEnabled = true;
            view.onSelectionChanged = [this] { ++selectionChanges; };
            view.onPreviewRequested = [this] { ++previewRequests; };
            view.onStatusMessage = [this] (const juce::String& text) { statuses.add (text); };
            view.setExternalFileDragSource (std::make_unique<RecordingDragSource> (drags));
            // The constant 0.25 signal fills the whole buffer, so every column has audio to
            // select.
            viewtest::feedConstant (*engine, capacity, 0.25f);
        }

        void TearDown() override
        {
            // Files created by drag-out exist on disk, so each one recorded is removed after the
            // test.
            for (const auto& file : drags)
                file.deleteFile();
        }

        // The helpers call the view's handlers directly with synthetic events at row y, bypassing
        // the window system.
        void press (int x, juce::ModifierKeys mods = {}) { view.mouseDown (viewtest::mouseEventAt (view, x, y, mods)); }
        void drag (int x, juce::ModifierKeys mods = {}) { view.mouseDrag (viewtest::mouseEventAt (view, x, y, mods)); }
        void release (int x, juce::ModifierKeys mods = {}) { view.mouseUp (viewtest::mouseEventAt (view, x, y, mods)); }
        // Returns whether the view consumed the key.
        bool key (int code, juce::ModifierKeys mods = {}) { return view.keyPressed (juce::KeyPress (code, mods, 0)); }
    };
}

TEST_F (Interaction, AClickMakesAOneFrameSelectionReportedOnRelease)
{
    // A press alone already makes a one-frame selection, but the change is reported only on
    // release.
    press (300);
    EXPECT_TRUE (view.hasSelection());
    EXPECT_EQ (view.selection.startFrame, view.xToFrame (300));
    EXPECT_EQ (view.selection.endFrame, view.selection.startFrame + 1);
    EXPECT_EQ (selectionChanges, 0);

    release (300);
    EXPECT_EQ (selectionChanges, 1);
    EXPECT_TRUE (view.getSelectionDescription().endsWith ("   0.00s")) << view.getSelectionDescription();
    // One frame rounds to 0.00s, and both ends read 300 columns × 60 ms = 18.00s.
    EXPECT_EQ (view.getSelectionDescription(), "18.00s - 18.00s   0.00s");
}

TEST_F (Interaction, DraggingSelectsReportsEveryStepAndCollapsesOnTheAnchor)
{
    press (600);
    drag (650);
    EXPECT_EQ (view.selection.startFrame, view.xToFrame (600));
    EXPECT_EQ (view.selection.endFrame, view.xToFrame (650));
    drag (400); // across the anchor: start and end swap
    EXPECT_EQ (view.selection.startFrame, view.xToFrame (400));
    EXPECT_EQ (view.selection.endFrame, view.xToFrame (600));
    // Two drags give two changes; the press reported none.
    EXPECT_EQ (selectionChanges, 2);
    EXPECT_EQ (view.getSelectionDescription(), "24.00s - 36.00s   12.00s");

    // Onto the anchor the selection empties and the readout falls back to the status text.
    drag (600); // back onto the anchor: empty
    EXPECT_FALSE (view.hasSelection());
    release (600);
    // Four changes: the two earlier drags, this drag and the release.
    EXPECT_EQ (selectionChanges, 4);
    EXPECT_EQ (view.getSelectionDescription(), "ALWAYS LISTENING");
}

TEST_F (Interaction, PressInsideTheSelectionArmsDragOutAndKeepsIt)
{
    press (400);
    drag (500);
    release (500);
    const auto start = view.selection.startFrame;
    const auto end = view.selection.endFrame;
    selectionChanges = 0;

    // A press inside the selection posts the drag-out hint and leaves the range alone; releasing
    // without dragging reports one change and starts no file drag.
    press (450);
    EXPECT_EQ (statuses.strings.getLast(), "DRAG OUT TO CREATE WAV");
    release (450);
    EXPECT_EQ (view.selection.startFrame, start);
    EXPECT_EQ (view.selection.endFrame, end);
    EXPECT_EQ (selectionChanges, 1);
    EXPECT_TRUE (drags.empty());
}

TEST_F (Interaction, DragOutArmsExactlyUpToTheEndPixel)
{
    press (400);
    drag (500);
    release (500);
    // The end lands exactly on column 500, which is the edge case the press below tests.
    const int endX = view.frameToX (view.selection.endFrame);
    ASSERT_EQ (endX, 500);

    press (endX);
    drag (endX + 30); // the first drag event starts the file drag, with no minimum distance
    drag (endX + 60); // later events of the same press are ignored
    release (endX + 60);
    // One file drag for the whole press, and the file is already written when handed over.
    ASSERT_EQ (drags.size(), 1u);
    EXPECT_TRUE (drags[0].existsAsFile());
    EXPECT_EQ (view.selection.endFrame, view.xToFrame (500));

    press (endX + 1); // one pixel to the right: a new selection
    EXPECT_EQ (view.selection.startFrame, view.xToFrame (endX + 1));
    EXPECT_EQ (view.selection.endFrame, view.selection.startFrame + 1);
    release (endX + 1);
    EXPECT_EQ (drags.size(), 1u);
}

TEST_F (Interaction, ShiftDragPansWhenZoomedAndSelectsOtherwise)
{
    // At zoom 1 there is nothing to pan, so Shift-drag selects.
    press (500, shift);
    drag (600, shift);
    release (600, shift);
    EXPECT_TRUE (view.hasSelection()) << "zoom 1: Shift selects";
    EXPECT_EQ (view.getPanFrames(), 0);

    view.clearSelection();
    view.setZoomFactorAt (3, width);
    press (500, shift);
    drag (600, shift);
    release (600, shift);
    EXPECT_FALSE (view.hasSelection());
    // At zoom 3 the view shows 960000 frames, so 100 columns pan 100 × 960 = 96000 frames.
    EXPECT_EQ (view.getPanFrames(), 100 * 960000 / width); // dragging right reveals older audio

    // The middle button pans as well: dragging 50 columns left takes back half, leaving 48000
    // frames.
    press (600, middle);
    drag (550, middle);
    release (550, middle);
    EXPECT_EQ (view.getPanFrames(), 50 * 960000 / width);
    EXPECT_FALSE (view.hasSelection());

    view.setZoomFactorAt (1, width);
    press (500, middle);
    drag (600, middle);
    release (600, middle);
    EXPECT_FALSE (view.hasSelection()) << "the middle button never selects";

    // Without feature controls, Shift-drag at zoom 3 selects instead of panning.
    view.featureControlsEnabled = false;
    view.setZoomFactorAt (3, width);
    const auto pan = view.getPanFrames();
    press (500, shift);
    drag (600, shift);
    release (600, shift);
    EXPECT_EQ (view.getPanFrames(), pan) << "no panning without feature controls";
    EXPECT_TRUE (view.hasSelection());
}

TEST_F (Interaction, CommandClickPausesAndCommandShiftClickZoomsEvenWithoutFeatureControls)
{
    // Command+Shift-click steps the zoom 1 → 3 → 6 → 1 with feature controls off and never
    // selects.
    view.featureControlsEnabled = false;
    press (500, commandShift);
    release (500, commandShift);
    EXPECT_EQ (view.getZoomFactor(), 3);
    press (500, commandShift);
    release (500, commandShift);
    EXPECT_EQ (view.getZoomFactor(), 6);
    press (500, commandShift);
    release (500, commandShift);
    EXPECT_EQ (view.getZoomFactor(), 1);
    EXPECT_FALSE (view.hasSelection());

    // Each Command-click toggles pause and posts the matching steady status.
    press (500, command);
    release (500, command);
    EXPECT_TRUE (engine->isPaused());
    press (500, command);
    release (500, command);
    EXPECT_FALSE (engine->isPaused());
    EXPECT_EQ (statuses, juce::StringArray ({ "SAMPLER PAUSED", "ALWAYS LISTENING" }));
    EXPECT_FALSE (view.hasSelection());
}

TEST_F (Interaction, OptionClickPreviewsOnlyWithASelection)
{
    // With no selection, Option-click falls through to an ordinary click and selects.
    press (300, option);
    release (300, option);
    EXPECT_EQ (previewRequests, 0);
    EXPECT_TRUE (view.hasSelection()) << "without a selection Option+click selects";

    press (300);
    drag (400);
    release (400);
    const auto start = view.selection.startFrame;
    // Option-click outside the selection previews it and leaves the range unchanged.
    press (700, option);
    release (700, option);
    EXPECT_EQ (previewRequests, 1);
    EXPECT_EQ (view.selection.startFrame, start);
}

TEST_F (Interaction, KeysClearPausePreviewAndExport)
{
    // The factory returns a null chooser, so its call count only tells whether export got as far
    // as asking for a dialog.
    int choosersMade = 0;
    view.setExportFileChooserFactory (
        [&choosersMade]
        {
            ++choosersMade;
            return std::unique_ptr<ExportFileChooser>();
        });

    // Escape is consumed and reports a change even with no selection; Shift+Escape is not handled.
    EXPECT_TRUE (key (juce::KeyPress::escapeKey)); // without a selection too
    EXPECT_EQ (selectionChanges, 1);
    EXPECT_FALSE (key (juce::KeyPress::escapeKey, shift));
    EXPECT_EQ (selectionChanges, 1);

    // Shift+Space requests a preview here even with no selection, unlike Option-click.
    EXPECT_TRUE (key (juce::KeyPress::spaceKey, shift));
    EXPECT_EQ (previewRequests, 1);
    // Command+Space pauses and plain Space then resumes.
    EXPECT_TRUE (key (juce::KeyPress::spaceKey, command));
    EXPECT_TRUE (engine->isPaused());
    EXPECT_TRUE (key (juce::KeyPress::spaceKey));
    EXPECT_FALSE (engine->isPaused());

    // E alone is not handled; Command+E is consumed but opens no dialog until audio is selected,
    // and lower-case 'e' works too.
    EXPECT_FALSE (key ('E'));
    EXPECT_TRUE (key ('E', command));
    EXPECT_EQ (choosersMade, 0) << "no dialog without a selection";
    press (300);
    drag (400);
    release (400);
    EXPECT_TRUE (key ('e', command));
    EXPECT_EQ (choosersMade, 1);

    EXPECT_TRUE (key (juce::KeyPress::escapeKey));
    EXPECT_FALSE (view.hasSelection());
}

TEST_F (Interaction, SnapMovesThePressOntoAKnownOnset)
{
    // Digital silence, then a loud tone from a block boundary near the middle.
    auto fresh = viewtest::makeEngine();
    const int64_t onset = 5645 * 256; // 1 445 120
    viewtest::feed (*fresh, capacity, [onset] (int64_t frame, int) { return frame >= onset ? 0.5f : 0.0f; });
    ReplayWaveformComponent snapping (*fresh);
    snapping.setSize (width, 100);
    snapping.featureControlsEnabled = true;
    // toggleOnsetSnap returns the new state, true for on.
    ASSERT_TRUE (snapping.toggleOnsetSnap());

    // Four columns right of the onset, inside the ten-column reach, so the press lands on the
    // onset frame exactly.
    const int nearOnset = snapping.frameToX (onset) + 4;
    snapping.mouseDown (viewtest::mouseEventAt (snapping, nearOnset, y, none));
    EXPECT_EQ (snapping.selection.startFrame, onset);
    EXPECT_EQ (snapping.getSnappedStartFrame(), onset);

    // No boundary within ten columns of x = 700: the edge follows the pointer exactly.
    snapping.mouseDrag (viewtest::mouseEventAt (snapping, 700, y, none));
    EXPECT_EQ (snapping.selection.endFrame, snapping.xToFrame (700));
    // An end that did not snap reports an empty optional.
    EXPECT_FALSE (snapping.getSnappedEndFrame().has_value());
    snapping.mouseUp (viewtest::mouseEventAt (snapping, 700, y, none));
    // The render state counts the selection as snapped because its start snapped, although its end
    // did not.
    EXPECT_TRUE (snapping.buildRenderState().selectionSnapped);

    // Without snap the press stays where it was.
    EXPECT_FALSE (snapping.toggleOnsetSnap());
    snapping.clearSelection();
    snapping.mouseDown (viewtest::mouseEventAt (snapping, nearOnset, y, none));
    // With snap off the press uses the pointer's own frame.
    EXPECT_EQ (snapping.selection.startFrame, snapping.xToFrame (nearOnset));
    EXPECT_FALSE (snapping.buildRenderState().selectionSnapped);
}

TEST_F (Interaction, SkinsThatRestrictToThePlotIgnorePressesOutsideIt)
{
    // At its 1160×218 reference size the Kal skin's plot runs from column 122 to 1144.
    view.setSkinRenderer (std::make_unique<KalRenderer>());
    view.setSize (1160, 218);
    ASSERT_EQ (view.plotLeft(), 122);
    ASSERT_EQ (view.plotRight(), 1144);

    // Row 180 lies in the key row (173 to 211 at this size), so the press is ignored.
    view.mouseDown (viewtest::mouseEventAt (view, 600, 180, none)); // on the key row
    EXPECT_FALSE (view.hasSelection());
    view.mouseDown (viewtest::mouseEventAt (view, 600, 60, none));
    EXPECT_TRUE (view.hasSelection());

    // The crosshair shows only over the plot; elsewhere the normal cursor stays.
    view.mouseMove (viewtest::mouseEventAt (view, 600, 180, none));
    EXPECT_EQ (view.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
    view.mouseMove (viewtest::mouseEventAt (view, 600, 60, none));
    EXPECT_EQ (view.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::CrosshairCursor));
}

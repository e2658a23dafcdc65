#pragma once

#include "capture/AudioCaptureEngine.h"
#include "capture/MarkStore.h"
#include "capture/SavedRegionStore.h"
#include "skins/WaveformSkinRenderer.h"
#include "tools/BackgroundWork.h"
#include "tools/ExportMetadata.h"
#include "tools/PendingFile.h"
#include "tools/SelectionManager.h"
#include "view/ExportFileChooser.h"
#include "view/ExternalFileDragSource.h"
#include "view/SelectionLoudnessLine.h"
#include "view/WaveformWindow.h"
#include "view/X11FileClipboard.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

/**
    The live waveform of the rolling minute: maps plot columns to absolute frames (with
    horizontal zoom and panning through history), refreshes its peaks fifteen times a
    second, hands every paint to the skin's renderer, and turns pointer and key input
    into a selection and the actions on it (preview request, normalisation, export by
    dialog, drag-out as a file).

    Everything here runs on the message thread, including all callbacks. The engine is
    read, never owned. Normalisation, exports and drag files are jobs of a BackgroundWork
    (the application's shared one unless another is given); their results come back on the
    message thread only while the view still exists.
*/
class ReplayWaveformComponent : public juce::Component, private juce::Timer
{
public:
    /** A normalised copy of exactly one selection range; the audio is never modified
        after it is stored. */
    struct NormalizedSelection
    {
        int64_t startFrame = 0;
        int64_t endFrame = 0;
        std::shared_ptr<juce::AudioBuffer<float>> audio;
    };

    using ExportFileChooserFactory = std::function<std::unique_ptr<ExportFileChooser>()>;

    explicit ReplayWaveformComponent (AudioCaptureEngine& engine, BackgroundWork& work = BackgroundWork::shared());
    ~ReplayWaveformComponent() override;

    /** Called when the selection changes or is cleared. */
    std::function<void()> onSelectionChanged;
    /** Called when the user asks to hear the selection. */
    std::function<void()> onPreviewRequested;
    /** Receives every status text of the view. */
    std::function<void (const juce::String&)> onStatusMessage;

    //==============================================================================
    // Skin

    /** Replaces (and destroys) the renderer; selection, zoom, pan and settings stay. */
    void setSkinRenderer (std::unique_ptr<WaveformSkinRenderer> newRenderer);
    /** The skin control held down, for its pressed look. */
    void setPressedSkinControl (std::optional<SkinControlAction> control);

    //==============================================================================
    // Geometry (const, no allocation)

    WaveformGeometry waveformGeometry() const;
    /** The window on the buffer as it stands: engine counters, zoom, pan, plot columns. */
    WaveformWindow window() const;
    int plotLeft() const;
    int plotRight() const;
    int plotWidth() const;
    int visibleFrames() const;
    int64_t maximumPanFrames() const;
    int64_t currentWindowStart() const;
    int64_t currentWindowEnd() const;
    int64_t xToFrame (int x) const;
    int frameToX (int64_t frame) const;

    //==============================================================================
    // Zoom, pan and display scale

    /** Steps the zoom 1 -> 3 -> 6 -> 1 about the centre column; returns the new factor
        (unchanged without feature controls). */
    int cycleHorizontalZoom();
    /** Steps the zoom keeping the frame under x in place. */
    void zoomAt (int x);
    /** Sets the zoom (clamped to 1..6) keeping the frame under x in place where the pan
        range allows. */
    void setZoomFactorAt (int factor, int x);

    /** Steps the vertical gain 1 -> 2 -> 4 -> 8 -> 16 -> 1; returns it as a whole number. */
    int cycleWaveformDisplayScale();
    /** Changes the vertical gain by three per wheel unit; returns it as a whole number. */
    int adjustWaveformDisplayScaleFromWheel (const juce::MouseWheelDetails& wheel);

    int getZoomFactor() const noexcept { return zoomFactor; }
    int64_t getPanFrames() const noexcept { return panFrames; }
    float getWaveformScale() const noexcept { return waveformScale; }
    bool isSnapEnabled() const noexcept { return snapEnabled; }
    bool isNormalizing() const noexcept { return normalizing; }
    const std::optional<NormalizedSelection>& getNormalizedSelection() const noexcept { return normalizedSelection; }
    std::optional<int64_t> getSnappedStartFrame() const noexcept { return snappedStartFrame; }
    std::optional<int64_t> getSnappedEndFrame() const noexcept { return snappedEndFrame; }

    //==============================================================================
    // Selection

    /** True when the selection is active and not empty (SelectionManager::hasSelection). */
    bool hasSelection() const noexcept;
    /** True when a normalised copy of exactly the current selection is stored. */
    bool hasNormalizedCopyOfSelection() const noexcept;
    void clearSelection();
    /** Flips onset snap (feature controls only); returns whether it is on. */
    bool toggleOnsetSnap();
    /** The normalised copy when it matches the selection, else the stored audio of the
        range (shorter once its beginning has expired); empty without a selection.
        Allocates. */
    juce::AudioBuffer<float> getSelectionAudio() const;
    /** "ALWAYS LISTENING", or "a s - b s   d s" in seconds from the window's left edge;
        once the selection's loudness line is measured it stands before the length:
        "a s - b s   -23.0 LUFS  -1.0 dBTP   d s". */
    juce::String getSelectionDescription() const;
    void invalidateNormalization();
    void notifySelectionChanged();
    /** A sound boundary within ten columns of x, if snap finds one. Reads peaks. */
    std::optional<int64_t> findNearbyBoundaryFrame (int x) const;

    //==============================================================================
    // Selection actions

    /** Starts the true-peak analysis as a background job; returns at once. */
    void normalizeSelectionToTruePeak();
    /** Opens the save dialog; the file holds the selection as it was now. */
    void exportSelection();
    /** Starts writing a temporary WAV as a background job and starts the system file drag
        at once; the drag source hands the file over once it is complete. */
    void startExternalFileDrag();

    /** Starts writing the selection as a WAV file (like a drag file) as a background job
        and puts that file on the clipboard at once; a status says what was copied once it
        is written, or why not. */
    void copySelectionToClipboard();

    /** Replaces how save dialogs are made (tests answer without a dialog). */
    void setExportFileChooserFactory (ExportFileChooserFactory factory);
    /** Replaces how the system file drag is started. */
    void setExternalFileDragSource (std::unique_ptr<ExternalFileDragSource> source);

    //==============================================================================
    // Marks and saved spans

    /** Message thread. Drops a mark at the newest stored frame (the engine's frame count
        now: the last frame before the pause while paused), stamped with the wall clock
        and the label (may be empty); returns it. Allocates. */
    const MarkStore::Mark& dropMark (const juce::String& label);
    const MarkStore& getMarks() const noexcept { return marks; }
    /** Message thread. The marks in the absolute frames [startFrame, endFrame) as cue points
        of a file that begins at startFrame. Allocates. */
    std::vector<ExportMetadata::CuePoint> cuePointsIn (int64_t startFrame, int64_t endFrame) const;

    /** Message thread. Shades [startFrame, endFrame) as saved until it leaves the buffer. */
    void noteSaved (int64_t startFrame, int64_t endFrame);
    const SavedRegionStore& getSavedRegions() const noexcept { return savedRegions; }

    /** Message thread. Calls `ready` on the message thread once the buffer holds `frame`
        (true), or, with false, once `timeoutMs` has passed, capture is paused or has
        failed, or at once if the view goes first (never). Looked at on every refresh.
        Allocates. */
    void callWhenStored (int64_t frame, int timeoutMs, std::function<void (bool stored)> ready);

    /** Message thread. What a double-click at column x selects: the span between marks
        around it when a mark is in view, else the sound under the pointer; none when
        there is nothing to select there. Reads peaks; allocates. */
    std::optional<SelectionManager> doubleClickSpanAt (int x) const;

    /** The mark whose line lies within a few columns of x (the nearest), by its index in
        getMarks(); -1 for none. */
    int markIndexNear (int x) const;

    //==============================================================================
    /** Public: zoom, pan, wave scale and snap work only while it is true. */
    bool featureControlsEnabled = false;
    /** Public: the selected range; the host reads it directly. */
    SelectionManager selection;

    //==============================================================================
    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    bool keyPressed (const juce::KeyPress& key) override;

    /** The 15 Hz refresh: clamps the pan, fetches the peaks of the window from the engine,
        expires a selection that rolled out of the buffer, repaints. Called by the view's
        own timer, or by an owner that steps it (see followOwnerTicks), or by tests. */
    void refreshFromCapture();

    /** Message thread. Stops the view's own 15 Hz timer: the owner calls refreshFromCapture on
        every second tick of its 30 Hz timer instead, so the message thread (and JUCE's
        timer thread) wake 30 times a second rather than 45. */
    void followOwnerTicks();

    /** The render state the next paint would hand to the renderer. */
    ReplayWaveformRenderState buildRenderState() const;

    static constexpr int timerHz = 15;

private:
    void timerCallback() override;
    bool isInsidePlotArea (juce::Point<int> point) const;
    void updateMouseCursor (juce::Point<int> position);
    void updateMouseCursorForCurrentPointer();
    void togglePause();
    void sendStatus (const juce::String& text);
    void startPanDrag (int x);
    void panDragTo (int x);
    void startNewSelection (int x);
    void extendSelectionTo (int x);
    void handleWheelZoom (const juce::MouseEvent& event, float delta, bool inertial);
    void expireSelectionIfRolledOut();
    void repaintForTick();
    static bool samePeaks (const std::vector<RollingAudioBuffer::WaveformPeak>& a,
                           const std::vector<RollingAudioBuffer::WaveformPeak>& b) noexcept;
    void finishNormalization (uint64_t generation, int64_t startFrame, int64_t endFrame,
                              std::shared_ptr<juce::AudioBuffer<float>> audio);
    void finishExportChoice (std::optional<juce::File> chosen, juce::AudioBuffer<float> audio,
                             const ExportMetadata& metadata, SelectionManager range);
    void finishFileDrag (const PendingFile& file, bool dropTaken, SelectionManager range);
    /** Starts writing the selection's audio (or its normalised copy) into `pending`. */
    void writeSelectionFile (const std::shared_ptr<PendingFile>& pending);
    /** The selection's loudness line on a small plate at the top of the plot, over the
        selection, once it is measured. */
    void paintLoudnessLine (juce::Graphics& g, const ReplayWaveformRenderState& state) const;
    /** Asks for the loudness line of a settled selection (measured once per selection). */
    void requestLoudnessLine();
    SelectionLoudnessLine::Range loudnessRange() const;
    void forgetRolledOutMarksAndSpans();
    void answerFrameWaits();
    void fillOverlays (WaveformOverlays& overlays, const WaveformWindow& w, int left, int right) const;
    /** The sound (onset to tail) the frame lies in, from the whole stored audio's peak
        blocks. Allocates. */
    std::optional<SelectionManager> soundUnderFrame (int64_t frame) const;
    /** The loudest sample of each snap block of the stored frames [lo, hi) (block-aligned),
        the envelope the boundary search walks. Allocates. */
    std::vector<float> snapEnvelope (int64_t lo, int64_t hi) const;
    /** True when the selection's audio (or its normalised copy) is still held. */
    bool selectionAudioIsStored() const;

    /** Lets background jobs read the engine while the view exists (see the .cpp). */
    struct EngineAccess;

    AudioCaptureEngine& engine;
    std::shared_ptr<EngineAccess> engineAccess;
    BackgroundWork& backgroundWork;
    SelectionLoudnessLine loudnessLine;
    std::unique_ptr<WaveformSkinRenderer> renderer;
    std::optional<SkinControlAction> pressedControl;
    std::vector<RollingAudioBuffer::WaveformPeak> peaks;
    bool selecting = false;
    int64_t anchorFrame = 0;
    int zoomFactor = 1;
    float zoomWheelAccumulator = 0.0f;
    int64_t panFrames = 0;
    int64_t panDragStartFrames = 0;
    int panDragStartX = 0;
    int hoverX = -1;
    bool panDragging = false;
    bool dragOutArmed = false;
    bool externalDragStarted = false;
    bool popupPress = false; // the press in progress is a right-click (the menu's)
    bool snapEnabled = false;
    float waveformScale = 1.0f;
    std::optional<int64_t> snappedStartFrame;
    std::optional<int64_t> snappedEndFrame;
    std::unique_ptr<ExportFileChooser> fileChooser;
    std::optional<NormalizedSelection> normalizedSelection;
    std::optional<ReplayWaveformRenderState> lastPaintedState;  // peaks left out
    std::vector<RollingAudioBuffer::WaveformPeak> paintedPeaks; // the peaks the last paint drew
    bool normalizing = false;
    uint64_t normalizationGeneration = 0;

    MarkStore marks;
    SavedRegionStore savedRegions;
    struct FrameWait
    {
        int64_t frame = 0;
        juce::uint32 deadlineMs = 0;
        std::function<void (bool)> ready;
    };
    std::vector<FrameWait> frameWaits;

    ExportFileChooserFactory makeExportFileChooser;
    std::unique_ptr<ExternalFileDragSource> fileDragSource;
    X11FileClipboard clipboard;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReplayWaveformComponent)
};

/*
 * Shows the capture engine's rolling audio as a zoomable, pannable waveform and turns mouse, wheel
 * and key input into selections, marks, pause and preview requests, normalization, export,
 * drag-out and clipboard copies. A timer, or the owner's ticks, calls refreshFromCapture, which
 * reads peaks for the current window, drops what has rolled out of storage, answers frame waits
 * and repaints as little as it can. A skin renderer draws from a render state built from this
 * view's fields. Results of background work come back through a SafePointer, and normalization
 * also checks a generation number.
 */
#include "view/ReplayWaveformComponent.h"

#include "skins/kit/SkinText.h"
#include "tools/AudioBoundarySnap.h"
#include "tools/AudioFileExporter.h"
#include "tools/TruePeakNormalizer.h"
#include "view/DoubleClickSpan.h"
#include "view/JuceExportFileChooser.h"
#include "view/StatusTexts.h"
#include "view/XdndFileDragSource.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>

namespace
{
    // Zoom cycles through 1, 3 and 6. Panning needs a zoom of at least 2, which in practice means
    // 3 or 6.
    constexpr int minimumZoom = 1;
    constexpr int middleZoom = 3;
    constexpr int maximumZoom = 6;
    constexpr int panRequiresZoomOf = 2;

    // The display scale stays within 1 to 16 and moves by 3 per unit of wheel delta.
    constexpr float minimumWaveformScale = 1.0f;
    constexpr float maximumWaveformScale = 16.0f;
    constexpr float wheelScaleStep = 3.0f;

    constexpr float wheelEpsilon = 0.0001f;
    // A wheel event counts as vertical when |dy| is at least 1.25 times |dx|: dx 0.2 and dy 0.3 is
    // vertical, since 0.3 is at least 0.25.
    constexpr float verticalGestureRatio = 1.25f;
    // Each 0.25 of accumulated command-wheel delta is one zoom step. A unit of horizontal delta
    // pans by 18% of the visible frames.
    constexpr float zoomWheelStep = 0.25f;
    constexpr double horizontalWheelPanShare = 0.18;

    // Snapping looks up to 10 columns from the pointer, never more than 48000 frames, and reads
    // 6000 more frames on each side as context.
    constexpr int snapRadiusColumns = 10;
    constexpr int64_t snapMaximumRadius = 48000;
    constexpr int64_t snapContextFrames = 6000;
    constexpr int snapBlockSize = RollingAudioBuffer::framesPerPeakBlock;
    // Stands in for blocks that hold no data, below any real envelope value.
    constexpr float noDataEnvelope = -1.0f;

    constexpr float normalizationTargetDecibels = -1.0f;

    constexpr float loudnessFontHeight = 11.0f;
    constexpr float loudnessPlatePadding = 3.0f;
    constexpr float loudnessPlateAlpha = 0.7f;
    constexpr int markHoverColumns = 4; // a mark's label shows with the pointer this close to its line
    const char* const noSoundHereText = "NO SOUND UNDER THE POINTER";

    const char* const exportDialogTitle = "Save selected audio";
    const char* const exportFilePattern = "*.wav";
    const char* const wavExtension = "wav";

    // 1 goes to 3, 3 goes to 6, and any other value, including 6, goes back to 1.
    int nextZoomFactor (int current)
    {
        if (current == minimumZoom)
            return middleZoom;
        if (current == middleZoom)
            return maximumZoom;
        return minimumZoom;
    }

    // Falls back to the home folder when there is no desktop folder.
    juce::File exportFolder()
    {
        const auto desktop = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
        if (desktop.isDirectory())
            return desktop;
        return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    }
}

//==============================================================================
/** The engine for a job on a worker: read under the mutex, which the view's destructor
    takes to let go of it, so a job never reads an engine the view no longer vouches for
    (the view goes before the engine it shows). */
struct ReplayWaveformComponent::EngineAccess
{
    std::mutex mutex;
    const AudioCaptureEngine* engine = nullptr;

    /** The stored audio of the range; empty once the view is gone. Any thread; locks. */
    juce::AudioBuffer<float> read (int64_t startFrame, int64_t endFrame)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        // After release, readers get an empty buffer instead of touching the engine.
        return engine != nullptr ? engine->getAudioRange (startFrame, endFrame) : juce::AudioBuffer<float>();
    }

    void release()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        engine = nullptr;
    }
};

ReplayWaveformComponent::ReplayWaveformComponent (AudioCaptureEngine& engineToShow, BackgroundWork& work)
    : engine (engineToShow), engineAccess (std::make_shared<EngineAccess>()), backgroundWork (work),
      makeExportFileChooser ([] { return std::make_unique<JuceExportFileChooser>(); }),
      fileDragSource (std::make_unique<XdndFileDragSource>())
{
    setOpaque (false);
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::CrosshairCursor);
    // Jobs can read the engine from here until the destructor releases it.
    engineAccess->engine = &engine;
    // A loudness measurement finishing later must repaint to show its text.
    loudnessLine.onMeasured = [this] { repaint(); };
    startTimerHz (timerHz);
}

ReplayWaveformComponent::~ReplayWaveformComponent()
{
    // The timer stops first, then jobs still queued are cut off from the engine.
    stopTimer();
    engineAccess->release();
}

//==============================================================================
void ReplayWaveformComponent::setSkinRenderer (std::unique_ptr<WaveformSkinRenderer> newRenderer)
{
    JUCE_ASSERT_MESSAGE_THREAD
    JUCE_ASSERT_MESSAGE_THREAD
    renderer = std::move (newRenderer);
    // The new skin may lay out the plot differently, so peaks and the last painted state are
    // dropped and the next tick repaints in full.
    peaks.clear();
    lastPaintedState.reset();
    updateMouseCursorForCurrentPointer();
    repaint();
}

void ReplayWaveformComponent::setPressedSkinControl (std::optional<SkinControlAction> control)
{
    JUCE_ASSERT_MESSAGE_THREAD
    pressedControl = control;
    repaint();
}

void ReplayWaveformComponent::setExportFileChooserFactory (ExportFileChooserFactory factory)
{
    JUCE_ASSERT_MESSAGE_THREAD
    makeExportFileChooser = std::move (factory);
}

void ReplayWaveformComponent::setExternalFileDragSource (std::unique_ptr<ExternalFileDragSource> source)
{
    fileDragSource = std::move (source);
}

//==============================================================================
WaveformWindow ReplayWaveformComponent::window() const
{
    // A fresh snapshot of engine counts and view state. Every frame and column conversion goes
    // through it, so each call reflects the latest number of frames written.
    const auto geometry = waveformGeometry();
    WaveformWindow w;
    w.totalFrames = engine.getTotalFramesWritten();
    w.capacityFrames = engine.getCapacityFrames();
    w.zoomFactor = zoomFactor;
    w.panFrames = panFrames;
    w.plotLeft = geometry.plotLeft;
    w.plotRight = geometry.plotRight;
    return w;
}

WaveformGeometry ReplayWaveformComponent::waveformGeometry() const
{
    if (renderer != nullptr)
        return renderer->geometryFor (getLocalBounds());

    // Without a renderer, the whole component is the plot, at least one column wide, and the
    // cursor is never restricted.
    WaveformGeometry geometry;
    geometry.bounds = getLocalBounds().toFloat();
    geometry.plotArea = geometry.bounds;
    geometry.plotLeft = 0;
    geometry.plotRight = std::max (getWidth(), 1);
    geometry.restrictToPlotArea = false;
    return geometry;
}

int ReplayWaveformComponent::plotLeft() const { return waveformGeometry().plotLeft; }
int ReplayWaveformComponent::plotRight() const { return waveformGeometry().plotRight; }
int ReplayWaveformComponent::plotWidth() const { return window().plotWidth(); }
int ReplayWaveformComponent::visibleFrames() const { return window().visibleFrames(); }
int64_t ReplayWaveformComponent::maximumPanFrames() const { return window().maximumPanFrames(); }
int64_t ReplayWaveformComponent::currentWindowStart() const { return window().windowStart(); }
int64_t ReplayWaveformComponent::currentWindowEnd() const { return window().windowEnd(); }
int64_t ReplayWaveformComponent::xToFrame (int x) const { return window().xToFrame (x); }
int ReplayWaveformComponent::frameToX (int64_t frame) const { return window().frameToX (frame); }

bool ReplayWaveformComponent::isInsidePlotArea (juce::Point<int> point) const
{
    const auto area = waveformGeometry().plotArea;
    const auto p = point.toFloat();
    // Half-open on the right and bottom, so a point on the far edge is outside.
    return p.x >= area.getX() && p.y >= area.getY() && p.x < area.getRight() && p.y < area.getBottom();
}

//==============================================================================
void ReplayWaveformComponent::setZoomFactorAt (int factor, int x)
{
    JUCE_ASSERT_MESSAGE_THREAD
    const int64_t anchor = xToFrame (x);
    zoomFactor = std::clamp (factor, minimumZoom, maximumZoom);
    panFrames = window().panKeepingFrameAt (anchor, x);

    // The column-to-frame mapping changed, so old peaks are discarded.
    peaks.clear();
    repaint();
}

void ReplayWaveformComponent::zoomAt (int x) { setZoomFactorAt (nextZoomFactor (zoomFactor), x); }

int ReplayWaveformComponent::cycleHorizontalZoom()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (! featureControlsEnabled)
        return zoomFactor;

    const int64_t oldPan = panFrames;
    const int64_t centre = xToFrame (plotLeft() + plotWidth() / 2);
    zoomFactor = nextZoomFactor (zoomFactor);

    // At the live edge, where the pan is zero, the view stays there. Otherwise the pan is
    // recomputed from the previous centre frame and clamped.
    if (oldPan != 0)
    {
        const auto w = window();
        const int64_t visible = w.visibleFrames();
        panFrames = w.clampPan (w.totalFrames + visible / 2 - centre - visible);
    }

    peaks.clear();
    repaint();
    return zoomFactor;
}

int ReplayWaveformComponent::cycleWaveformDisplayScale()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (featureControlsEnabled)
    {
        // Steps to the next power of two above the current scale: 1 gives 2, 3.5 gives 4, 16 wraps
        // to 1. When the controls are disabled the current scale is returned unchanged.
        if (waveformScale < 2.0f)
            waveformScale = 2.0f;
        else if (waveformScale < 4.0f)
            waveformScale = 4.0f;
        else if (waveformScale < 8.0f)
            waveformScale = 8.0f;
        else if (waveformScale < 16.0f)
            waveformScale = 16.0f;
        else
            waveformScale = 1.0f;
        repaint();
    }
    return SkinText::wholeScale (waveformScale);
}

int ReplayWaveformComponent::adjustWaveformDisplayScaleFromWheel (const juce::MouseWheelDetails& wheel)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (featureControlsEnabled && ! wheel.isInertial)
    {
        // Reversed wheels are negated so a push in one direction always means the same thing.
        // Scale 1 with delta 0.5 becomes 2.5.
        const float d = wheel.isReversed ? -wheel.deltaY : wheel.deltaY;
        waveformScale = std::clamp (waveformScale + wheelScaleStep * d, minimumWaveformScale, maximumWaveformScale);
        repaint();
    }
    return SkinText::wholeScale (waveformScale);
}

void ReplayWaveformComponent::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (! featureControlsEnabled || ! isInsidePlotArea (event.getPosition()))
    {
        zoomWheelAccumulator = 0.0f;
        return;
    }

    const float dx = wheel.deltaX;
    const float dy = wheel.deltaY;
    const bool vertical = std::abs (dy) > wheelEpsilon && std::abs (dy) >= verticalGestureRatio * std::abs (dx);

    if (vertical)
    {
        const float d = wheel.isReversed ? -dy : dy;
        // Command with a vertical wheel zooms; a plain vertical wheel changes the display scale.
        if (event.mods.isCommandDown())
        {
            handleWheelZoom (event, d, wheel.isInertial);
            return;
        }

        zoomWheelAccumulator = 0.0f;
        if (! wheel.isInertial)
        {
            waveformScale = std::clamp (waveformScale + wheelScaleStep * d, minimumWaveformScale, maximumWaveformScale);
            repaint();
        }
        return;
    }

    zoomWheelAccumulator = 0.0f;
    if (zoomFactor >= panRequiresZoomOf && std::abs (dx) >= wheelEpsilon)
    {
        // With 480000 frames visible and dx 0.5, the pan changes by -43200 frames before clamping.
        const double d = wheel.isReversed ? dx : -dx;
        const auto w = window();
        const auto delta = (int64_t) std::llround ((double) w.visibleFrames() * d * horizontalWheelPanShare);
        panFrames = w.clampPan (panFrames + delta);
        repaint();
    }
}

void ReplayWaveformComponent::handleWheelZoom (const juce::MouseEvent& event, float d, bool inertial)
{
    if (inertial)
    {
        zoomWheelAccumulator = 0.0f;
        return;
    }

    // A change of direction starts over, so zooming in and out never cancel inside the
    // accumulator.
    if ((zoomWheelAccumulator > 0.0f && d < 0.0f) || (zoomWheelAccumulator < 0.0f && d > 0.0f))
        zoomWheelAccumulator = 0.0f;
    zoomWheelAccumulator += d;

    // Accumulated 0.6 at zoom 1 takes two steps, 1 to 3 and 3 to 6, leaving 0.1. At the maximum,
    // the remainder is discarded.
    while (zoomWheelAccumulator >= zoomWheelStep)
    {
        zoomWheelAccumulator -= zoomWheelStep;
        if (zoomFactor == maximumZoom)
        {
            zoomWheelAccumulator = 0.0f;
            break;
        }
        setZoomFactorAt (zoomFactor == minimumZoom ? middleZoom : maximumZoom, event.x);
    }

    // The same in the other direction: 6 goes to 3, then 3 goes to 1.
    while (zoomWheelAccumulator <= -zoomWheelStep)
    {
        zoomWheelAccumulator += zoomWheelStep;
        if (zoomFactor == minimumZoom)
        {
            zoomWheelAccumulator = 0.0f;
            break;
        }
        setZoomFactorAt (zoomFactor == maximumZoom ? middleZoom : minimumZoom, event.x);
    }
}

//==============================================================================
void ReplayWaveformComponent::timerCallback() { refreshFromCapture(); }

void ReplayWaveformComponent::refreshFromCapture()
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto w = window();
    // The pan is replaced by the window's effective pan before the peaks for that window are read.
    panFrames = w.effectivePanFrames();
    engine.getWaveformPeaks (peaks, w.plotWidth(), w.windowStart(), w.windowEnd());
    // The expiry check runs before the loudness request, so a selection that has rolled out asks
    // for no measurement.
    expireSelectionIfRolledOut();
    requestLoudnessLine();
    forgetRolledOutMarksAndSpans();
    // Waits are answered with the frame count that was just read.
    answerFrameWaits();
    repaintForTick();
}

SelectionLoudnessLine::Range ReplayWaveformComponent::loudnessRange() const
{
    // The flag makes a normalized copy count as a different range from the raw audio of the same
    // frames.
    return { selection.startFrame, selection.endFrame, hasNormalizedCopyOfSelection() };
}

void ReplayWaveformComponent::requestLoudnessLine()
{
    // Nothing is measured while the selection is still being dragged.
    if (! hasSelection() || selecting)
        return;

    SelectionLoudnessLine::AudioReader readAudio;
    // The reader captures only shared data, never this view: either the normalized copy, or
    // EngineAccess, which reads nothing once the view is gone.
    if (hasNormalizedCopyOfSelection())
        readAudio = [copy = normalizedSelection->audio] { return *copy; };
    else
        readAudio = [access = engineAccess, start = selection.startFrame, end = selection.endFrame]
        { return access->read (start, end); };

    loudnessLine.request (loudnessRange(), std::move (readAudio));
}

// After this, the owner drives refreshFromCapture itself.
void ReplayWaveformComponent::followOwnerTicks() { stopTimer(); }

void ReplayWaveformComponent::repaintForTick()
{
    // When only new audio arrived since the last paint, only the part of the skin that
    // draws audio needs painting; a pause repaints everything (skins blink while paused).
    if (renderer != nullptr && lastPaintedState.has_value())
    {
        auto state = buildRenderState();
        // Marks and saved spans lie on the plot and move with the audio: they are drawn
        // with it.
        const bool overlaysMoved = state.overlays != lastPaintedState->overlays;
        // When only the overlay columns shifted, the previous overlays are put back so
        // sameApartFromAudio ignores them; overlaysMoved still records the shift.
        if (state.overlays.sameApartFromColumns (lastPaintedState->overlays))
            state.overlays = lastPaintedState->overlays;

        if (! state.capturePaused && state.sameApartFromAudio (*lastPaintedState))
        {
            // Silence (or a still picture) scrolls into the same peaks: nothing to draw.
            if (overlaysMoved || ! samePeaks (peaks, paintedPeaks))
                repaint (renderer->audioDependentArea (state.geometry));
            return;
        }
    }

    repaint();
}

void ReplayWaveformComponent::expireSelectionIfRolledOut()
{
    // Only a selection whose end is at or before the oldest stored frame is dropped; a partly
    // stored one stays.
    if (! hasSelection() || selection.endFrame > window().oldestStoredFrame())
        return;

    selection.active = false;
    invalidateNormalization();
    snappedStartFrame.reset();
    snappedEndFrame.reset();
    notifySelectionChanged();
}

//==============================================================================
void ReplayWaveformComponent::paint (juce::Graphics& g)
{
    if (renderer == nullptr)
        return;

    const auto state = buildRenderState();
    renderer->paint (g, state);
    paintLoudnessLine (g, state);
    lastPaintedState = state;
    // The kept state must not point at the live peaks vector, which the next tick refills; the
    // peaks are compared through paintedPeaks instead.
    lastPaintedState->peaks = nullptr;
    paintedPeaks.assign (peaks.begin(), peaks.end()); // no allocation once the size is known
}

void ReplayWaveformComponent::paintLoudnessLine (juce::Graphics& g, const ReplayWaveformRenderState& state) const
{
    if (! state.hasSelection)
        return;

    const auto text = loudnessLine.textFor (loudnessRange());
    if (text.isEmpty())
        return;

    // A small plate at the top of the plot, over the middle of the selection, kept inside the plot.
    const auto plot = state.geometry.plotArea;
    const juce::Font font { juce::FontOptions (loudnessFontHeight) };
    const auto width = juce::GlyphArrangement::getStringWidth (font, text) + 2.0f * loudnessPlatePadding;
    const auto height = loudnessFontHeight + loudnessPlatePadding;
    const auto middle = 0.5f * (float) (state.selectionStartX + state.selectionEndX);
    // With a plot from 0 to 400, a plate 80 wide and a middle at 390, left is 320. jmax keeps the
    // limits in order when the plate is wider than the plot.
    const auto left =
        juce::jlimit (plot.getX(), juce::jmax (plot.getX(), plot.getRight() - width), middle - 0.5f * width);
    const juce::Rectangle<float> plate (left, plot.getY() + loudnessPlatePadding, width, height);

    g.setColour (juce::Colours::black.withAlpha (loudnessPlateAlpha));
    g.fillRoundedRectangle (plate, loudnessPlatePadding);
    g.setColour (juce::Colours::white);
    g.setFont (font);
    g.drawText (text, plate, juce::Justification::centred, false);
}

bool ReplayWaveformComponent::samePeaks (const std::vector<RollingAudioBuffer::WaveformPeak>& a,
                                         const std::vector<RollingAudioBuffer::WaveformPeak>& b) noexcept
{
    // Vectors of different lengths are never equal. Columns compare only their data flag, minimum
    // and maximum.
    return std::equal (a.begin(), a.end(), b.begin(), b.end(),
                       [] (const auto& x, const auto& y)
                       { return x.hasData == y.hasData && x.minimum == y.minimum && x.maximum == y.maximum; });
}

ReplayWaveformRenderState ReplayWaveformComponent::buildRenderState() const
{
    ReplayWaveformRenderState state;
    state.geometry = waveformGeometry();
    state.peaks = &peaks;

    const auto w = window();
    const int left = state.geometry.plotLeft;
    // Keeps right at or above left, so the clamps below always get an ordered range.
    const int right = std::max (left, state.geometry.plotRight);

    state.hasSelection = hasSelection();
    if (state.hasSelection)
    {
        state.selectionStartX = std::clamp (w.frameToX (selection.startFrame), left, right);
        state.selectionEndX = std::clamp (w.frameToX (selection.endFrame), left, right);
        state.selectionStartSeconds = w.secondsFromWindowStart (selection.startFrame);
        state.selectionEndSeconds = w.secondsFromWindowStart (selection.endFrame);
        state.selectionDurationSeconds = WaveformWindow::framesToSeconds (selection.endFrame - selection.startFrame);
    }

    state.capturePaused = engine.isPaused();
    state.audioReceived = engine.hasReceivedAudio();
    state.captureFailed = engine.getState() == AudioCaptureEngine::State::Failed;
    state.atLiveEdge = panFrames == 0;
    state.visibleSeconds = WaveformWindow::framesToSeconds (w.visibleFrames());
    state.panSeconds = WaveformWindow::framesToSeconds (panFrames);
    state.hoverX = hoverX;
    // Seconds are only given while the pointer is over the plot columns; -1 means there is no
    // hover.
    if (hoverX >= left && hoverX <= state.geometry.plotRight)
        state.hoverSeconds = w.secondsFromWindowStart (w.xToFrame (hoverX));

    state.waveformScale = featureControlsEnabled ? waveformScale : 1.0f;
    state.zoomFactor = zoomFactor;
    state.snapEnabled = featureControlsEnabled && snapEnabled;

    if (state.hasSelection && state.snapEnabled)
    {
        // The snap indicator shows only while a snapped marker still equals one of the selection's
        // edges.
        const auto isEdge = [this] (const std::optional<int64_t>& marker)
        { return marker.has_value() && (*marker == selection.startFrame || *marker == selection.endFrame); };
        state.selectionSnapped = isEdge (snappedStartFrame) || isEdge (snappedEndFrame);
    }

    state.selectionNormalized = hasNormalizedCopyOfSelection();
    state.normalizing = normalizing;
    state.pressedControl = pressedControl;
    fillOverlays (state.overlays, w, left, right);
    return state;
}

void ReplayWaveformComponent::fillOverlays (WaveformOverlays& overlays, const WaveformWindow& w, int left,
                                            int right) const
{
    const int64_t start = w.windowStart();
    const int64_t end = w.windowEnd();
    // hovered indexes all marks, so index counts every mark; markCount gives the hovered mark's
    // place among the marks actually added.
    const int hovered = markIndexNear (hoverX);
    int index = 0;
    for (const auto& mark : marks.all())
    {
        if (mark.frame >= start && mark.frame <= end)
        {
            if (index == hovered)
            {
                overlays.hoveredMark = overlays.markCount;
                overlays.hoveredLabel = mark.label;
            }
            overlays.addMark (std::clamp (w.frameToX (mark.frame), left, right));
        }
        ++index;
    }

    // Saved spans that overlap the window at all are shown, clamped to the plot.
    for (const auto& span : savedRegions.all())
        if (span.endFrame > start && span.startFrame < end)
            overlays.addSavedRegion (std::clamp (w.frameToX (span.startFrame), left, right),
                                     std::clamp (w.frameToX (span.endFrame), left, right));
}

int ReplayWaveformComponent::markIndexNear (int x) const
{
    // A negative x means no hover, so no mark is near.
    if (x < 0)
        return -1;

    const auto w = window();
    int nearest = -1;
    int nearestDistance = markHoverColumns + 1;
    const auto& all = marks.all();
    for (size_t i = 0; i < all.size(); ++i)
    {
        if (all[i].frame < w.windowStart() || all[i].frame > w.windowEnd())
            continue;
        // Only marks within 4 columns count; on equal distances the earlier mark is kept.
        const int distance = std::abs (w.frameToX (all[i].frame) - x);
        if (distance < nearestDistance)
        {
            nearestDistance = distance;
            nearest = (int) i;
        }
    }
    return nearest;
}

//==============================================================================
const MarkStore::Mark& ReplayWaveformComponent::dropMark (const juce::String& label)
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto& mark = marks.add (engine.getTotalFramesWritten(), juce::Time::currentTimeMillis(), label);
    repaint();
    return mark;
}

void ReplayWaveformComponent::noteSaved (int64_t startFrame, int64_t endFrame)
{
    JUCE_ASSERT_MESSAGE_THREAD
    savedRegions.add (startFrame, endFrame);
    repaint();
}

void ReplayWaveformComponent::callWhenStored (int64_t frame, int timeoutMs, std::function<void (bool)> ready)
{
    JUCE_ASSERT_MESSAGE_THREAD
    frameWaits.push_back (
        { frame, juce::Time::getMillisecondCounter() + (juce::uint32) std::max (0, timeoutMs), std::move (ready) });
    answerFrameWaits();
}

void ReplayWaveformComponent::answerFrameWaits()
{
    if (frameWaits.empty())
        return;

    const int64_t total = engine.getTotalFramesWritten();
    const bool stalled = engine.isPaused() || engine.getState() == AudioCaptureEngine::State::Failed;
    const auto now = juce::Time::getMillisecondCounter();

    // Answered after the list is settled: an answer may ask for another wait.
    std::vector<std::function<void()>> answers;
    for (auto it = frameWaits.begin(); it != frameWaits.end();)
    {
        const bool stored = total >= it->frame;
        // A paused or failed engine answers every wait at once, with false unless the frame is
        // already stored. The signed difference survives counter wrap: deadline 0xFFFFFFF0 and now
        // 0x10 give 0x20, which is past.
        if (stored || stalled || (juce::int32) (now - it->deadlineMs) >= 0)
        {
            answers.push_back ([ready = std::move (it->ready), stored] { ready (stored); });
            it = frameWaits.erase (it);
        }
        else
        {
            ++it;
        }
    }
    for (auto& answer : answers)
        answer();
}

void ReplayWaveformComponent::forgetRolledOutMarksAndSpans()
{
    const auto oldest = window().oldestStoredFrame();
    marks.forgetBefore (oldest);
    savedRegions.forgetBefore (oldest);
}

std::optional<SelectionManager> ReplayWaveformComponent::doubleClickSpanAt (int x) const
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto w = window();
    const int64_t frame = w.xToFrame (x);
    const DoubleClickSpan::Extent extent { w.oldestStoredFrame(), w.totalFrames, w.windowStart(), w.windowEnd() };

    // The span between marks wins; without one, the sound under the pointer is used.
    if (const auto span = DoubleClickSpan::betweenMarks (marks.all(), frame, extent))
    {
        SelectionManager range;
        range.setRange (span->startFrame, span->endFrame);
        return range;
    }
    return soundUnderFrame (frame);
}

std::vector<float> ReplayWaveformComponent::snapEnvelope (int64_t lo, int64_t hi) const
{
    std::vector<RollingAudioBuffer::WaveformPeak> blocks;
    // One peak per block. The envelope value is the larger of the absolute minimum and maximum, or
    // the no-data value.
    engine.getWaveformPeaks (blocks, (int) ((hi - lo) / snapBlockSize), lo, hi);

    std::vector<float> envelope;
    envelope.reserve (blocks.size());
    for (const auto& block : blocks)
        envelope.push_back (block.hasData ? std::max (std::abs (block.minimum), std::abs (block.maximum))
                                          : noDataEnvelope);
    return envelope;
}

std::optional<SelectionManager> ReplayWaveformComponent::soundUnderFrame (int64_t frame) const
{
    const auto w = window();
    // lo is rounded up and hi down to whole blocks, so every block read is fully stored. If blocks
    // were 512 frames, an oldest frame of 1000 would give lo 1024.
    const int64_t lo = (w.oldestStoredFrame() + snapBlockSize - 1) / snapBlockSize * snapBlockSize;
    const int64_t hi = w.totalFrames / snapBlockSize * snapBlockSize;
    if (hi <= lo || frame < lo || frame >= hi)
        return std::nullopt;

    const auto envelope = snapEnvelope (lo, hi);

    const auto sound = AudioBoundarySnap::soundAround (envelope, lo, snapBlockSize, frame);
    if (! sound.has_value())
        return std::nullopt;

    SelectionManager range;
    range.setRange (sound->startFrame, sound->endFrame);
    return range;
}

void ReplayWaveformComponent::resized()
{
    // A new size changes the columns and the geometry, so the next tick repaints everything.
    peaks.clear();
    lastPaintedState.reset();
    updateMouseCursorForCurrentPointer();
}

//==============================================================================
void ReplayWaveformComponent::updateMouseCursor (juce::Point<int> position)
{
    const auto geometry = waveformGeometry();
    // The arrow shows only when the renderer limits input to the plot and the pointer is outside
    // it.
    const bool arrow = geometry.restrictToPlotArea && ! isInsidePlotArea (position);
    setMouseCursor (arrow ? juce::MouseCursor::NormalCursor : juce::MouseCursor::CrosshairCursor);
}

void ReplayWaveformComponent::updateMouseCursorForCurrentPointer()
{
    // Asking for the live pointer needs a window system; off screen there is no pointer.
    if (isShowing())
        updateMouseCursor (getMouseXYRelative());
}

void ReplayWaveformComponent::mouseEnter (const juce::MouseEvent& event) { updateMouseCursor (event.getPosition()); }

void ReplayWaveformComponent::mouseMove (const juce::MouseEvent& event)
{
    JUCE_ASSERT_MESSAGE_THREAD
    updateMouseCursor (event.getPosition());
    hoverX = event.x;
    repaint();
}

void ReplayWaveformComponent::mouseExit (const juce::MouseEvent& event)
{
    JUCE_ASSERT_MESSAGE_THREAD
    updateMouseCursor (event.getPosition());
    // -1 clears the hover, and a half-finished wheel zoom is dropped.
    hoverX = -1;
    zoomWheelAccumulator = 0.0f;
    repaint();
}

void ReplayWaveformComponent::startPanDrag (int x)
{
    panDragging = true;
    // Panning ends any selection drag.
    selecting = false;
    panDragStartX = x;
    panDragStartFrames = panFrames;
}

void ReplayWaveformComponent::panDragTo (int x)
{
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    const auto w = window();
    // The pan is recomputed from its value when the drag started, plus the columns moved converted
    // to frames, so rounding never accumulates.
    panFrames = w.clampPan (panDragStartFrames + w.columnsToFrames (x - panDragStartX));
    repaint();
}

void ReplayWaveformComponent::mouseDown (const juce::MouseEvent& event)
{
    JUCE_ASSERT_MESSAGE_THREAD
    // A right-click belongs to the window's menu (the host listens for it).
    popupPress = event.mods.isPopupMenu();
    // Remembered so that the drag and release of the same press are ignored as well.
    if (popupPress)
        return;

    // Keys go to the view that was pressed (a view that is not on screen cannot take them).
    if (isShowing())
        grabKeyboardFocus();
    dragOutArmed = false;
    externalDragStarted = false;

    const auto& mods = event.mods;
    const bool canPan =
        featureControlsEnabled && zoomFactor >= panRequiresZoomOf && isInsidePlotArea (event.getPosition());

    // The middle button only pans, and does nothing where panning is not possible.
    if (mods.isMiddleButtonDown())
    {
        if (canPan)
        {
            startPanDrag (event.x);
            setMouseCursor (juce::MouseCursor::DraggingHandCursor);
        }
        return;
    }

    if (mods.isShiftDown() && ! mods.isCommandDown() && canPan)
    {
        startPanDrag (event.x);
        return;
    }

    // Command-shift zooms at the pointer; command alone toggles pause.
    if (mods.isCommandDown())
    {
        if (mods.isShiftDown())
            zoomAt (event.x);
        else
            togglePause();
        return;
    }

    if (mods.isAltDown() && hasSelection())
    {
        if (onPreviewRequested)
            onPreviewRequested();
        return;
    }

    // A renderer that restricts input ignores presses outside the plot.
    if (waveformGeometry().restrictToPlotArea && ! isInsidePlotArea (event.getPosition()))
        return;

    anchorFrame = xToFrame (event.x);

    // A press inside the current selection arms a drag-out instead of starting a new selection.
    if (hasSelection() && frameToX (selection.startFrame) <= event.x && event.x <= frameToX (selection.endFrame))
    {
        dragOutArmed = true;
        selecting = false;
        sendStatus (StatusTexts::dragOutToCreateWav);
        return;
    }

    startNewSelection (event.x);
}

void ReplayWaveformComponent::startNewSelection (int x)
{
    snappedStartFrame.reset();
    snappedEndFrame.reset();

    // With snapping on, the anchor moves to a boundary found nearby, and that boundary is
    // remembered for the indicator.
    if (featureControlsEnabled && snapEnabled)
        if (const auto boundary = findNearbyBoundaryFrame (x))
        {
            anchorFrame = *boundary;
            snappedStartFrame = boundary;
        }

    selecting = true;
    // A one-frame range makes the selection visible from the press itself.
    selection.setRange (anchorFrame, anchorFrame + 1);
    invalidateNormalization();
    repaint();
}

void ReplayWaveformComponent::extendSelectionTo (int x)
{
    int64_t frame = xToFrame (x);
    snappedEndFrame.reset();

    if (featureControlsEnabled && snapEnabled)
        if (const auto boundary = findNearbyBoundaryFrame (x))
        {
            snappedEndFrame = boundary;
            frame = *boundary;
        }

    const auto oldStart = selection.startFrame;
    const auto oldEnd = selection.endFrame;
    selection.setRange (anchorFrame, frame);
    // Only a real change drops the normalized copy, so a drag that does not move keeps it.
    if (selection.startFrame != oldStart || selection.endFrame != oldEnd)
        invalidateNormalization();
}

void ReplayWaveformComponent::mouseDrag (const juce::MouseEvent& event)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (popupPress)
        return;

    updateMouseCursor (event.getPosition());

    if (panDragging)
    {
        panDragTo (event.x);
        return;
    }

    // One drag-out per press: after it starts, or fails to start, later drag events do nothing.
    if (externalDragStarted)
        return;

    if (dragOutArmed && hasSelection())
    {
        startExternalFileDrag();
        return;
    }

    if (selecting)
        extendSelectionTo (event.x);

    notifySelectionChanged();
    repaint();
}

void ReplayWaveformComponent::mouseUp (const juce::MouseEvent& event)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (std::exchange (popupPress, false))
        return;

    panDragging = false;
    dragOutArmed = false;
    selecting = false;
    updateMouseCursor (event.getPosition());
    notifySelectionChanged();
}

void ReplayWaveformComponent::mouseDoubleClick (const juce::MouseEvent& event)
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto& mods = event.mods;
    // Only a plain double click with the main button selects.
    if (mods.isPopupMenu() || mods.isMiddleButtonDown() || mods.isAnyModifierKeyDown())
        return;
    if (waveformGeometry().restrictToPlotArea && ! isInsidePlotArea (event.getPosition()))
        return;

    const auto span = doubleClickSpanAt (event.x);
    if (! span.has_value())
    {
        sendStatus (noSoundHereText);
        return;
    }

    selecting = false;
    dragOutArmed = false;
    snappedStartFrame.reset();
    snappedEndFrame.reset();
    selection = *span;
    invalidateNormalization();
    notifySelectionChanged();
    repaint();
}

bool ReplayWaveformComponent::keyPressed (const juce::KeyPress& key)
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto mods = key.getModifiers();
    const int code = key.getKeyCode();

    if (code == juce::KeyPress::escapeKey)
    {
        // Escape with a modifier is left to others, so it returns false.
        if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown())
            return false;
        clearSelection();
        return true;
    }

    if (code == juce::KeyPress::spaceKey)
    {
        if (mods.isShiftDown())
        {
            if (onPreviewRequested)
                onPreviewRequested();
        }
        else
        {
            togglePause();
        }
        return true;
    }

    // Command-E exports whichever letter case arrives.
    if ((code == 'E' || code == 'e') && mods.isCommandDown())
    {
        exportSelection();
        return true;
    }

    return false;
}

void ReplayWaveformComponent::togglePause()
{
    // The status follows the new state.
    const bool nowPaused = ! engine.isPaused();
    engine.setPaused (nowPaused);
    sendStatus (nowPaused ? StatusTexts::samplerPaused : StatusTexts::alwaysListening);
    repaint();
}

void ReplayWaveformComponent::sendStatus (const juce::String& text)
{
    if (onStatusMessage)
        onStatusMessage (text);
}

//==============================================================================
bool ReplayWaveformComponent::hasSelection() const noexcept { return selection.hasSelection(); }

void ReplayWaveformComponent::clearSelection()
{
    JUCE_ASSERT_MESSAGE_THREAD
    selection.active = false;
    invalidateNormalization();
    snappedStartFrame.reset();
    snappedEndFrame.reset();
    notifySelectionChanged();
    repaint();
}

bool ReplayWaveformComponent::toggleOnsetSnap()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (featureControlsEnabled)
    {
        snapEnabled = ! snapEnabled;
        if (! snapEnabled)
        {
            snappedStartFrame.reset();
            snappedEndFrame.reset();
        }
        repaint();
    }
    return snapEnabled;
}

bool ReplayWaveformComponent::hasNormalizedCopyOfSelection() const noexcept
{
    // A normalized copy counts only while its range equals the selection exactly.
    return hasSelection() && normalizedSelection.has_value() && normalizedSelection->audio != nullptr
        && normalizedSelection->startFrame == selection.startFrame
        && normalizedSelection->endFrame == selection.endFrame;
}

juce::AudioBuffer<float> ReplayWaveformComponent::getSelectionAudio() const
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (! hasSelection())
        return {};

    if (hasNormalizedCopyOfSelection())
        return *normalizedSelection->audio;

    // May be shorter than the selection when its beginning has rolled out of storage.
    return engine.getAudioRange (selection.startFrame, selection.endFrame);
}

juce::String ReplayWaveformComponent::getSelectionDescription() const
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (! hasSelection())
        return StatusTexts::alwaysListening;

    const int64_t windowStart = currentWindowStart();
    // Times are relative to the window start, and negatives show as 0: "1.50s - 3.00s   1.50s",
    // with any loudness text before the length.
    const auto seconds = [] (int64_t frames)
    { return juce::String (std::max (0.0, WaveformWindow::framesToSeconds (frames)), 2) + "s"; };

    // The length stays last (readers take the last word), the loudness goes between.
    const auto loudness = loudnessLine.textFor (loudnessRange());
    return seconds (selection.startFrame - windowStart) + " - " + seconds (selection.endFrame - windowStart) + "   "
        + (loudness.isEmpty() ? juce::String() : loudness + "   ")
        + seconds (selection.endFrame - selection.startFrame);
}

void ReplayWaveformComponent::invalidateNormalization()
{
    // Bumping the generation makes any running normalization's result be ignored when it comes
    // back.
    ++normalizationGeneration;
    normalizedSelection.reset();
    normalizing = false;
}

void ReplayWaveformComponent::notifySelectionChanged()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (onSelectionChanged)
        onSelectionChanged();
}

std::optional<int64_t> ReplayWaveformComponent::findNearbyBoundaryFrame (int x) const
{
    const auto w = window();
    const int64_t total = w.totalFrames;
    const int64_t target = w.xToFrame (x);
    const int64_t radius = std::min<int64_t> (w.columnsToFrames (snapRadiusColumns), snapMaximumRadius);

    // The search spans the pointer frame plus or minus radius and context: target 100000 with
    // radius 48000 reads 46000 to 154000. It is clipped to stored audio and 0, and then reduced to
    // whole blocks.
    int64_t lo = std::max<int64_t> (total - w.capacityFrames, target - radius - snapContextFrames);
    if (lo <= 0)
        lo = 0;
    lo = (lo + snapBlockSize - 1) / snapBlockSize * snapBlockSize;

    int64_t hi = std::min (target + radius + snapContextFrames, total);
    hi = hi / snapBlockSize * snapBlockSize;

    if (hi <= lo)
        return std::nullopt;

    const auto envelope = snapEnvelope (lo, hi);

    return AudioBoundarySnap::nearest (envelope, lo, snapBlockSize, target, radius);
}

//==============================================================================
void ReplayWaveformComponent::normalizeSelectionToTruePeak()
{
    if (! hasSelection())
    {
        sendStatus (StatusTexts::selectAudioFirst);
        return;
    }

    const int64_t start = selection.startFrame;
    const int64_t end = selection.endFrame;
    auto audio = engine.getAudioRange (start, end);
    // A short buffer means part of the selection has rolled out.
    if ((int64_t) audio.getNumSamples() != end - start)
    {
        sendStatus (StatusTexts::selectedAudioExpired);
        return;
    }

    normalizedSelection.reset();
    normalizing = true;
    // The generation taken here identifies this job's result.
    const uint64_t generation = ++normalizationGeneration;
    sendStatus (StatusTexts::analyzingTruePeak);
    repaint();

    juce::Component::SafePointer<ReplayWaveformComponent> view (this);
    auto shared = std::make_shared<juce::AudioBuffer<float>> (std::move (audio));
    // Runs on a worker and captures only values and the shared buffer. A null result means the
    // normalizer found no gain.
    auto job = [view, generation, start, end, shared] (const std::atomic<bool>&) -> BackgroundWork::Completion
    {
        std::shared_ptr<juce::AudioBuffer<float>> result;
        if (const auto gain = TruePeakNormalizer::gainForTarget (*shared, normalizationTargetDecibels))
        {
            // The job holds the only reference to the buffer, so it is moved into the result
            // instead of being copied.
            result = std::make_shared<juce::AudioBuffer<float>> (std::move (*shared));
            result->applyGain (*gain);
        }

        return [view, generation, start, end, result]
        {
            if (auto* target = view.getComponent())
                target->finishNormalization (generation, start, end, result);
        };
    };

    // When posting fails, the busy flag is cleared again so the view does not stay in the
    // normalizing state.
    if (! backgroundWork.post (std::move (job)))
    {
        normalizing = false;
        sendStatus (StatusTexts::couldNotStartNormalization);
        repaint();
    }
}

void ReplayWaveformComponent::finishNormalization (uint64_t generation, int64_t startFrame, int64_t endFrame,
                                                   std::shared_ptr<juce::AudioBuffer<float>> audio)
{
    // Results are dropped when the generation or the selection has changed since the job started.
    if (generation != normalizationGeneration || ! hasSelection() || selection.startFrame != startFrame
        || selection.endFrame != endFrame)
        return;

    normalizing = false;
    if (audio != nullptr)
    {
        normalizedSelection = NormalizedSelection { startFrame, endFrame, std::move (audio) };
        sendStatus (StatusTexts::normalizedToTarget);
    }
    else
    {
        sendStatus (StatusTexts::noValidAudioToNormalize);
    }
    repaint();
}

//==============================================================================
void ReplayWaveformComponent::exportSelection()
{
    if (! hasSelection() || ! makeExportFileChooser)
        return;

    const auto proposed = exportFolder().getChildFile (AudioFileExporter::makeTimestampedWavFileName());

    // Any chooser still open from an earlier export goes before a new one is made.
    fileChooser.reset();
    fileChooser = makeExportFileChooser();
    if (fileChooser == nullptr)
        return;

    // The audio is copied now, so storage rolling on while the dialog is open does not change what
    // is saved.
    auto audio = std::make_shared<juce::AudioBuffer<float>> (getSelectionAudio());
    // The copy ends at the selection's end, however much of its beginning had rolled out.
    const auto firstFrame = selection.endFrame - audio->getNumSamples();
    auto metadata = ExportMetadata::forCapturedAudio (engine, firstFrame);
    metadata.cuePoints = cuePointsIn (firstFrame, selection.endFrame);
    juce::Component::SafePointer<ReplayWaveformComponent> view (this);

    fileChooser->launch (exportDialogTitle, proposed, exportFilePattern,
                         [view, audio, metadata, range = selection] (std::optional<juce::File> chosen)
                         {
                             if (auto* target = view.getComponent())
                                 target->finishExportChoice (std::move (chosen), std::move (*audio), metadata, range);
                         });
}

void ReplayWaveformComponent::finishExportChoice (std::optional<juce::File> chosen, juce::AudioBuffer<float> audio,
                                                  const ExportMetadata& metadata, SelectionManager range)
{
    // The chooser is released whatever the outcome; no value means the user cancelled.
    fileChooser.reset();
    if (! chosen.has_value())
        return;

    auto file = *chosen;

    // ".wav" alone names no file (only a hidden one nobody asked for).
    const auto name = file.getFileName();
    // ".wav" or "  .wav" is refused. "take", which has no dot, passes and gets the extension.
    if (name.upToLastOccurrenceOf (".", false, false).trim().isEmpty() && name.containsChar ('.'))
    {
        sendStatus ("NO FILE NAME GIVEN: NOTHING SAVED");
        return;
    }

    // "take.WAV" is kept as it is; "take.mp3" becomes "take.wav".
    if (! file.getFileExtension().equalsIgnoreCase (juce::String (".") + wavExtension))
        file = file.withFileExtension (wavExtension);

    juce::Component::SafePointer<ReplayWaveformComponent> view (this);
    AudioFileExporter::exportWavAsync (
        std::move (audio), file,
        [view, range] (juce::Result result, juce::File written)
        {
            if (auto* target = view.getComponent())
            {
                if (result.wasOk())
                    target->noteSaved (range.startFrame, range.endFrame);
                target->sendStatus (result.wasOk() ? StatusTexts::exportedPrefix + written.getFileName()
                                                   : result.getErrorMessage());
            }
        },
        backgroundWork, metadata);
}

void ReplayWaveformComponent::startExternalFileDrag()
{
    // Set first, so that even a failed start is not retried during this press.
    externalDragStarted = true;

    const auto file = AudioFileExporter::makeTemporaryFile();
    if (! selectionAudioIsStored())
    {
        sendStatus (AudioFileExporter::noAudioMessage);
        return;
    }

    if (file == juce::File())
    {
        sendStatus (AudioFileExporter::createFileMessage);
        return;
    }

    // Writing starts before the drag, so the drag source can offer a file that is still being
    // written.
    auto pending = std::make_shared<PendingFile> (file);
    writeSelectionFile (pending);

    juce::Component::SafePointer<ReplayWaveformComponent> view (this);
    const bool started = fileDragSource != nullptr
        && fileDragSource->startDragWhileWriting (pending, *this,
                                                  [view, pending, range = selection] (bool dropTaken)
                                                  {
                                                      if (auto* target = view.getComponent())
                                                          target->finishFileDrag (*pending, dropTaken, range);
                                                  });

    // When the drag did not start, a write that already failed is reported. Otherwise the
    // temporary file is deleted once it has been written.
    if (! started)
    {
        const auto written = pending->getResult();
        if (written.has_value() && written->failed())
        {
            sendStatus (written->getErrorMessage());
            return;
        }

        pending->onWritten (
            [file] (juce::Result result)
            {
                if (result.wasOk())
                    file.deleteFile();
            });
        sendStatus (StatusTexts::couldNotStartFileDrag);
        return;
    }

    AudioFileExporter::retainLatestDragSource (file);
}

void ReplayWaveformComponent::writeSelectionFile (const std::shared_ptr<PendingFile>& pending)
{
    // Even copying a minute of audio would hold up the caller: the worker reads it.
    AudioFileExporter::AudioReader readAudio;
    if (hasNormalizedCopyOfSelection())
        readAudio = [copy = normalizedSelection->audio] { return *copy; };
    else
        readAudio = [access = engineAccess, start = selection.startFrame, end = selection.endFrame]
        { return access->read (start, end); };

    // A normalized copy ends at the selection's end, so its first frame is found by counting back
    // its length.
    const auto firstFrame = hasNormalizedCopyOfSelection()
        ? selection.endFrame - normalizedSelection->audio->getNumSamples()
        : ExportMetadata::firstStoredFrame (engine, selection.startFrame);
    auto metadata = ExportMetadata::forCapturedAudio (engine, firstFrame);
    metadata.cuePoints = cuePointsIn (firstFrame, selection.endFrame);
    AudioFileExporter::writeDragFileAsync (std::move (readAudio), pending, backgroundWork, std::move (metadata));
}

std::vector<ExportMetadata::CuePoint> ReplayWaveformComponent::cuePointsIn (int64_t startFrame, int64_t endFrame) const
{
    JUCE_ASSERT_MESSAGE_THREAD
    std::vector<ExportMetadata::CuePoint> cues;
    // Each cue is a mark within the range, kept with its offset and label.
    for (const auto& mark : marks.marksIn (startFrame, endFrame))
        cues.push_back ({ mark.offsetFrames, mark.label });
    return cues;
}

void ReplayWaveformComponent::copySelectionToClipboard()
{
    if (! hasSelection())
    {
        sendStatus (StatusTexts::selectAudioFirst);
        return;
    }

    if (! selectionAudioIsStored())
    {
        sendStatus (AudioFileExporter::noAudioMessage);
        return;
    }

    const auto file = AudioFileExporter::makeTemporaryFile();
    if (file == juce::File())
    {
        sendStatus (AudioFileExporter::createFileMessage);
        return;
    }

    auto pending = std::make_shared<PendingFile> (file);
    writeSelectionFile (pending);

    juce::Component::SafePointer<ReplayWaveformComponent> view (this);
    const bool taken = clipboard.copy (
        pending,
        [view, file] (juce::Result written)
        {
            if (auto* target = view.getComponent())
                target->sendStatus (written.wasOk() ? StatusTexts::copiedToClipboardPrefix + file.getFileName()
                                                    : written.getErrorMessage());
        });

    // When the clipboard refuses the file, the file is deleted once written instead of being left
    // behind.
    if (! taken)
    {
        pending->onWritten (
            [file] (juce::Result result)
            {
                if (result.wasOk())
                    file.deleteFile();
            });
        sendStatus (StatusTexts::couldNotTakeClipboard);
    }
}

bool ReplayWaveformComponent::selectionAudioIsStored() const
{
    if (! hasSelection())
        return false;

    if (hasNormalizedCopyOfSelection())
        return true;

    const int64_t total = engine.getTotalFramesWritten();
    const int64_t oldest = std::max<int64_t> (0, total - engine.getCapacityFrames());
    // Checks the selection against stored audio: with 1000 frames written and a capacity of 600,
    // the oldest is 400, and a selection from 300 to 450 still overlaps because 450 is greater
    // than 400.
    return std::min (selection.endFrame, total) > std::max (selection.startFrame, oldest);
}

void ReplayWaveformComponent::finishFileDrag (const PendingFile& file, bool dropTaken, SelectionManager range)
{
    // A file that could not be written was never offered: why it could not says more.
    if (const auto written = file.getResult(); written.has_value() && written->failed())
    {
        sendStatus (written->getErrorMessage());
        return;
    }

    // Only a drop that was taken marks the range as saved.
    if (dropTaken)
        noteSaved (range.startFrame, range.endFrame);
    sendStatus (dropTaken ? StatusTexts::wavReady : StatusTexts::dropNotTaken);
}

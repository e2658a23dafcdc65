/*
 * Builds the main window's content from a skin: the waveform view, a drag handle, a resize grip,
 * one transparent component per skin control region and an optional decoration, all placed by
 * scaling the skin's design rectangles to the current width. initialise starts capture first, then
 * the skin, children and callbacks. A timer drives tick until the window's own frames take over
 * through frameShown. Presses from the children arrive here as a mouse listener and become moves,
 * resizes, control actions or the menu. Status text feeds the skin's strip and a message plate,
 * each repainted only when it changes.
 */
#include "view/MainComponent.h"

#include "view/DisplayRefreshCap.h"

#include "skins/SkinRegistry.h"
#include "tools/AudioFileExporter.h"
#include "tools/ExportFolder.h"
#include "view/JuceExportFileChooser.h"
#include "view/PortalExportFileChooser.h"
#include "view/StatusTexts.h"
#include "view/X11Platform.h"

#include <utility>

namespace
{
    constexpr int constructionWidth = 580;
    constexpr int constructionHeight = 160;
    constexpr int resizeHandleMargin = 4;
    constexpr int statusStripHeight = 50;

    // JUCE's high-resolution millisecond counter, used for tick spacing and the message plate's
    // timing.
    double nowMilliseconds() { return juce::Time::getMillisecondCounterHiRes(); }

    // Appends the value and an X to the prefix; with 4 the text ends in "4X".
    juce::String timesText (const juce::String& prefix, int value) { return prefix + juce::String (value) + "X"; }
} // namespace

//==============================================================================
MainComponent::MainComponent (SkinId initialSkin) : skinFactory (SkinRegistry::create) { initialise (initialSkin); }

// Takes over capture the process already started; otherwise the same as the first constructor.
MainComponent::MainComponent (SkinId initialSkin, EarlyCapture&& startedCapture)
    : capture (std::move (startedCapture)), skinFactory (SkinRegistry::create)
{
    initialise (initialSkin);
}

// Lets the caller supply the capture implementation and the skin factory in place of
// SkinRegistry::create.
MainComponent::MainComponent (SkinId initialSkin, const AudioCaptureEngine::ImplementationFactory& createCapture,
                              SkinFactory createSkin)
    : capture (createCapture), skinFactory (std::move (createSkin))
{
    initialise (initialSkin);
}

void MainComponent::initialise (SkinId initialSkin)
{
    // Capture first (unless the process started it even earlier): every moment spent
    // before the stream opens is audio the user expects in the buffer and does not get.
    // Opening the preview device in particular can take a second or more. The state
    // reports wait for the callback installed at the end.
    capture.startOnce();

    AudioFileExporter::cleanupTemporaryFiles();

    // A size that lasts only until setSkin sizes the component from the skin's design size and
    // scale.
    setSize (constructionWidth, constructionHeight);
    setWantsKeyboardFocus (true);
    setOpaque (false);
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);

    setSkin (initialSkin);

    // Index 0 puts the view behind every other child, including the decoration and controls that
    // setSkin already added.
    addAndMakeVisible (waveformView, 0);
    waveformView.setExportFileChooserFactory ([this] { return makeExportFileChooser(); });
    // Presses on the waveform also reach this component: a right-click opens the menu, and
    // any press ends an error message.
    waveformView.addMouseListener (this, false);
    // setSkin has normally added the decoration already; this adds it only when this component is
    // not its parent.
    if (decoration != nullptr && decoration->getParentComponent() != this)
        addAndMakeVisible (*decoration);

    dragHandle.setOpaque (false);
    dragHandle.setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    dragHandle.addMouseListener (this, false);
    addAndMakeVisible (dragHandle);

    resizeHandle.setOpaque (false);
    resizeHandle.setMouseCursor (juce::MouseCursor::BottomRightCornerResizeCursor);
    resizeHandle.addMouseListener (this, false);
    addAndMakeVisible (resizeHandle);

    // resized brings only children to the front, and the handles were not children when setSkin
    // ran it. This run stacks them above the view and decoration.
    resized();
    watchPreviewDevice();
    // Callbacks come last, once the view and skin they touch exist; each holds a SafePointer and
    // does nothing after this component is gone.
    installCallbacks();

    // The timer stands in until frameShown sees the window's own frames; the view is refreshed
    // from these ticks.
    startTimerHz (timerHz);
    waveformView.followOwnerTicks();
}

// Each export gets a new portal chooser. It starts in the remembered or default export folder,
// falls back to JUCE's own dialog, and passes rememberExportFolder on as its folder callback.
std::unique_ptr<ExportFileChooser> MainComponent::makeExportFileChooser()
{
    PortalExportFileChooser::Options options;
    options.window = this;
    options.startFolder = ExportFolder::startFolder (recallExportFolder ? recallExportFolder() : juce::String());
    options.makeFallback = [] { return std::make_unique<JuceExportFileChooser>(); };
    options.onFolderChosen = rememberExportFolder;
    return std::make_unique<PortalExportFileChooser> (std::move (options));
}

MainComponent::~MainComponent()
{
    // The timer stops before anything else, so no tick runs while the members are being torn down.
    stopTimer();
    windowInput.restoreWholeWindow();
    captureEngine.stopCapture(); // (the preview output closes its device as it goes)
}

void MainComponent::installCallbacks()
{
    juce::Component::SafePointer<MainComponent> safeThis (this);

    capture.setStateChangedCallback (
        [safeThis] (AudioCaptureEngine::State state, const juce::String& text)
        {
            if (safeThis == nullptr)
                return;

            // Each state change resets the plate's lasting error: the prefixed failure text for
            // Failed, an empty string otherwise, which clears an earlier one.
            const auto failure =
                state == AudioCaptureEngine::State::Failed ? StatusTexts::captureErrorPrefix + text : juce::String();
            safeThis->repaintMessagePlate (safeThis->messagePlate.setLastingError (failure));

            // A failure stays on the line until capture runs again.
            if (state == AudioCaptureEngine::State::Running)
            {
                // captureError is what steadyStatusText returns in place of any text while it is
                // not empty.
                safeThis->captureError.clear();
                safeThis->setStatusText (StatusTexts::alwaysListening);
            }
            else if (state == AudioCaptureEngine::State::Failed)
            {
                safeThis->captureError = failure;
                safeThis->setStatusText (failure);
            }
            else
            {
                safeThis->repaint();
            }
        });

    waveformView.onSelectionChanged = [safeThis]
    {
        if (safeThis == nullptr)
            return;

        // The strip shows the selection's description unless a capture error holds it, and
        // controls that need a selection appear or hide.
        safeThis->setSteadyStatusText (safeThis->steadyStatusText (safeThis->waveformView.getSelectionDescription()));
        safeThis->updateConditionalSkinControls();
    };

    waveformView.onPreviewRequested = [safeThis]
    {
        if (safeThis != nullptr)
            safeThis->previewSelection();
    };

    waveformView.onStatusMessage = [safeThis] (const juce::String& text)
    {
        if (safeThis == nullptr)
            return;

        // The view's messages are shown in upper case; the always-listening text gives way to a
        // capture error like any other steady text.
        const auto upper = text.toUpperCase();
        safeThis->setStatusText (upper == StatusTexts::alwaysListening ? safeThis->steadyStatusText (upper) : upper);
    };
}

// Example: with captureError set, any text given here comes back as that error, so nothing hides a
// failed capture until capture runs again.
juce::String MainComponent::steadyStatusText (const juce::String& text) const
{
    return captureError.isEmpty() ? text : captureError;
}

void MainComponent::watchPreviewDevice()
{
    previewOutput.onUnavailable = [this] { setStatusText (StatusTexts::previewUnavailable); };
}

//==============================================================================
void MainComponent::setSkin (SkinId newId)
{
    // Choosing the skin already shown does nothing, and a factory that returns no skin leaves the
    // current one in place.
    JUCE_ASSERT_MESSAGE_THREAD
    if (skin != nullptr && newId == currentSkinId)
        return;

    auto newSkin = skinFactory != nullptr ? skinFactory (newId) : nullptr;
    if (newSkin == nullptr)
        return;

    // Must run before skin is replaced: currentScale divides the width by the old skin's design
    // width (870 over 580 gives 1.5). With no skin yet, the new skin's initial scale is used. A
    // scale remembered for the new skin overrides either.
    float carriedScale = skin != nullptr ? currentScale() : newSkin->resizeLimits().initialScale;

    if (rememberedScale != nullptr)
        if (const auto remembered = rememberedScale (newId, newSkin->resizeLimits()))
            carriedScale = *remembered;

    // The old decoration leaves the child list before the assignment below destroys it.
    if (decoration != nullptr)
        removeChildComponent (decoration.get());

    currentSkinId = newId;
    skin = std::move (newSkin);

    // Sizes the window to the new skin's design size at the clamped scale before the layout below
    // reads getWidth.
    applySkinScale (carriedScale);

    waveformView.setSkinRenderer (skin->createWaveformRenderer());
    waveformView.featureControlsEnabled = skin->hasFeatureControls();

    decoration = skin->createDecoration();
    if (decoration != nullptr)
    {
        // The decoration passes every click to the components beneath it.
        decoration->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*decoration);
    }

    rebuildSkinControls();
    resized();

    // Focus is taken after the current event finishes; the SafePointer drops the request if the
    // component is gone by then.
    if (isShowing())
    {
        juce::Component::SafePointer<MainComponent> safeThis (this);
        juce::MessageManager::callAsync (
            [safeThis]
            {
                if (safeThis != nullptr && safeThis->isShowing())
                    safeThis->grabKeyboardFocus();
            });
    }

    // Command info depends on currentSkinId, so the manager is told to ask for it again.
    if (commandManager != nullptr)
        commandManager->commandStatusChanged();

    windowInput.skinChanged (skinHitTestsPerPixel());
    repaint();
}

// Clamps to the skin's limits: with limits 0.5 to 2, a scale of 3 is kept as 2. It then resizes
// the content of the enclosing ResizableWindow when there is one, or else this component.
void MainComponent::applySkinScale (float scale)
{
    const auto limits = skin->resizeLimits();
    skinScale = juce::jlimit (limits.minimumScale, limits.maximumScale, scale);
    const auto scaledSize = SkinScale::scaledSize (skin->designSize(), skinScale);

    if (auto* window = dynamic_cast<juce::ResizableWindow*> (getTopLevelComponent());
        window != nullptr && window != (juce::Component*) this)
        window->setContentComponentSize (scaledSize.x, scaledSize.y);
    else
        setSize (scaledSize.x, scaledSize.y);
}

void MainComponent::setSkinScale (float scale)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (skin == nullptr)
        return;

    applySkinScale (scale);
    resized();
    repaint();
}

// Removes and destroys every control component, then makes one per control region of the skin,
// each reporting its mouse events here.
void MainComponent::rebuildSkinControls()
{
    JUCE_ASSERT_MESSAGE_THREAD
    for (auto& control : controls)
        removeChildComponent (control.component.get());

    controls.clear();

    if (skin == nullptr)
        return;

    for (const auto& region : skin->controlRegions())
    {
        auto component = std::make_unique<juce::Component>();
        component->setOpaque (false);
        component->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        component->addMouseListener (this, false);
        addAndMakeVisible (*component);

        controls.push_back ({ region.action, region.bounds, region.requiresSelection, region.suppressPressedLook,
                              std::move (component) });
    }

    // Visibility follows the current selection at once.
    updateConditionalSkinControls();
}

void MainComponent::updateConditionalSkinControls()
{
    JUCE_ASSERT_MESSAGE_THREAD
    const bool selection = viewHasSelection();
    bool changed = false;

    for (auto& control : controls)
    {
        // A control that requires a selection shows and takes clicks only while the view has one;
        // all others always do.
        const bool shown = ! control.requiresSelection || selection;
        changed = changed || shown != control.component->isVisible();
        control.component->setVisible (shown);
        control.component->setInterceptsMouseClicks (shown, false);
    }

    // A shown or hidden control takes or gives back its pixels of the window.
    if (changed)
        windowInput.contentChanged();
}

//==============================================================================
int MainComponent::designWidth() const noexcept { return designSize().x; }

juce::Point<int> MainComponent::designSize() const noexcept
{
    if (skin != nullptr)
        return skin->designSize();

    // Without a skin, the default design size from SkinDefinition.
    return { SkinDefinition::defaultDesignWidth, SkinDefinition::defaultDesignHeight };
}

SkinResizeLimits MainComponent::resizeLimits() const noexcept
{
    return skin != nullptr ? skin->resizeLimits() : SkinResizeLimits {};
}

// Example: a width of 870 on a 580-wide design gives 1.5; every scaled rectangle uses this.
float MainComponent::currentScale() const noexcept { return (float) getWidth() / (float) designWidth(); }

juce::Rectangle<int> MainComponent::scaledSkinBounds (juce::Rectangle<int> designBounds) const
{
    return SkinScale::scaled (designBounds, currentScale());
}

juce::Rectangle<int> MainComponent::resizeHandleBounds() const
{
    if (skin == nullptr)
        return {};

    return scaledSkinBounds (skin->layout().resizeHandleBounds);
}

bool MainComponent::viewHasSelection() const noexcept { return waveformView.hasSelection(); }

//==============================================================================
void MainComponent::paint (juce::Graphics& g)
{
    if (skin != nullptr)
        skin->paintStatus (g, getLocalBounds(), statusText, viewHasSelection());
}

void MainComponent::paintOverChildren (juce::Graphics& g)
{
    if (skin == nullptr)
        return;

    skin->paintResizeHandle (g, resizeHandleBounds().toFloat(), currentScale());

    if (skinShowsMessagePlate())
        messagePlate.paint (g, messagePlateArea(), messagePlateLimits(), currentScale());
}

bool MainComponent::skinShowsMessagePlate() const noexcept { return skin != nullptr && ! skin->paintsStatusText(); }

juce::Rectangle<int> MainComponent::messagePlateArea() const
{
    return skin != nullptr ? scaledSkinBounds (skin->messagePlateArea()) : juce::Rectangle<int>();
}

juce::Rectangle<int> MainComponent::messagePlateLimits() const
{
    // As wide as the skin's plate area (a long text wraps rather than leave the skin's
    // outline), as high as the window.
    const auto area = messagePlateArea();
    // Example: a plate area at x 40, 200 wide, in a 300-high window gives (40, 0, 200, 300),
    // clipped to the component's bounds.
    return getLocalBounds().withX (area.getX()).withWidth (area.getWidth()).getIntersection (getLocalBounds());
}

juce::Rectangle<int> MainComponent::getMessagePlateBounds() const
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (! skinShowsMessagePlate())
        return {};

    return messagePlate.plateBounds (messagePlateArea(), messagePlateLimits(), currentScale());
}

juce::String MainComponent::getMessagePlateText() const
{
    JUCE_ASSERT_MESSAGE_THREAD
    return skinShowsMessagePlate() ? messagePlate.visibleText() : juce::String();
}

void MainComponent::repaintMessagePlate (bool changed)
{
    if (! changed)
        return;

    // The old plate's pixels and the new one's.
    repaint (paintedPlateBounds);
    // Kept so the next change repaints where this plate was drawn.
    paintedPlateBounds = getMessagePlateBounds();
    repaint (paintedPlateBounds);
}

void MainComponent::resized()
{
    if (skin == nullptr)
        return;

    const auto layout = skin->layout();

    // Each child is placed by scaling its design rectangle by the current scale.
    waveformView.setBounds (scaledSkinBounds (layout.waveformBounds));
    if (decoration != nullptr)
        decoration->setBounds (scaledSkinBounds (layout.decorationBounds));
    dragHandle.setBounds (scaledSkinBounds (layout.dragHandleBounds));

    // The grip's hit area reaches resizeHandleMargin pixels past each side: a 10 by 10 grip at
    // (570, 150) gives an 18 by 18 area at (566, 146). jmax keeps the size at 0 or more.
    const auto grip = scaledSkinBounds (layout.resizeHandleBounds);
    resizeHandle.setBounds (grip.getX() - resizeHandleMargin, grip.getY() - resizeHandleMargin,
                            juce::jmax (0, grip.getWidth() + 2 * resizeHandleMargin),
                            juce::jmax (0, grip.getHeight() + 2 * resizeHandleMargin));

    for (auto& control : controls)
        control.component->setBounds (scaledSkinBounds (control.bounds));

    // Back to front: view, decoration, drag handle, controls, resize grip, so the grip wins where
    // they overlap.
    if (decoration != nullptr)
        decoration->toFront (false);
    dragHandle.toFront (false);
    for (auto& control : controls)
        control.component->toFront (false);
    resizeHandle.toFront (false);

    waveformView.repaint();
    if (decoration != nullptr)
        decoration->repaint();
    repaint();
    windowInput.contentChanged();
}

//==============================================================================
bool MainComponent::hitTest (int x, int y)
{
    // A skin with per-pixel hit testing decides from its shape. Otherwise only the view, the two
    // handles and visible controls count as hit.
    if (skinHitTestsPerPixel())
        return isInteractiveAtLocalPoint ({ x, y });

    if (waveformView.getBounds().contains (x, y) || dragHandle.getBounds().contains (x, y)
        || resizeHandle.getBounds().contains (x, y))
        return true;

    for (const auto& control : controls)
        if (control.component->isVisible() && control.component->getBounds().contains (x, y))
            return true;

    return false;
}

// The grip and visible controls always count. Any other point is mapped back to design coordinates
// for the skin: at scale 1.5, local (300, 60) asks about design point (200, 40). jmax keeps a zero
// design width from dividing by zero.
bool MainComponent::isInteractiveAtLocalPoint (juce::Point<int> point) const
{
    if (skin == nullptr)
        return true;

    if (resizeHandle.getBounds().contains (point))
        return true;

    for (const auto& control : controls)
        if (control.component->isVisible() && control.component->getBounds().contains (point))
            return true;

    const float s = (float) getWidth() / (float) juce::jmax (1, designWidth());
    if (s <= 0.0f)
        return false;

    return skin->isInteractiveAtDesignPoint ({ (float) point.x / s, (float) point.y / s });
}

bool MainComponent::skinHitTestsPerPixel() const noexcept
{
    return skin != nullptr && skin->usesPerPixelWindowHitTest();
}

void MainComponent::parentHierarchyChanged()
{
    // JUCE replaces the native window on some changes; whatever was set on the old one is gone.
    windowInput.nativeWindowChanged();

    // Without a window there are no frames: the timer ticks until frames come (again).
    if (getPeer() == nullptr && ! isTimerRunning())
        startTimerHz (timerHz);
}

//==============================================================================
void MainComponent::timerCallback()
{
    JUCE_ASSERT_MESSAGE_THREAD
    tick();
}

void MainComponent::frameShown()
{
    JUCE_ASSERT_MESSAGE_THREAD
    // On screen, the window's own frames are the tick: one wake-up for the repaint and the
    // tick, and the timer only stands in while there is no window.
    if (isTimerRunning())
        stopTimer();

    const auto now = nowMilliseconds();
    if (now - lastTickMs < minimumTickSpacingMs)
        return; // a display faster than the cap (the cap was not applied yet)

    lastTickMs = now;
    tick();
}

// Runs once per timer tick or on-screen frame. It reapplies the refresh cap and wakes Xlib's
// queue, refreshes the view every viewTicksEvery ticks, and probes the preview device on the first
// tick only. It then updates decoration, status and plate.
void MainComponent::tick()
{
    JUCE_ASSERT_MESSAGE_THREAD
    DisplayRefreshCap::apply (timerHz);
    // A press or key that one of JUCE's timers read into Xlib's queue would otherwise wait
    // there until the X server next sends something (which, on a still screen, may be never).
    X11Platform::wakeForWaitingEvents();

    // The waveform view ticks at half this rate, on this tick (one wake-up for both).
    if (++tickCount % viewTicksEvery == 0)
        waveformView.refreshFromCapture();

    // After the increment above, tickCount is 1 only on the first tick, so the probe runs once.
    if (tickCount == 1)
        previewOutput.probe();
    previewOutput.tick();

    // Selecting outranks listening, which outranks idle.
    const auto activity = viewHasSelection()                             ? SkinActivityState::selecting
        : captureEngine.getState() == AudioCaptureEngine::State::Running ? SkinActivityState::listening
                                                                         : SkinActivityState::idle;
    if (decoration != nullptr)
        decoration->setActivityState (activity);

    // While a selection exists the strip follows its description every tick, without the plate
    // that setStatusText would also show.
    if (viewHasSelection())
    {
        const auto description = steadyStatusText (waveformView.getSelectionDescription());
        statusLog.record (description);
        statusText = description;
    }

    repaintStatusStrip();
    repaintMessagePlate (messagePlate.update (nowMilliseconds()));
}

void MainComponent::repaintStatusStrip()
{
    // The skin's status painting depends on the text and the selection flag only; an
    // unchanged strip is not painted again (a repaint there re-renders the waveform view
    // beneath it, a few per cent of a core at 30 Hz).
    const bool selection = viewHasSelection();
    if (statusStripPainted && statusText == paintedStatusText && selection == paintedSelectionFlag)
        return;

    statusStripPainted = true;
    paintedStatusText = statusText;
    paintedSelectionFlag = selection;
    // The strip is the bottom statusStripHeight pixels: a 320-high window repaints rows 270 to
    // 319, and a window under 50 high repaints from row 0.
    repaint (0, juce::jmax (getHeight(), statusStripHeight) - statusStripHeight, getWidth(), statusStripHeight);
}

// Sets the steady text and also shows it on the message plate; setSteadyStatusText alone changes
// the strip only.
void MainComponent::setStatusText (const juce::String& newText)
{
    JUCE_ASSERT_MESSAGE_THREAD
    setSteadyStatusText (newText);
    repaintMessagePlate (messagePlate.show (newText, nowMilliseconds()));
}

void MainComponent::setSteadyStatusText (const juce::String& newText)
{
    statusText = newText;
    statusLog.record (newText);
    repaint();
}

// Any press, or any key going down, dismisses error messages on the plate.
void MainComponent::noteUserAction() { repaintMessagePlate (messagePlate.dismissErrors()); }

//==============================================================================
MainComponent::ControlTarget* MainComponent::findControl (const juce::Component* component) noexcept
{
    for (auto& control : controls)
        if (control.component.get() == component)
            return &control;

    return nullptr;
}

void MainComponent::mouseDown (const juce::MouseEvent& event)
{
    JUCE_ASSERT_MESSAGE_THREAD
    noteUserAction();
    // A press comes from an X event: asking the X server here leaves nothing in Xlib's queue.
    placement.syncWithScreen();
    windowInput.pressed();

    // A right-click anywhere is the menu, and nothing else.
    popupPress = event.mods.isPopupMenu();
    if (popupPress)
    {
        showContextMenu (WindowPlacement::pointerOnScreen (event));
        return;
    }

    if (event.eventComponent == &waveformView)
        return; // the view handles its own presses

    if (event.eventComponent == &dragHandle)
    {
        // Where the press was, not where the pointer is now: a busy program handles the press
        // late, and the window must keep the point that was grabbed. (The window is where the
        // X server has it since the sync above, so the event's screen position is right.)
        placement.beginMove (event.getScreenPosition());
        return;
    }

    if (event.eventComponent == &resizeHandle)
    {
        beginWindowResize (event.getScreenPosition());
        return;
    }

    // A control press only records its action, which runs in mouseUp on release inside the same
    // control. The pressed look is shown unless the region suppresses it.
    if (auto* control = findControl (event.eventComponent))
    {
        pressedAction = control->action;
        pressedControlComponent = control->component.get();
        waveformView.setPressedSkinControl (
            control->suppressPressedLook ? std::nullopt : std::optional<SkinControlAction> (control->action));
    }
}

void MainComponent::mouseDrag (const juce::MouseEvent& event)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (popupPress || event.eventComponent == &waveformView)
        return;

    // Drags continue whichever placement the press began; the move takes the pointer position, the
    // resize the event's screen position.
    if (placement.isMoving())
        placement.continueMove (WindowPlacement::pointerOnScreen (event));
    else if (placement.isResizing())
        continueWindowResize (event.getScreenPosition());
}

void MainComponent::mouseUp (const juce::MouseEvent& event)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (std::exchange (popupPress, false) || event.eventComponent == &waveformView)
        return;

    const auto action = pressedAction;
    // The action runs only when the release lands inside the very component that was pressed.
    const bool releasedInside = pressedControlComponent != nullptr && event.eventComponent == pressedControlComponent
        && pressedControlComponent->getLocalBounds().contains (event.getPosition());

    pressedAction.reset();
    pressedControlComponent = nullptr;
    waveformView.setPressedSkinControl (std::nullopt);
    // Read before end() clears the move or resize.
    const bool placed = placement.isMoving() || placement.isResizing();
    placement.end();

    if (placed)
    {
        placement.syncWithScreen(); // where the X server has the window (a release is an X event)
        if (onWindowPlaced != nullptr)
            onWindowPlaced();
    }

    if (action.has_value() && releasedInside)
        performSkinControl (*action);
}

void MainComponent::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (event.eventComponent == &waveformView)
        return;

    // The wheel over the wave-scale control changes the waveform scale and reports the new factor;
    // the wheel over any other control does nothing.
    if (auto* control = findControl (event.eventComponent);
        control != nullptr && control->action == SkinControlAction::cycleWaveScale)
        setStatusText (
            timesText (StatusTexts::waveformDisplayPrefix, waveformView.adjustWaveformDisplayScaleFromWheel (wheel)));
}

//==============================================================================
void MainComponent::beginWindowResize (juce::Point<int> screenPosition)
{
    JUCE_ASSERT_MESSAGE_THREAD
    placement.beginResize (screenPosition, designSize(), resizeLimits());
}

void MainComponent::continueWindowResize (juce::Point<int> screenPosition)
{
    JUCE_ASSERT_MESSAGE_THREAD
    placement.continueResize (screenPosition);

    // The scale is copied only while placement still reports a resize.
    if (placement.isResizing())
        skinScale = placement.getResizeScale();
}

//==============================================================================
juce::PopupMenu MainComponent::createContextMenu() const { return menuCommands.createContextMenu(); }

void MainComponent::showContextMenu (std::optional<juce::Point<int>> screenPosition)
{
    menuCommands.showContextMenu (screenPosition);
}

void MainComponent::setPopupMenuModel (juce::MenuBarModel* model)
{
    JUCE_ASSERT_MESSAGE_THREAD
    menuCommands.setPopupMenuModel (model);
}

// Registers this as the first command target and adds the key mappings to both this component and
// the view, so shortcuts reach either of them with focus.
void MainComponent::attachCommandManager (juce::ApplicationCommandManager& manager)
{
    JUCE_ASSERT_MESSAGE_THREAD
    commandManager = &manager;
    menuCommands.setCommandManager (&manager);
    manager.registerAllCommandsForTarget (this);
    manager.setFirstCommandTarget (this);
    addKeyListener (manager.getKeyMappings());
    waveformView.addKeyListener (manager.getKeyMappings());
}

// No further targets: a command this component does not perform goes nowhere else.
juce::ApplicationCommandTarget* MainComponent::getNextCommandTarget() { return nullptr; }

void MainComponent::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    JUCE_ASSERT_MESSAGE_THREAD
    MenuCommands::getAllCommands (commands);
}

void MainComponent::getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result)
{
    JUCE_ASSERT_MESSAGE_THREAD
    MenuCommands::getCommandInfo (commandID, result, currentSkinId);
}

bool MainComponent::perform (const InvocationInfo& info)
{
    // Only skin commands are performed; any other ID returns false.
    JUCE_ASSERT_MESSAGE_THREAD
    if (const auto skinId = MenuCommands::skinForCommand (info.commandID))
    {
        setSkin (*skinId);
        return true;
    }

    return false;
}

//==============================================================================
void MainComponent::togglePause()
{
    // The status follows the new state: the paused text, or always-listening unless a capture
    // error replaces it.
    captureEngine.setPaused (! captureEngine.isPaused());
    setStatusText (captureEngine.isPaused() ? StatusTexts::samplerPaused
                                            : steadyStatusText (StatusTexts::alwaysListening));
}

bool MainComponent::keyStateChanged (bool isKeyDown)
{
    JUCE_ASSERT_MESSAGE_THREAD
    // Every key goes down here before it is pressed (modifiers alone do not come here).
    if (isKeyDown)
        noteUserAction();

    // Polled on every key state change; menuKeyWentDown reports only the change to down, so
    // holding the key opens one menu.
    if (keyRouter.menuKeyWentDown (KeyRouter::isMenuKeyDown()))
    {
        showContextMenu (std::nullopt);
        return true;
    }

    return false;
}

bool MainComponent::keyPressed (const juce::KeyPress& key)
{
    JUCE_ASSERT_MESSAGE_THREAD
    switch (KeyRouter::actionFor (key))
    {
    case KeyRouter::Action::openMenu:
        showContextMenu (std::nullopt);
        return true;

    case KeyRouter::Action::togglePause:
        togglePause();
        return true;

    case KeyRouter::Action::previewSelection:
        previewSelection();
        return true;

    case KeyRouter::Action::clearSelection:
        waveformView.clearSelection();
        return true;

    case KeyRouter::Action::exportSelection:
        waveformView.exportSelection();
        return true;

    case KeyRouter::Action::copySelection:
        waveformView.copySelectionToClipboard();
        return true;

    case KeyRouter::Action::dropMark:
        dropMark();
        return true;

    case KeyRouter::Action::none:
        break;
    }

    return false;
}

void MainComponent::dropMark (const juce::String& label)
{
    JUCE_ASSERT_MESSAGE_THREAD
    waveformView.dropMark (label);
    // Example: the label "take 2" shows markDroppedText followed by ": take 2"; an empty label
    // shows markDroppedText alone.
    setStatusText (label.isEmpty() ? juce::String (markDroppedText) : juce::String (markDroppedText) + ": " + label);
}

void MainComponent::previewSelection()
{
    // Does nothing without a selection; otherwise plays the selection's audio on the preview
    // output.
    JUCE_ASSERT_MESSAGE_THREAD
    if (! viewHasSelection())
        return;

    previewOutput.play (waveformView.getSelectionAudio());
    setStatusText (StatusTexts::previewingSelection);
}

void MainComponent::performSkinControl (SkinControlAction action)
{
    JUCE_ASSERT_MESSAGE_THREAD
    switch (action)
    {
    case SkinControlAction::exportSelection:
        // From a control, export first checks for a selection and says so when there is none; the
        // key path calls exportSelection directly.
        if (viewHasSelection())
            waveformView.exportSelection();
        else
            setStatusText (StatusTexts::selectAudioFirst);
        break;

    case SkinControlAction::quit:
        if (auto* app = juce::JUCEApplication::getInstance())
            app->systemRequestedQuit();
        break;

    case SkinControlAction::togglePause:
        togglePause();
        break;

    case SkinControlAction::preview:
        previewSelection();
        break;

    case SkinControlAction::cycleWaveScale:
        setStatusText (timesText (StatusTexts::waveformDisplayPrefix, waveformView.cycleWaveformDisplayScale()));
        break;

    case SkinControlAction::toggleSnap:
        setStatusText (waveformView.toggleOnsetSnap() ? StatusTexts::snapOn : StatusTexts::snapOff);
        break;

    case SkinControlAction::cycleZoom:
        setStatusText (timesText (StatusTexts::horizontalZoomPrefix, waveformView.cycleHorizontalZoom()));
        break;

    case SkinControlAction::normalize:
        waveformView.normalizeSelectionToTruePeak();
        break;

    // Any other action does nothing here.
    default:
        break;
    }
}

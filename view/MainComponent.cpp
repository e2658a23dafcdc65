#include "view/MainComponent.h"

#include "skins/SkinRegistry.h"
#include "tools/AudioFileExporter.h"
#include "view/StatusTexts.h"
#include "view/WindowClickThrough.h"
#include "view/X11Platform.h"

#include <cmath>
#include <utility>

namespace
{
    constexpr int constructionWidth = 580;
    constexpr int constructionHeight = 160;
    constexpr int resizeHandleMargin = 4;
    constexpr int resizeDeadZone = 4;
    constexpr int edgeSnapDistance = 19;
    constexpr int statusStripHeight = 50;

    constexpr int resizeAxisUndecided = 0;
    constexpr int leftMouseButton = 1;
    constexpr int resizeAxisHorizontal = 1;
    constexpr int resizeAxisVertical = 2;

    const char* const quitItemTextUtf8 = "退出";

    // The context-menu key reaches JUCE on this platform as a key state change only.
    const int contextMenuKeyCode = 0x67 | 0x10000000; // XK_Menu, in JUCE's extended-key form

    double nowMilliseconds() { return juce::Time::getMillisecondCounterHiRes(); }

    struct SkinCommand
    {
        int commandId;
        const char* nameUtf8;
        const char* descriptionUtf8;
        char shortcutKey;
        SkinId skinId;
    };

    // UTF-8 texts; they reach JUCE only through juce::String::fromUTF8.
    constexpr const char* skinCategoryUtf8 = "皮肤";

    // One command per skin the menu offers, in menu order, from the skins' records (read on
    // first use: the records are not there yet while static objects are being made).
    const std::vector<SkinCommand>& skinCommands()
    {
        static const auto commands = []
        {
            std::vector<SkinCommand> made;
            for (const auto id : SkinRegistry::availableSkins())
            {
                const auto& menu = SkinRegistry::record (id).menu;
                made.push_back ({ menu.commandId, menu.nameUtf8, menu.descriptionUtf8, menu.shortcutDigit, id });
            }
            return made;
        }();
        return commands;
    }

    const SkinCommand* findSkinCommand (juce::CommandID id)
    {
        for (const auto& command : skinCommands())
            if (command.commandId == id)
                return &command;

        return nullptr;
    }

    juce::String timesText (const juce::String& prefix, int value) { return prefix + juce::String (value) + "X"; }
} // namespace

//==============================================================================
MainComponent::MainComponent (SkinId initialSkin) : skinFactory (SkinRegistry::create) { initialise (initialSkin); }

MainComponent::MainComponent (SkinId initialSkin, EarlyCapture&& startedCapture)
    : capture (std::move (startedCapture)), skinFactory (SkinRegistry::create)
{
    initialise (initialSkin);
}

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

    setSize (constructionWidth, constructionHeight);
    setWantsKeyboardFocus (true);
    setOpaque (false);
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);

    setSkin (initialSkin);

    addAndMakeVisible (waveformView, 0);
    // Presses on the waveform also reach this component: a right-click opens the menu, and
    // any press ends an error message.
    waveformView.addMouseListener (this, false);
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

    resized();
    openPreviewDevice();
    installCallbacks();

    startTimerHz (timerHz);
    waveformView.followOwnerTicks();
}

MainComponent::~MainComponent()
{
    stopTimer();
    WindowClickThrough::setIgnoresMouseEvents (*this, false);

    previewOutput.close();

    captureEngine.stopCapture();
}

void MainComponent::installCallbacks()
{
    juce::Component::SafePointer<MainComponent> safeThis (this);

    capture.setStateChangedCallback (
        [safeThis] (AudioCaptureEngine::State state, const juce::String& text)
        {
            if (safeThis == nullptr)
                return;

            const auto failure =
                state == AudioCaptureEngine::State::Failed ? StatusTexts::captureErrorPrefix + text : juce::String();
            safeThis->repaintMessagePlate (safeThis->messagePlate.setLastingError (failure));

            // A failure stays on the line until capture runs again.
            if (state == AudioCaptureEngine::State::Running)
            {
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

        const auto upper = text.toUpperCase();
        safeThis->setStatusText (upper == StatusTexts::alwaysListening ? safeThis->steadyStatusText (upper) : upper);
    };
}

juce::String MainComponent::steadyStatusText (const juce::String& text) const
{
    return captureError.isEmpty() ? text : captureError;
}

void MainComponent::openPreviewDevice()
{
    if (! previewOutput.open())
        setStatusText (StatusTexts::previewUnavailable);
}

//==============================================================================
void MainComponent::setSkin (SkinId newId)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (skin != nullptr && newId == currentSkinId)
        return;

    auto newSkin = skinFactory != nullptr ? skinFactory (newId) : nullptr;
    if (newSkin == nullptr)
        return;

    const float carriedScale = skin != nullptr ? currentScale() : newSkin->resizeLimits().initialScale;

    if (decoration != nullptr)
        removeChildComponent (decoration.get());

    currentSkinId = newId;
    skin = std::move (newSkin);

    const auto limits = skin->resizeLimits();
    const auto size = skin->designSize();
    const float scale = juce::jlimit (limits.minimumScale, limits.maximumScale, carriedScale);
    const int width = roundHalfToEven ((float) size.x * scale);
    const int height = roundHalfToEven ((float) size.y * scale);

    if (auto* window = dynamic_cast<juce::ResizableWindow*> (getTopLevelComponent());
        window != nullptr && window != (juce::Component*) this)
        window->setContentComponentSize (width, height);
    else
        setSize (width, height);

    waveformView.setSkinRenderer (skin->createWaveformRenderer());
    waveformView.featureControlsEnabled = skin->hasFeatureControls();

    decoration = skin->createDecoration();
    if (decoration != nullptr)
    {
        decoration->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*decoration);
    }

    rebuildSkinControls();
    resized();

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

    if (commandManager != nullptr)
        commandManager->commandStatusChanged();

    clickThroughKnown = false;
    updateWindowClickThrough();
    windowShape.invalidate();
    repaint();
}

void MainComponent::rebuildSkinControls()
{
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

    updateConditionalSkinControls();
}

void MainComponent::updateConditionalSkinControls()
{
    const bool selection = viewHasSelection();

    for (auto& control : controls)
    {
        const bool shown = ! control.requiresSelection || selection;
        control.component->setVisible (shown);
        control.component->setInterceptsMouseClicks (shown, false);
    }
}

//==============================================================================
int MainComponent::roundHalfToEven (float value) noexcept
{
    // The default floating-point rounding mode rounds halves to the even neighbour.
    return (int) std::nearbyint (value);
}

int MainComponent::designWidth() const noexcept { return designSize().x; }

juce::Point<int> MainComponent::designSize() const noexcept
{
    if (skin != nullptr)
        return skin->designSize();

    return { SkinDefinition::defaultDesignWidth, SkinDefinition::defaultDesignHeight };
}

SkinResizeLimits MainComponent::resizeLimits() const noexcept
{
    return skin != nullptr ? skin->resizeLimits() : SkinResizeLimits {};
}

float MainComponent::currentScale() const noexcept { return (float) getWidth() / (float) designWidth(); }

juce::Rectangle<int> MainComponent::scaledSkinBounds (juce::Rectangle<int> designBounds) const
{
    const float s = currentScale();
    return { roundHalfToEven ((float) designBounds.getX() * s), roundHalfToEven ((float) designBounds.getY() * s),
             roundHalfToEven ((float) designBounds.getWidth() * s),
             roundHalfToEven ((float) designBounds.getHeight() * s) };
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
    return getLocalBounds().withX (area.getX()).withWidth (area.getWidth()).getIntersection (getLocalBounds());
}

juce::Rectangle<int> MainComponent::getMessagePlateBounds() const
{
    if (! skinShowsMessagePlate())
        return {};

    return messagePlate.plateBounds (messagePlateArea(), messagePlateLimits(), currentScale());
}

juce::String MainComponent::getMessagePlateText() const
{
    return skinShowsMessagePlate() ? messagePlate.visibleText() : juce::String();
}

void MainComponent::repaintMessagePlate (bool changed)
{
    if (! changed)
        return;

    // The old plate's pixels and the new one's.
    repaint (paintedPlateBounds);
    paintedPlateBounds = getMessagePlateBounds();
    repaint (paintedPlateBounds);
}

void MainComponent::resized()
{
    if (skin == nullptr)
        return;

    const auto layout = skin->layout();

    waveformView.setBounds (scaledSkinBounds (layout.waveformBounds));
    if (decoration != nullptr)
        decoration->setBounds (scaledSkinBounds (layout.decorationBounds));
    dragHandle.setBounds (scaledSkinBounds (layout.dragHandleBounds));

    const auto grip = scaledSkinBounds (layout.resizeHandleBounds);
    resizeHandle.setBounds (grip.getX() - resizeHandleMargin, grip.getY() - resizeHandleMargin,
                            juce::jmax (0, grip.getWidth() + 2 * resizeHandleMargin),
                            juce::jmax (0, grip.getHeight() + 2 * resizeHandleMargin));

    for (auto& control : controls)
        control.component->setBounds (scaledSkinBounds (control.bounds));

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
}

//==============================================================================
bool MainComponent::hitTest (int x, int y)
{
    if (skin != nullptr && skin->usesPerPixelWindowHitTest())
        return isInteractiveAtLocalPoint ({ x, y });

    if (waveformView.getBounds().contains (x, y) || dragHandle.getBounds().contains (x, y)
        || resizeHandle.getBounds().contains (x, y))
        return true;

    for (const auto& control : controls)
        if (control.component->isVisible() && control.component->getBounds().contains (x, y))
            return true;

    return false;
}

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

void MainComponent::updateWindowClickThrough()
{
    const bool perPixel = skin != nullptr && skin->usesPerPixelWindowHitTest();

    // Asked of the server, not of JUCE: JUCE's real-time query, made on every tick, would cost
    // quick Ctrl+key presses their Ctrl (see X11Platform::isAnyPointerButtonDownRealtime).
    if (X11Platform::isAnyPointerButtonDownRealtime() && clickThroughKnown)
        return;

    bool ignore = false;

    if (perPixel && isShowing())
    {
        const auto mouse = juce::Desktop::getMousePosition();

        if (getTopLevelComponent()->getScreenBounds().contains (mouse))
            ignore = ! isInteractiveAtLocalPoint (getLocalPoint (nullptr, mouse));
    }

    if (clickThroughKnown && ignore == clickThroughApplied)
        return;

    WindowClickThrough::setIgnoresMouseEvents (*this, ignore);
    clickThroughApplied = ignore;
    clickThroughKnown = true;
}

void MainComponent::watchNativeWindow()
{
    // JUCE replaces the native window on some changes; whatever was set on the old one is gone.
    const auto windowId = X11Platform::nativeWindowId (*this);

    if (windowId != lastNativeWindowId)
    {
        lastNativeWindowId = windowId;
        clickThroughKnown = false;
    }
}

//==============================================================================
void MainComponent::timerCallback()
{
    // The waveform view ticks at half this rate, on this timer (one wake-up for both).
    if (++tickCount % viewTicksEvery == 0)
        waveformView.refreshFromCapture();

    previewOutput.tick();
    watchNativeWindow();
    updateWindowClickThrough();
    // The shape is the painted pixels alone: the skin paints its whole grip, so a grip area
    // forced into the shape would show as a black square.
    windowShape.update (*this, skin != nullptr && skin->usesPerPixelWindowHitTest());

    const auto activity = viewHasSelection()                             ? SkinActivityState::selecting
        : captureEngine.getState() == AudioCaptureEngine::State::Running ? SkinActivityState::listening
                                                                         : SkinActivityState::idle;
    if (decoration != nullptr)
        decoration->setActivityState (activity);

    if (viewHasSelection())
    {
        const auto description = steadyStatusText (waveformView.getSelectionDescription());
        statusLog.record (description);
        statusText = description;
    }

    repaintStatusStrip();
    repaintMessagePlate (messagePlate.update (nowMilliseconds()));

    // This tick's queries of the X server may have read a click or key into Xlib's queue.
    X11Platform::handOverQueuedEvents();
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
    repaint (0, juce::jmax (getHeight(), statusStripHeight) - statusStripHeight, getWidth(), statusStripHeight);
}

void MainComponent::setStatusText (const juce::String& newText)
{
    setSteadyStatusText (newText);
    repaintMessagePlate (messagePlate.show (newText, nowMilliseconds()));
}

void MainComponent::setSteadyStatusText (const juce::String& newText)
{
    statusText = newText;
    statusLog.record (newText);
    repaint();
}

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
    noteUserAction();
    syncWindowPositionWithScreen();

    // A right-click anywhere is the menu, and nothing else.
    popupPress = event.mods.isPopupMenu();
    if (popupPress)
    {
        showContextMenu (pointerOnScreen (event));
        return;
    }

    if (event.eventComponent == &waveformView)
        return; // the view handles its own presses

    if (event.eventComponent == &dragHandle)
    {
        beginWindowDrag (pointerOnScreen (event));
        return;
    }

    if (event.eventComponent == &resizeHandle)
    {
        beginWindowResize (event.getScreenPosition());
        return;
    }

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
    if (popupPress || event.eventComponent == &waveformView)
        return;

    if (windowDragging)
        continueWindowDrag (event);
    else if (resizing)
        continueWindowResize (event.getScreenPosition());
}

void MainComponent::mouseUp (const juce::MouseEvent& event)
{
    if (std::exchange (popupPress, false) || event.eventComponent == &waveformView)
        return;

    const auto action = pressedAction;
    const bool releasedInside = pressedControlComponent != nullptr && event.eventComponent == pressedControlComponent
        && pressedControlComponent->getLocalBounds().contains (event.getPosition());

    pressedAction.reset();
    pressedControlComponent = nullptr;
    waveformView.setPressedSkinControl (std::nullopt);
    windowDragging = false;
    resizing = false;

    if (action.has_value() && releasedInside)
        performSkinControl (*action);
}

void MainComponent::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (event.eventComponent == &waveformView)
        return;

    if (auto* control = findControl (event.eventComponent);
        control != nullptr && control->action == SkinControlAction::cycleWaveScale)
        setStatusText (
            timesText (StatusTexts::waveformDisplayPrefix, waveformView.adjustWaveformDisplayScaleFromWheel (wheel)));
}

//==============================================================================
void MainComponent::beginWindowDrag (juce::Point<int> screenPosition)
{
    windowDragging = true;
    resizing = false;
    dragStartMouse = screenPosition;
    dragStartBounds = getTopLevelComponent()->getBounds();

    // JUCE's idea of where its window is goes stale once a window manager ignores one of the
    // program's moves (or places the window late): start from where the X server has it.
    if (const auto actual = X11Platform::windowPositionOnScreen (*this))
        dragStartBounds.setPosition (juce::Desktop::getInstance().getDisplays().physicalToLogical (*actual));

    dragRequestedBounds = dragStartBounds;

    if (windowMoveCheck.verdict() == WindowMoveCheck::Verdict::ignored)
        handWindowDragToWindowManager (screenPosition);
}

void MainComponent::checkWindowMoveHonoured()
{
    windowMoveCheckPending = false;
    const auto actual = X11Platform::windowPositionOnScreen (*this);

    if (! windowDragging || ! actual.has_value())
        return;

    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto verdict =
        windowMoveCheck.judge (displays.logicalToPhysical (dragStartBounds.getPosition()),
                               displays.logicalToPhysical (dragRequestedBounds.getPosition()), *actual);

    if (verdict == WindowMoveCheck::Verdict::ignored)
        handWindowDragToWindowManager (juce::Desktop::getMousePosition());
    else if (verdict == WindowMoveCheck::Verdict::unknown)
        scheduleWindowMoveCheck();
}

void MainComponent::scheduleWindowMoveCheck()
{
    windowMoveCheckPending = true;
    juce::Component::SafePointer<MainComponent> safeThis (this);
    juce::Timer::callAfterDelay (WindowMoveCheck::settleMs,
                                 [safeThis]
                                 {
                                     if (safeThis != nullptr)
                                         safeThis->checkWindowMoveHonoured();
                                 });
}

void MainComponent::handWindowDragToWindowManager (juce::Point<int> screenPosition)
{
    const auto pointer = juce::Desktop::getInstance().getDisplays().logicalToPhysical (screenPosition);

    if (X11Platform::beginWindowManagerMove (*this, pointer, leftMouseButton))
        windowDragging = false;
}

juce::Rectangle<int> MainComponent::snapToArea (juce::Rectangle<int> bounds, juce::Rectangle<int> area) noexcept
{
    auto x = bounds.getX();
    auto y = bounds.getY();
    const auto width = bounds.getWidth();
    const auto height = bounds.getHeight();

    const auto dLeft = std::abs (x - area.getX());
    const auto dRight = std::abs (x + width - area.getRight());
    if (dLeft < edgeSnapDistance || dRight < edgeSnapDistance)
        x = dLeft <= dRight ? area.getX() : area.getRight() - width;

    const auto dTop = std::abs (y - area.getY());
    const auto dBottom = std::abs (y + height - area.getBottom());
    if (dTop < edgeSnapDistance || dBottom < edgeSnapDistance)
        y = dTop <= dBottom ? area.getY() : area.getBottom() - height;

    return { x, y, width, height };
}

void MainComponent::continueWindowDrag (const juce::MouseEvent& event) { moveWindowDrag (pointerOnScreen (event)); }

void MainComponent::syncWindowPositionWithScreen()
{
    auto* top = getTopLevelComponent();

    if (top == nullptr || ! top->isOnDesktop())
        return;

    if (const auto actual = X11Platform::windowPositionOnScreen (*this))
    {
        const auto position = juce::Desktop::getInstance().getDisplays().physicalToLogical (*actual);

        if (position != top->getPosition())
            top->setTopLeftPosition (position);
    }
}

juce::Point<int> MainComponent::pointerOnScreen (const juce::MouseEvent& event)
{
    return X11Platform::hasDisplay() ? juce::Desktop::getMousePosition() : event.getScreenPosition();
}

void MainComponent::moveWindowDrag (juce::Point<int> mouse)
{
    juce::Rectangle<int> bounds (dragStartBounds.getX() + (mouse.x - dragStartMouse.x),
                                 dragStartBounds.getY() + (mouse.y - dragStartMouse.y), dragStartBounds.getWidth(),
                                 dragStartBounds.getHeight());

    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint (mouse))
    {
        bounds = snapToArea (bounds, display->userArea);
    }

    getTopLevelComponent()->setBounds (bounds);
    dragRequestedBounds = bounds;

    if (! windowMoveCheckPending && windowMoveCheck.worthChecking (dragStartBounds.getPosition(), bounds.getPosition()))
        scheduleWindowMoveCheck();
}

void MainComponent::beginWindowResize (juce::Point<int> screenPosition)
{
    auto* top = getTopLevelComponent();
    resizing = true;
    windowDragging = false;
    resizeStartMouse = screenPosition;
    resizeStartBounds = top->getBounds();
    windowChrome = { top->getWidth() - getWidth(), top->getHeight() - getHeight() };
    resizeStartScale = currentScale();
    resizeAxis = resizeAxisUndecided;
}

void MainComponent::continueWindowResize (juce::Point<int> screenPosition)
{
    const auto dx = screenPosition.x - resizeStartMouse.x;
    const auto dy = screenPosition.y - resizeStartMouse.y;

    if (resizeAxis == resizeAxisUndecided)
    {
        if (std::abs (dx) < resizeDeadZone && std::abs (dy) < resizeDeadZone)
            return;

        resizeAxis = std::abs (dx) >= std::abs (dy) ? resizeAxisHorizontal : resizeAxisVertical;
    }

    const auto size = designSize();
    const auto limits = resizeLimits();
    float scale = resizeAxis == resizeAxisHorizontal ? resizeStartScale + (float) dx / (float) size.x
                                                     : resizeStartScale + (float) dy / (float) size.y;
    scale = juce::jlimit (limits.minimumScale, limits.maximumScale, scale);

    const int width = roundHalfToEven ((float) size.x * scale);
    const int height = roundHalfToEven ((float) size.y * scale);

    getTopLevelComponent()->setBounds (resizeStartBounds.getX(), resizeStartBounds.getY(), width + windowChrome.x,
                                       height + windowChrome.y);
}

//==============================================================================
juce::PopupMenu MainComponent::createContextMenu() const
{
    juce::PopupMenu menu;

    if (popupMenuModel != nullptr)
    {
        const auto names = popupMenuModel->getMenuBarNames();

        for (int index = 0; index < names.size(); ++index)
            menu.addSubMenu (names[index], popupMenuModel->getMenuForIndex (index, names[index]));
    }

    if (commandManager != nullptr)
    {
        menu.addSeparator();
        menu.addCommandItem (commandManager, juce::StandardApplicationCommandIDs::quit,
                             juce::String::fromUTF8 (quitItemTextUtf8));
    }

    return menu;
}

void MainComponent::showContextMenu (std::optional<juce::Point<int>> screenPosition)
{
    if (popupMenuModel == nullptr || contextMenuOpen)
        return;

    const auto names = popupMenuModel->getMenuBarNames();
    // Where the press was (not where the pointer is by the time a busy program gets to it).
    auto options = screenPosition.has_value()
        ? juce::PopupMenu::Options().withTargetScreenArea ({ screenPosition->x, screenPosition->y, 1, 1 })
        : juce::PopupMenu::Options().withTargetComponent (&dragHandle);

    contextMenuOpen = true;
    juce::Component::SafePointer<MainComponent> safeThis (this);
    createContextMenu().showMenuAsync (options,
                                       [safeThis, names] (int result)
                                       {
                                           if (safeThis == nullptr)
                                               return;

                                           safeThis->contextMenuOpen = false;
                                           if (safeThis->popupMenuModel == nullptr || result == 0)
                                               return;

                                           // Command items were already carried out by the menu itself.
                                           for (int index = 0; index < names.size(); ++index)
                                           {
                                               const auto submenu =
                                                   safeThis->popupMenuModel->getMenuForIndex (index, names[index]);

                                               for (juce::PopupMenu::MenuItemIterator items (submenu); items.next();)
                                               {
                                                   const auto& item = items.getItem();

                                                   if (item.itemID == result && item.commandManager == nullptr)
                                                   {
                                                       safeThis->popupMenuModel->menuItemSelected (result, index);
                                                       return;
                                                   }
                                               }
                                           }
                                       });
}

//==============================================================================
void MainComponent::attachCommandManager (juce::ApplicationCommandManager& manager)
{
    commandManager = &manager;
    manager.registerAllCommandsForTarget (this);
    manager.setFirstCommandTarget (this);
    addKeyListener (manager.getKeyMappings());
    waveformView.addKeyListener (manager.getKeyMappings());
}

juce::ApplicationCommandTarget* MainComponent::getNextCommandTarget() { return nullptr; }

void MainComponent::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    for (const auto& command : skinCommands())
        commands.add (command.commandId);
}

void MainComponent::getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result)
{
    if (const auto* command = findSkinCommand (commandID))
    {
        result.setInfo (juce::String::fromUTF8 (command->nameUtf8), juce::String::fromUTF8 (command->descriptionUtf8),
                        juce::String::fromUTF8 (skinCategoryUtf8), 0);
        result.addDefaultKeypress (command->shortcutKey, juce::ModifierKeys::commandModifier);
        result.setTicked (currentSkinId == command->skinId);
    }
}

bool MainComponent::perform (const InvocationInfo& info)
{
    if (const auto* command = findSkinCommand (info.commandID))
    {
        setSkin (command->skinId);
        return true;
    }

    return false;
}

//==============================================================================
void MainComponent::togglePause()
{
    captureEngine.setPaused (! captureEngine.isPaused());
    setStatusText (captureEngine.isPaused() ? StatusTexts::samplerPaused
                                            : steadyStatusText (StatusTexts::alwaysListening));
}

bool MainComponent::keyStateChanged (bool isKeyDown)
{
    // Every key goes down here before it is pressed (modifiers alone do not come here).
    if (isKeyDown)
        noteUserAction();

    const bool menuKeyNowDown = juce::KeyPress::isKeyCurrentlyDown (contextMenuKeyCode);
    const bool menuKeyPressed = menuKeyNowDown && ! menuKeyDown;
    menuKeyDown = menuKeyNowDown;

    if (menuKeyPressed)
    {
        showContextMenu (std::nullopt);
        return true;
    }

    return false;
}

bool MainComponent::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    // Shift+F10 is the context-menu key's usual stand-in.
    if (key.getKeyCode() == juce::KeyPress::F10Key && mods.isShiftDown())
    {
        showContextMenu (std::nullopt);
        return true;
    }

    if (key.getKeyCode() == juce::KeyPress::spaceKey)
    {
        if (mods.isShiftDown())
            previewSelection();
        else
            togglePause();
        return true;
    }

    if (key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown())
            return false;

        waveformView.clearSelection();
        return true;
    }

    if ((key.getKeyCode() == 'E' || key.getKeyCode() == 'e') && mods.isCommandDown())
    {
        waveformView.exportSelection();
        return true;
    }

    return false;
}

void MainComponent::previewSelection()
{
    if (! viewHasSelection())
        return;

    previewOutput.play (waveformView.getSelectionAudio());
    setStatusText (StatusTexts::previewingSelection);
}

void MainComponent::performSkinControl (SkinControlAction action)
{
    switch (action)
    {
    case SkinControlAction::exportSelection:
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

    default:
        break;
    }
}

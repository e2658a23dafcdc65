#pragma once

#include "capture/AudioCaptureEngine.h"
#include "capture/EarlyCapture.h"
#include "skins/SkinDefinition.h"
#include "tools/PreviewOutput.h"
#include "view/KeyRouter.h"
#include "view/MenuCommands.h"
#include "view/ReplayWaveformComponent.h"
#include "view/SkinScale.h"
#include "view/StatusMessagePlate.h"
#include "view/StatusTextLog.h"
#include "view/StatusTexts.h"
#include "view/WindowInputShape.h"
#include "view/WindowPlacement.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

/**
    The content of the borderless main window: owns the capture engine, the waveform view,
    the preview player with its output device, and the current skin with its decoration and
    one transparent child per skin control. Scales the skin's design rectangles to the window,
    decides which pixels take the mouse, carries out the skin controls, keeps the status text
    the skin paints, and draws results and errors on a message plate over skins that do not
    paint them. It wires the parts that do the rest: WindowPlacement (moving and rescaling
    the window), WindowInputShape (which pixels of the native window take the mouse, and its
    outline), MenuCommands (the right-click menu and the skin commands) and KeyRouter (what
    a key does).

    Everything here runs on the message thread (public functions assert it). The 30 Hz timer
    repaints the status strip (when it changed) and steps the waveform view's 15 Hz tick on
    every second tick; it asks the X server nothing. The X server is asked only from mouse
    handlers, which run inside JUCE's own X event handling (see X11Platform).
*/
class MainComponent : public juce::Component, public juce::ApplicationCommandTarget, private juce::Timer
{
public:
    /** One clickable skin control and its transparent child component. */
    struct ControlTarget
    {
        SkinControlAction action = SkinControlAction::exportSelection;
        juce::Rectangle<int> bounds; // design pixels
        bool requiresSelection = false;
        bool suppressPressedLook = false;
        std::unique_ptr<juce::Component> component;
    };

    static constexpr int timerHz = 30;
    /** Frames closer together than this do not tick again (a display faster than timerHz). */
    static constexpr double minimumTickSpacingMs = 0.75 * 1000.0 / timerHz;
    static constexpr int viewTicksEvery = timerHz / ReplayWaveformComponent::timerHz;

    /** Makes the skin for an id; may return null (nothing changes then). */
    using SkinFactory = std::function<std::unique_ptr<SkinDefinition> (SkinId)>;

    /** Uses this platform's system audio capture and the skin registry. */
    explicit MainComponent (SkinId initialSkin);
    /** Takes over capture that the process started before it built anything else (usually
        running already), with the skin registry. */
    MainComponent (SkinId initialSkin, EarlyCapture&& startedCapture);
    /** Uses the given capture platform part and skins (tests feed their own audio and skins). */
    MainComponent (SkinId initialSkin, const AudioCaptureEngine::ImplementationFactory& createCapture,
                   SkinFactory createSkin);
    ~MainComponent() override;

    //==============================================================================
    /** Replaces the skin, keeping capture, buffer, selection, zoom and tools. */
    void setSkin (SkinId newId);
    SkinId getCurrentSkinId() const noexcept { return currentSkinId; }

    /** Rebuilds one child per control region of the skin. */
    void rebuildSkinControls();
    /** Shows the controls that need a selection only while one exists. */
    void updateConditionalSkinControls();

    /** Remembers the manager, registers the skin commands and routes their keys. Once. */
    void attachCommandManager (juce::ApplicationCommandManager& manager);
    /** The menus offered by a right-click anywhere on the window or the context-menu key
        (not owned; may be null). */
    void setPopupMenuModel (juce::MenuBarModel* model);
    /** The right-click menu: one submenu per menu of the model, then "退出" (Ctrl+Q) when a
        command manager is attached. */
    juce::PopupMenu createContextMenu() const;
    /** Shows the right-click menu at a screen position (of a press), or at the drag handle
        (for the keyboard). */
    void showContextMenu (std::optional<juce::Point<int>> screenPosition);
    /** True while the right-click menu is open. */
    bool isContextMenuOpen() const noexcept { return menuCommands.isContextMenuOpen(); }

    /** Plays the selection once through the preview device; nothing without a selection. */
    void previewSelection();
    void performSkinControl (SkinControlAction action);

    //==============================================================================
    // Read access for the application and tests.
    const juce::String& getStatusText() const noexcept { return statusText; }
    /** The transient message drawn over the skin (empty text when none, or when the skin
        paints the status text itself). */
    juce::String getMessagePlateText() const;
    /** Where the message plate is drawn now, in this component's pixels (empty when none). */
    juce::Rectangle<int> getMessagePlateBounds() const;
    /** Shows a result or error text on the status line (and the message plate). */
    void showStatusMessage (const juce::String& text) { setStatusText (text); }

    /** Message thread. Drops a mark (label optional) at the newest stored frame and says
        so; the M key, "--mark[=<label>]" and any other way of dropping one come here.
        Allocates. */
    void dropMark (const juce::String& label = {});
    static constexpr const char* markDroppedText = "MARK DROPPED";
    ReplayWaveformComponent& getWaveformView() noexcept { return waveformView; }
    AudioCaptureEngine& getCaptureEngine() noexcept { return captureEngine; }
    /** Where previews play; its device is open only while previews play (and shortly after). */
    const PreviewOutput& getPreviewOutput() const noexcept { return previewOutput; }
    const SkinDefinition* getSkin() const noexcept { return skin.get(); }
    const std::vector<ControlTarget>& getControls() const noexcept { return controls; }
    juce::Component& getDragHandle() noexcept { return dragHandle; }
    juce::Component& getResizeHandle() noexcept { return resizeHandle; }
    /** True while the native window takes the mouse only on the skin's interactive parts
        (a per-pixel skin on the desktop); clicks elsewhere reach the windows beneath. */
    bool passesClicksThroughTransparentParts() const noexcept { return windowInput.isInputCut(); }

    /** The scale factor: width / design width, in single precision. */
    float currentScale() const noexcept;
    /** A design rectangle in this component's pixels, each coordinate rounded half to even. */
    juce::Rectangle<int> scaledSkinBounds (juce::Rectangle<int> designBounds) const;
    juce::Rectangle<int> resizeHandleBounds() const;
    bool isInteractiveAtLocalPoint (juce::Point<int> point) const;

    /** Gives the skin this scale (within its limits), the window's top-left corner staying. */
    void setSkinScale (float scale);
    /** The scale the skin was last given (a rescale, a skin change or setSkinScale). */
    float getSkinScale() const noexcept { return skinScale; }
    /** Called when a move or rescale of the window by the pointer ends. */
    std::function<void()> onWindowPlaced;
    /** The scale to give a skin when it is shown, when one was chosen for it before. */
    std::function<std::optional<float> (SkinId, SkinResizeLimits)> rememberedScale;

    /** A window rescale pressed at this screen position. */
    void beginWindowResize (juce::Point<int> screenPosition);
    /** Rescales the window with the pointer now at this screen position. */
    void continueWindowResize (juce::Point<int> screenPosition);

    /** Nearest integer, halves to the even neighbour (SkinScale). */
    static int roundHalfToEven (float value) noexcept { return SkinScale::roundHalfToEven (value); }
    /** A window at `bounds` moved near an edge of `area` sticks to it (WindowPlacement). */
    static juce::Rectangle<int> snapToArea (juce::Rectangle<int> bounds, juce::Rectangle<int> area) noexcept
    {
        return WindowPlacement::snapToArea (bounds, area);
    }

    /** The folder the last export went to (empty text when none is known), and where to
        keep it: the save dialog opens there, else in the music folder's "Orvelle". */
    std::function<juce::String()> recallExportFolder;
    std::function<void (const juce::File& folder)> rememberExportFolder;

    //==============================================================================
    // juce::ApplicationCommandTarget
    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands (juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    bool perform (const InvocationInfo& info) override;

    //==============================================================================
    // juce::Component
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    bool hitTest (int x, int y) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    bool keyPressed (const juce::KeyPress& key) override;
    bool keyStateChanged (bool isKeyDown) override;
    void parentHierarchyChanged() override;

    /** The 30 Hz tick while the component has no window; public so tests can step it. */
    void timerCallback() override;

private:
    void initialise (SkinId initialSkin);
    /** The window showed a frame (JUCE's vertical-blank callback, at most timerHz a second
        once DisplayRefreshCap is applied): ticks, and stops the stand-in timer. */
    void frameShown();
    /** The work of a tick: the view's refresh, the preview device's idle count, the skin's
        activity, the status readout and the message plate. */
    void tick();
    void installCallbacks();
    /** Reports a missing output device, and asks for the first look at it once the window
        is up (the first tick): no audio device is touched before the window shows. */
    void watchPreviewDevice();
    /** Sizes this component (or its window) for the skin at `scale`, within the skin's limits. */
    void applySkinScale (float scale);
    std::unique_ptr<ExportFileChooser> makeExportFileChooser();
    /** Sets the status line; a result or an error also goes on the message plate. */
    void setStatusText (const juce::String& newText);
    /** `text`, or the capture error while capture has failed: the error outlasts the
        selection readout and "ALWAYS LISTENING" until capture runs again. */
    juce::String steadyStatusText (const juce::String& text) const;
    /** Sets a steady status line (a selection's description): the plate keeps its message. */
    void setSteadyStatusText (const juce::String& newText);
    void noteUserAction();
    void repaintMessagePlate (bool changed);
    juce::Rectangle<int> messagePlateArea() const;
    juce::Rectangle<int> messagePlateLimits() const;
    bool skinShowsMessagePlate() const noexcept;
    void togglePause();
    bool viewHasSelection() const noexcept;
    int designWidth() const noexcept;
    juce::Point<int> designSize() const noexcept;
    SkinResizeLimits resizeLimits() const noexcept;
    void repaintStatusStrip();
    bool skinHitTestsPerPixel() const noexcept;
    ControlTarget* findControl (const juce::Component* component) noexcept;

    EarlyCapture capture;
    AudioCaptureEngine& captureEngine { capture.getEngine() };
    ReplayWaveformComponent waveformView { captureEngine };
    std::unique_ptr<SkinDefinition> skin;
    std::unique_ptr<SkinDecorationComponent> decoration;
    SkinId currentSkinId = SkinId::kal;
    PreviewOutput previewOutput;
    juce::Component dragHandle;
    juce::Component resizeHandle;
    std::vector<ControlTarget> controls;
    std::optional<SkinControlAction> pressedAction;
    juce::Component* pressedControlComponent = nullptr;
    juce::ApplicationCommandManager* commandManager = nullptr;
    juce::String statusText { StatusTexts::alwaysListening };
    juce::String captureError;

    SkinFactory skinFactory;
    bool statusStripPainted = false;
    std::uint64_t tickCount = 0;
    juce::String paintedStatusText;
    bool paintedSelectionFlag = false;
    StatusTextLog statusLog;
    StatusMessagePlate messagePlate;
    juce::Rectangle<int> paintedPlateBounds;
    bool popupPress = false;
    float skinScale = SkinResizeLimits {}.initialScale;

    WindowPlacement placement { *this };
    WindowInputShape windowInput { *this,
                                   [this] (juce::Point<int> point) { return isInteractiveAtLocalPoint (point); } };
    MenuCommands menuCommands { dragHandle };
    KeyRouter keyRouter;
    double lastTickMs = 0.0;
    juce::VBlankAttachment frames { this, [this] { frameShown(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};

/*
 * Drives MainComponent's status line through capture states, waveform callbacks, keys, skin
 * controls and the mouse wheel, and follows the preview output device as it opens and closes.
 * Hosts come from makeKalHost with a stub capture. Helpers select a range and notify the view,
 * find a control by its action, and wait until the preview device is no longer busy. Several tests
 * point the sound server at nothing, or set StatusTextLog's environment variable so each status
 * change is appended to a file, and restore the environment once the host is gone. The start tests
 * check that capture starts before the skin is built and that a capture started earlier is taken
 * over rather than started again.
 */
#include "AppTestSupport.h"

#include "support/MessagePump.h"
#include "support/PulseServer.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

namespace
{
    // A kal-like skin plus a default recipe; no test in this file switches skin.
    std::unique_ptr<MainComponent> makeKalHost (
        AudioCaptureEngine::ImplementationFactory capture = StubCapture::running())
    {
        return std::make_unique<MainComponent> (SkinId::kal, capture,
                                                makeTestSkinFactory ({ kalLikeRecipe(), TestSkinRecipe {} }));
    }

    // Sets the range and then notifies the view, the pair every test here uses so the host hears
    // of the new selection.
    void select (MainComponent& host, int64_t start, int64_t end)
    {
        host.getWaveformView().selection.setRange (start, end);
        host.getWaveformView().notifySelectionChanged();
    }

    const MainComponent::ControlTarget& controlFor (MainComponent& host, SkinControlAction action)
    {
        for (const auto& control : host.getControls())
            if (control.action == action)
                return control;

        // Throws when the skin has no control for the action, so the test fails instead of getting
        // a reference to nothing.
        throw std::runtime_error ("no such control");
    }

    /** Waits until the preview device has carried out what it was asked (on its own thread)
        and its outcome reached the message thread. */
    bool previewDeviceSettled (const MainComponent& host)
    {
        // The device works on its own thread; the wait ends once isBusy is false, with 20000 given
        // as the limit to pumpMessagesUntil.
        return pumpMessagesUntil ([&] { return ! host.getPreviewOutput().isBusy(); }, 20000);
    }
} // namespace

TEST (MainComponentStatus, EngineStatesSetTheStatusLine)
{
    // A running state replaces the engine's text with ALWAYS LISTENING, while a failure keeps its
    // text as given, not upper-cased, behind the CAPTURE ERROR prefix.
    const struct
    {
        AudioCaptureEngine::State state;
        juce::String text, expected;
    } cases[] = {
        { AudioCaptureEngine::State::Running, "Capturing system audio", "ALWAYS LISTENING" },
        { AudioCaptureEngine::State::Failed, "Connecting to the sound server failed [pulse -1]: Connection refused",
          "CAPTURE ERROR: Connecting to the sound server failed [pulse -1]: Connection refused" },
    };

    for (const auto& c : cases)
    {
        auto host = makeKalHost (StubCapture::failing (c.state, c.text));
        // States arrive asynchronously, so the check pumps until the line matches and prints the
        // last text if it never does.
        EXPECT_TRUE (pumpMessagesUntil ([&] { return host->getStatusText() == c.expected; })) << host->getStatusText();
    }
}

TEST (MainComponentStatus, ViewCallbacksAndTheTimerFeedTheStatusLine)
{
    auto host = makeKalHost();
    // Lets the running state and the messages it posts arrive first, so the texts set below are
    // the ones checked.
    pumpMessagesUntil ([&] { return host->getCaptureEngine().getState() == AudioCaptureEngine::State::Running; });
    pumpMessagesFor (50);
    feedTone (host->getCaptureEngine(), 3.0);
    auto& view = host->getWaveformView();

    view.onStatusMessage ("Wav ready");
    EXPECT_EQ (host->getStatusText(), "WAV READY");

    select (*host, 48000, 96000);
    EXPECT_EQ (host->getStatusText(), view.getSelectionDescription());
    // From frame 48000 to 96000 is 48000 frames, read as 1.00s, that is one second at 48000 frames
    // per second.
    EXPECT_TRUE (host->getStatusText().endsWith ("1.00s"));

    view.onStatusMessage ("DRAG OUT TO CREATE WAV");
    // A view message replaces the description until the next tick puts it back.
    host->timerCallback(); // the description follows the selection
    EXPECT_EQ (host->getStatusText(), view.getSelectionDescription());

    view.clearSelection();
    EXPECT_EQ (host->getStatusText(), "ALWAYS LISTENING");
}

TEST (MainComponentStatus, KeysPauseClearAndPreview)
{
    auto host = makeKalHost();
    feedTone (host->getCaptureEngine(), 2.0);
    auto& engine = host->getCaptureEngine();

    // Space pauses; Ctrl+Space toggles as well, here resuming.
    EXPECT_TRUE (host->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_TRUE (engine.isPaused());
    EXPECT_EQ (host->getStatusText(), "SAMPLER PAUSED");
    EXPECT_TRUE (host->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_FALSE (engine.isPaused());
    EXPECT_EQ (host->getStatusText(), "ALWAYS LISTENING");

    // Shift+Space without a selection changes nothing, but is taken.
    EXPECT_TRUE (host->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_EQ (host->getStatusText(), "ALWAYS LISTENING");

    select (*host, 1000, 30000);
    EXPECT_TRUE (host->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_EQ (host->getStatusText(), "PREVIEWING SELECTION");

    // Cmd+Escape is refused and the selection stays; plain Escape clears it.
    EXPECT_FALSE (
        host->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::commandModifier, 0)));
    EXPECT_TRUE (host->getWaveformView().hasSelection());
    EXPECT_TRUE (host->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (host->getWaveformView().hasSelection());

    // Keys the host does not handle return false, so they can go elsewhere.
    EXPECT_FALSE (host->keyPressed (juce::KeyPress ('e')));
    EXPECT_FALSE (host->keyPressed (juce::KeyPress ('x', juce::ModifierKeys::commandModifier, 'x')));
}

TEST (MainComponentStatus, ControlActionsReportTheirResult)
{
    auto host = makeKalHost();
    feedTone (host->getCaptureEngine(), 2.0);

    // Each step clears the status first, so the text checked is what that one action wrote. Wave
    // scale goes 1, 2, 4, and zoom goes 1, 3, 6 and back to 1.
    const struct
    {
        SkinControlAction action;
        const char* expected;
    } steps[] = {
        { SkinControlAction::exportSelection, "SELECT AUDIO FIRST" },
        { SkinControlAction::toggleSnap, "SNAP ON" },
        { SkinControlAction::toggleSnap, "SNAP OFF" },
        { SkinControlAction::cycleWaveScale, "WAVEFORM DISPLAY 2X" },
        { SkinControlAction::cycleWaveScale, "WAVEFORM DISPLAY 4X" },
        { SkinControlAction::cycleZoom, "HORIZONTAL ZOOM 3X" },
        { SkinControlAction::cycleZoom, "HORIZONTAL ZOOM 6X" },
        { SkinControlAction::cycleZoom, "HORIZONTAL ZOOM 1X" },
        { SkinControlAction::togglePause, "SAMPLER PAUSED" },
        { SkinControlAction::togglePause, "ALWAYS LISTENING" },
        { SkinControlAction::preview, "ALWAYS LISTENING" },     // silent without a selection
        { SkinControlAction::normalize, "SELECT AUDIO FIRST" }, // the view answers
    };

    for (const auto& step : steps)
    {
        host->getWaveformView().onStatusMessage ("");
        host->performSkinControl (step.action);
        // Preview without a selection writes nothing, so the cleared line stays empty instead of
        // showing the table's text.
        if (step.action == SkinControlAction::preview)
            EXPECT_EQ (host->getStatusText(), "") << "preview without a selection";
        else
            EXPECT_EQ (host->getStatusText(), step.expected) << (int) step.action;
    }
}

TEST (MainComponentStatus, AControlFiresOnlyWhenReleasedOverIt)
{
    auto host = makeKalHost();
    auto& snap = *controlFor (*host, SkinControlAction::toggleSnap).component;

    host->mouseDown (mouseEventOn (snap, { 5, 5 }));
    // A press marks the control as pressed in the render state but does not act yet.
    EXPECT_EQ (host->getWaveformView().buildRenderState().pressedControl, SkinControlAction::toggleSnap);
    host->mouseUp (mouseEventOn (snap, { snap.getWidth() + 20, 5 })); // released outside: cancelled
    EXPECT_FALSE (host->getWaveformView().isSnapEnabled());
    EXPECT_FALSE (host->getWaveformView().buildRenderState().pressedControl.has_value());

    host->mouseDown (mouseEventOn (snap, { 5, 5 }));
    // A release inside the control, even a pixel from where it was pressed, toggles snap.
    host->mouseUp (mouseEventOn (snap, { 6, 6 }));
    EXPECT_TRUE (host->getWaveformView().isSnapEnabled());
    EXPECT_EQ (host->getStatusText(), "SNAP ON");
}

TEST (MainComponentStatus, WheelOverTheWaveScaleControlSetsTheDisplayScale)
{
    auto host = makeKalHost();
    auto& wave = *controlFor (*host, SkinControlAction::cycleWaveScale).component;
    juce::MouseWheelDetails wheel {};
    // One wheel step up; the first move gives 1 + 3 x 1 = 4X.
    wheel.deltaY = 1.0f;

    host->mouseWheelMove (mouseEventOn (wave, { 4, 4 }), wheel);
    EXPECT_EQ (host->getStatusText(), "WAVEFORM DISPLAY 4X"); // 1 + 3 x 1

    host->getWaveformView().onStatusMessage ("unchanged");
    // Over the drag handle the wheel does nothing, and the view's message stays as it was,
    // upper-cased.
    host->mouseWheelMove (mouseEventOn (host->getDragHandle(), { 4, 4 }), wheel);
    EXPECT_EQ (host->getStatusText(), "UNCHANGED");
}

TEST (MainComponentStatus, NoOutputDeviceSaysPreviewUnavailableAndRunsOn)
{
    // Saved so PULSE_SERVER can be put back after the host is gone.
    const juce::String server (std::getenv ("PULSE_SERVER"));
    PulseServer::pointAtNoServer();
    // Every status text as it was set: with a selection, the next tick puts the selection's
    // description back on the status line, so the line itself may have moved on already.
    const auto log = juce::File::createTempFile (".log");
    setenv (StatusTextLog::environmentVariable, log.getFullPathName().toRawUTF8(), 1);
    {
        auto host =
            makeKalHost (StubCapture::failing (AudioCaptureEngine::State::Starting, "Opening system audio input"));
        EXPECT_TRUE (pumpMessagesUntil ([&] { return host->getStatusText() == "PREVIEW AUDIO UNAVAILABLE"; }));

        feedTone (host->getCaptureEngine(), 1.0);
        select (*host, 100, 20000);
        host->previewSelection(); // the buffer is swapped; nothing is heard
        EXPECT_EQ (host->getStatusText(), "PREVIEWING SELECTION");
        EXPECT_TRUE (previewDeviceSettled (*host));
    }
    unsetenv (StatusTextLog::environmentVariable);
    setenv ("PULSE_SERVER", server.toRawUTF8(), 1);

    juce::StringArray lines;
    // The log is read only after the host is destroyed; the failed opening for the preview must be
    // logged after PREVIEWING SELECTION.
    lines.addLines (log.loadFileAsString().trimEnd());
    log.deleteFile();
    const auto previewing = lines.indexOf ("PREVIEWING SELECTION");
    ASSERT_GE (previewing, 0);
    EXPECT_GT (lines.indexOf ("PREVIEW AUDIO UNAVAILABLE", false, previewing), previewing)
        << "the failed opening for the preview is reported: " << lines.joinIntoString (" | ");
}

TEST (MainComponentStatus, TheTestHookAppendsEveryStatusChange)
{
    const auto log = juce::File::createTempFile (".log");
    setenv (StatusTextLog::environmentVariable, log.getFullPathName().toRawUTF8(), 1);
    {
        auto host = makeKalHost (StubCapture::failing (AudioCaptureEngine::State::Failed, "Broken"));
        pumpMessagesUntil ([&] { return host->getStatusText().startsWith ("CAPTURE ERROR"); });
        // Two spaces pause and then resume a host whose capture has failed.
        host->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey));
        host->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey));
    }
    unsetenv (StatusTextLog::environmentVariable);

    juce::StringArray lines;
    lines.addLines (log.loadFileAsString().trimEnd());
    log.deleteFile();
    // Resuming brings back the failure, not "ALWAYS LISTENING": capture is still broken.
    EXPECT_EQ (lines, juce::StringArray ({ "CAPTURE ERROR: Broken", "SAMPLER PAUSED", "CAPTURE ERROR: Broken" }));
}

TEST (MainComponentStatus, ThePreviewDeviceIsOpenOnlyAroundPreviews)
{
    // An idle output device would keep its audio thread and the sound server busy all
    // day: it opens for a preview and closes again once nothing has played for a while.
    auto host = makeKalHost();
    feedTone (host->getCaptureEngine(), 2.0);
    const auto& output = host->getPreviewOutput();
    EXPECT_FALSE (output.isBusy()) << "no device is touched before the first tick";
    host->timerCallback(); // the first look at the device
    ASSERT_TRUE (previewDeviceSettled (*host));
    // The first tick finds the device available but leaves it closed.
    EXPECT_TRUE (output.isAvailable());
    EXPECT_FALSE (output.isDeviceOpen());
    EXPECT_NE (host->getStatusText(), "PREVIEW AUDIO UNAVAILABLE");

    select (*host, 1000, 1480); // 10 ms: over long before the device is closed
    host->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys::shiftModifier, 0));
    EXPECT_EQ (host->getStatusText(), "PREVIEWING SELECTION");
    ASSERT_TRUE (previewDeviceSettled (*host));
    ASSERT_TRUE (output.isDeviceOpen());

    // Each pump ticks the timer so the host can see the device has been idle and close it; the
    // wait is limited to 20000.
    ASSERT_TRUE (pumpMessagesUntil (
        [&]
        {
            host->timerCallback();
            return ! output.isDeviceOpen() && ! output.isBusy();
        },
        20000));

    // The next preview opens it again.
    host->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys::shiftModifier, 0));
    ASSERT_TRUE (previewDeviceSettled (*host));
    EXPECT_TRUE (output.isDeviceOpen());
}

TEST (MainComponentStatus, ACaptureErrorOutlastsTheSelectionAndEscapeUntilCaptureRunsAgain)
{
    // The shared pointer lets the factory lambda hand back the StubCapture it made, so the test
    // can report a new state later.
    auto stub = std::make_shared<StubCapture*> (nullptr);
    const auto failing = StubCapture::failing (AudioCaptureEngine::State::Failed, "Connection refused");
    auto host = makeKalHost (
        [stub, failing] (AudioCaptureEngine& engine)
        {
            // The engine owns the stub through the returned unique_ptr; the test keeps only a raw
            // pointer to it.
            auto made = failing (engine);
            *stub = static_cast<StubCapture*> (made.get());
            return made;
        });
    const juce::String error ("CAPTURE ERROR: Connection refused");
    ASSERT_TRUE (pumpMessagesUntil ([&] { return host->getStatusText() == error; }));
    feedTone (host->getCaptureEngine(), 3.0);

    // Every way the steady texts come back leaves the error on the line.
    const struct
    {
        const char* name;
        std::function<void()> act;
    } steps[] = {
        { "a selection", [&] { select (*host, 48000, 96000); } },
        { "a timer tick with the selection", [&] { host->timerCallback(); } },
        { "Escape", [&] { host->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); } },
        { "pause and resume",
          [&]
          {
              host->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey));
              host->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey));
          } },
        { "the view's own resume", [&] { host->getWaveformView().onStatusMessage ("ALWAYS LISTENING"); } },
    };

    // Each step would bring back a steady text on a running host; with capture failed, every one
    // must leave the error.
    for (const auto& step : steps)
    {
        step.act();
        EXPECT_EQ (host->getStatusText(), error) << step.name;
    }

    // Capture runs again: the line follows the selection again.
    select (*host, 48000, 96000);
    (*stub)->report (AudioCaptureEngine::State::Running, "Capturing system audio");
    // After Running is reported the error gives way; the tick brings back the description, and
    // Escape then brings ALWAYS LISTENING.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return host->getStatusText() != error; }));
    host->timerCallback();
    EXPECT_EQ (host->getStatusText(), host->getWaveformView().getSelectionDescription());
    host->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_EQ (host->getStatusText(), "ALWAYS LISTENING");
}

TEST (MainComponentStatus, APreviewOpensTheOutputDeviceOnceTheServerIsThere)
{
    // No server at start-up: preview is unavailable. Once one answers, the next preview
    // opens the device instead of staying silent until a restart.
    const juce::String server (std::getenv ("PULSE_SERVER"));
    PulseServer::pointAtNoServer();
    auto host = makeKalHost();
    // The first tick tries the device while no server answers; the server variable is restored
    // only after that attempt has settled.
    host->timerCallback(); // the first look at the device
    ASSERT_TRUE (previewDeviceSettled (*host));
    setenv ("PULSE_SERVER", server.toRawUTF8(), 1);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return host->getStatusText() == "PREVIEW AUDIO UNAVAILABLE"; }));
    const auto& output = host->getPreviewOutput();
    ASSERT_FALSE (output.isDeviceOpen());

    feedTone (host->getCaptureEngine(), 2.0);
    select (*host, 1000, 30000);
    // A preview after the server is back opens the device and plays, without restarting the host.
    host->previewSelection();
    ASSERT_TRUE (previewDeviceSettled (*host));
    ASSERT_TRUE (output.isDeviceOpen());
    EXPECT_TRUE (output.isPlaying());
}

namespace
{
    /** A capture that runs a check of the host at the moment it is started. */
    class CheckedStartCapture : public StubCapture
    {
    public:
        // Stores the check and passes the state and text to be reported on to StubCapture.
        CheckedStartCapture (AudioCaptureEngine& owner, std::function<void()> check,
                             AudioCaptureEngine::State result = AudioCaptureEngine::State::Running,
                             juce::String text = "Capturing system audio")
            : StubCapture (owner, result, std::move (text)), onStart (std::move (check))
        {
        }

        void start() override
        {
            // The check runs before the stub's own start, so it sees the host as it is at the
            // moment capture begins.
            onStart();
            StubCapture::start();
        }

    private:
        std::function<void()> onStart;
    };
} // namespace

TEST (MainComponentStart, CaptureStartsBeforeTheSkinAndThePreviewDeviceAndItsStatesStillArrive)
{
    // Building a skin decodes its pictures and opening the preview device can take a
    // second or more: audio played meanwhile would be lost if capture waited for them.
    const juce::String server (std::getenv ("PULSE_SERVER"));
    PulseServer::pointAtNoServer(); // the preview device fails and says so at once
    const TestFolder folder;
    const auto log = folder.child ("status.log");
    setenv (StatusTextLog::environmentVariable, log.getFullPathName().toRawUTF8(), 1);

    auto events = std::make_shared<juce::StringArray>();
    // Capture's check records what the status log holds at its start; an empty log shows that no
    // status was set before capture began.
    const auto capture = [events, log] (AudioCaptureEngine& engine)
    {
        return std::make_unique<CheckedStartCapture> (
            engine,
            [events, log] { events->add ("capture starts; status so far: [" + log.loadFileAsString().trim() + "]"); });
    };
    const auto skins = makeTestSkinFactory ({ kalLikeRecipe(), TestSkinRecipe {} });
    // Wraps the test factory so the moment a skin is built is recorded.
    const auto recordingSkins = [events, skins] (SkinId id)
    {
        events->add ("skin built");
        return skins (id);
    };

    {
        MainComponent host (SkinId::kal, capture, recordingSkins);
        // Capture started first, with the log still empty, and the skin was built after it.
        ASSERT_GE (events->size(), 2);
        EXPECT_EQ ((*events)[0], "capture starts; status so far: []");
        EXPECT_EQ ((*events)[1], "skin built");
        const auto logged = [&log] (const juce::String& text)
        { return juce::StringArray::fromLines (log.loadFileAsString()).contains (text); };
        // Both the running state and the preview failure still reach the status log after
        // construction.
        EXPECT_TRUE (
            pumpMessagesUntil ([&] { return logged ("ALWAYS LISTENING") && logged ("PREVIEW AUDIO UNAVAILABLE"); }))
            << log.loadFileAsString();
        // The host is destroyed only after the preview device has settled.
        EXPECT_TRUE (previewDeviceSettled (host));
    }

    unsetenv (StatusTextLog::environmentVariable);
    setenv ("PULSE_SERVER", server.toRawUTF8(), 1);
}

TEST (MainComponentStart, TakesOverCaptureStartedBeforeItAndShowsWhatBecameOfIt)
{
    auto starts = std::make_shared<int> (0);
    // EarlyCapture starts capture with no window; its factory counts starts and reports a failure.
    EarlyCapture started (
        [starts] (AudioCaptureEngine& engine)
        {
            return std::make_unique<CheckedStartCapture> (
                engine, [starts] { ++*starts; }, AudioCaptureEngine::State::Failed, "Connection refused");
        });
    started.startOnce();
    pumpMessagesFor (50); // the failure is reported before any window exists
    auto* const engine = &started.getEngine();

    // The host takes over the already started capture by move.
    MainComponent host (SkinId::kal, std::move (started));
    EXPECT_EQ (&host.getCaptureEngine(), engine);
    EXPECT_EQ (*starts, 1); // not started a second time
    // The failure reported before the host existed still reaches the host's status line.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return host.getStatusText() == "CAPTURE ERROR: Connection refused"; }))
        << host.getStatusText();
}

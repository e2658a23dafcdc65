// The program's own X drag-and-drop source, dragged with the real pointer (xdotool) from a
// waveform view on screen to scripted drop targets: what a target receives, and what the
// view reports for targets that take, refuse, proxy, stay silent or never finish.

#include "support/ScopedEnvironment.h"
#include "support/ScopedTmpfs.h"
#include "support/TestFolder.h"
#include "support/ViewTestSupport.h"
#include "support/XdndTestTarget.h"
#include "tools/AudioFileExporter.h"
#include "view/ReplayWaveformComponent.h"
#include "view/XdndFileDragSource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace
{
    constexpr int selectionFrames = 48000;
    const juce::Rectangle<int> targetArea { 700, 400, 300, 200 };
    const juce::Point<int> emptyDesktop { 1100, 750 };
    const XdndDragSession::Timeouts shortTimeouts { 600, 1500 };

    /** A waveform view on screen with a selection, dragging through the program's own source
    (with short time-outs), recording its status texts. */
    struct DragScene
    {
        explicit DragScene (BackgroundWork& work = BackgroundWork::shared()) : engine (viewtest::makeEngine())
        {
            viewtest::feedConstant (*engine, 4 * selectionFrames, 0.3f);
            view = std::make_unique<ReplayWaveformComponent> (*engine, work);
            view->onStatusMessage = [this] (const juce::String& text) { statuses.add (text); };
            view->setExternalFileDragSource (std::make_unique<XdndFileDragSource> (shortTimeouts));
            view->setName (windowName);
            view->setBounds (100, 100, 580, 109);
            view->addToDesktop (0);
            view->setVisible (true);
            view->selection.setRange (selectionFrames, 2 * selectionFrames);
            viewtest::pumpFor (300);
        }

        ~DragScene() { view->removeFromDesktop(); }

        /** Presses inside the selection, drags to `end` and lets go there (with Escape first
        when `escape`), pumping the message loop and the target meanwhile; true once the
        drag has reported how it ended. */
        bool dragTo (juce::Point<int> end, XdndTestTarget* target, bool escape = false)
        {
            const auto press = view->getScreenPosition()
                + juce::Point<int> ((view->frameToX (selectionFrames) + view->frameToX (2 * selectionFrames)) / 2, 50);
            const auto at = [] (juce::Point<int> p)
            { return " mousemove " + juce::String (p.x) + " " + juce::String (p.y); };
            // (The window manager may still be mapping the window on a busy machine.)
            const juce::String script = "xdotool search --sync --onlyvisible --name ^" + juce::String (windowName) + "$"
                + at (press) + " sleep 0.3 mousedown 1 sleep 0.2" + at (press + juce::Point<int> (10, 0)) + " sleep 0.2"
                + at (press + juce::Point<int> (20, 0)) + " sleep 0.2" + at (end - juce::Point<int> (30, 10))
                + " sleep 0.2" + at (end - juce::Point<int> (10, 0)) + " sleep 0.2" + at (end) + " sleep 0.4"
                + (escape ? " key Escape sleep 0.3" : "") + " mouseup 1";
            const int before = statuses.size();
            juce::ChildProcess xdotool;

            if (! xdotool.start (script))
                return false;

            const auto ended = [this, before]
            {
                for (int i = before; i < statuses.size(); ++i)
                    if (statuses[i] == "WAV READY" || statuses[i] == "DROP NOT TAKEN"
                        || statuses[i] == "COULD NOT START FILE DRAG" || statuses[i].startsWith ("Unable to"))
                        return true;
                return false;
            };
            const bool done = viewtest::pumpUntil (
                [&]
                {
                    if (target != nullptr)
                        target->pump();
                    if (whilePumping)
                        whilePumping();
                    return ended() && ! xdotool.isRunning();
                },
                15000);

            // Whatever the target still says after the end changes nothing.
            viewtest::pumpUntil (
                [target]
                {
                    if (target != nullptr)
                        target->pump();
                    return false;
                },
                200);
            return done;
        }

        juce::String outcome() const { return statuses.strings.getLast(); }

        /** Runs on every turn of the wait while a drag goes on. */
        std::function<void()> whilePumping;

        static constexpr const char* windowName = "XdndDragScene";

        decltype (viewtest::makeEngine()) engine;
        std::unique_ptr<ReplayWaveformComponent> view;
        juce::StringArray statuses;
    };

    juce::String text (const juce::MemoryBlock& block) { return block.toString(); }
} // namespace

TEST (XdndDrag, AnAcceptingTargetGetsTheFileAsUriListAndPlainTextAndTheViewSaysWavReady)
{
    DragScene scene;
    XdndTestTarget::Behaviour slowButWilling;
    slowButWilling.statusDelayMs = 300; // longer than the pause between two moves
    XdndTestTarget target (targetArea, slowButWilling);
    ASSERT_TRUE (target.isOpen());

    ASSERT_TRUE (scene.dragTo (targetArea.getCentre(), &target)) << scene.statuses.joinIntoString (" | ");
    EXPECT_EQ (scene.outcome(), "WAV READY");

    const auto& seen = target.record();
    const auto file = AudioFileExporter::getLatestDragSource();
    EXPECT_EQ (seen.enterVersion, 5);
    EXPECT_TRUE (seen.typeListFlag) << "four types travel in XdndTypeList";
    EXPECT_EQ (seen.offeredTypes.joinIntoString (" "), "text/uri-list text/plain;charset=utf-8 UTF8_STRING text/plain");
    EXPECT_GT (seen.positions, 1);
    EXPECT_EQ (seen.positionsWhileStatusOwed, 0) << "one position at a time until the status comes";
    EXPECT_TRUE (seen.dropped);
    for (auto* type : { "TARGETS", "text/uri-list", "text/plain", "UTF8_STRING" })
        EXPECT_TRUE (seen.targetsAnswer.contains (type))
            << type << " missing from " << seen.targetsAnswer.joinIntoString (" ");
    EXPECT_EQ (text (seen.uriList), juce::URL (file).toString (false) + "\r\n");
    EXPECT_EQ (text (seen.plainText), file.getFullPathName());
    EXPECT_EQ (juce::URL (text (seen.uriList).trimEnd()).getLocalFile(), file);
    EXPECT_EQ (viewtest::readWav (file).frames(), selectionFrames);
    EXPECT_EQ (seen.messagesAtProxy, 0);
    EXPECT_TRUE (seen.everyMessageNamedTheWindow);
}

TEST (XdndDrag, WhatTheTargetAnswersDecidesWhatTheViewReports)
{
    struct Case
    {
        const char* name;
        XdndTestTarget::Behaviour behaviour;
        const char* status;
        bool dropped;
    };

    const auto with = [] (auto change)
    {
        XdndTestTarget::Behaviour b;
        change (b);
        return b;
    };
    const Case cases[] = {
        { "refuses", with ([] (auto& b) { b.accepts = false; }), "DROP NOT TAKEN", false },
        { "finished but did not take it", with ([] (auto& b) { b.finishedAccepted = false; }), "DROP NOT TAKEN", true },
        // Before version 5 XdndFinished carries no flag: finishing means taken.
        { "version 3",
          with (
              [] (auto& b)
              {
                  b.version = 3;
                  b.finishedAccepted = false;
              }),
          "WAV READY", true },
        { "through a proxy", with ([] (auto& b) { b.throughProxy = true; }), "WAV READY", true },
        { "never answers a position", with ([] (auto& b) { b.answersStatus = false; }), "DROP NOT TAKEN", false },
        // A target that read the data has it, said so or not; one that never read it has not.
        { "reads the data but never finishes", with ([] (auto& b) { b.sendsFinished = false; }), "WAV READY", true },
        { "neither reads the data nor finishes",
          with (
              [] (auto& b)
              {
                  b.sendsFinished = false;
                  b.readsData = false;
              }),
          "DROP NOT TAKEN", true },
    };

    // One view for every drag: each drag has to leave it ready for the next.
    DragScene scene;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        XdndTestTarget target (targetArea, c.behaviour);
        ASSERT_TRUE (target.isOpen());
        ASSERT_TRUE (scene.dragTo (targetArea.getCentre(), &target)) << scene.statuses.joinIntoString (" | ");
        EXPECT_EQ (scene.outcome(), c.status);

        const auto& seen = target.record();
        EXPECT_EQ (seen.enterVersion, juce::jmin (c.behaviour.version, 5));
        EXPECT_EQ (seen.dropped, c.dropped);
        EXPECT_EQ (seen.leaves, c.dropped ? 0 : 1);
        EXPECT_TRUE (seen.everyMessageNamedTheWindow) << "messages name the window under the pointer";

        if (c.behaviour.throughProxy)
        {
            EXPECT_EQ (seen.messagesAtWindow, 0) << "every message goes to the proxy";
        }

        if (c.dropped && c.behaviour.readsData)
        {
            EXPECT_EQ (text (seen.uriList),
                       juce::URL (AudioFileExporter::getLatestDragSource()).toString (false) + "\r\n");
        }
    }
}

TEST (XdndDrag, ReleasingOverNoTargetOrPressingEscapeIsNotTaken)
{
    DragScene scene;

    ASSERT_TRUE (scene.dragTo (emptyDesktop, nullptr)) << scene.statuses.joinIntoString (" | ");
    EXPECT_EQ (scene.outcome(), "DROP NOT TAKEN");
    EXPECT_TRUE (AudioFileExporter::getLatestDragSource().existsAsFile()) << "the file stays until the next drag";

    XdndTestTarget target (targetArea, {});
    ASSERT_TRUE (scene.dragTo (targetArea.getCentre(), &target, true)) << scene.statuses.joinIntoString (" | ");
    EXPECT_EQ (scene.outcome(), "DROP NOT TAKEN");
    EXPECT_EQ (target.record().leaves, 1);
    EXPECT_FALSE (target.record().dropped);

    // And the view still drags after both.
    ASSERT_TRUE (scene.dragTo (targetArea.getCentre(), &target)) << scene.statuses.joinIntoString (" | ");
    EXPECT_EQ (scene.outcome(), "WAV READY");
}

TEST (XdndDrag, TheDragStartsWhileTheFileIsWrittenAndTheTargetGetsTheDataOnceItIsComplete)
{
    // The one worker is busy until the test lets go, so the drag file waits to be written:
    // the drag must start anyway, and the target's request for the data must wait for it.
    constexpr auto heldAfterRequest = std::chrono::milliseconds (400);
    BackgroundWork work (1);
    auto release = std::make_shared<std::atomic<bool>> (false);
    ASSERT_TRUE (work.post (
        [release] (const std::atomic<bool>& stop) -> BackgroundWork::Completion
        {
            while (! *release && ! stop)
                std::this_thread::sleep_for (std::chrono::milliseconds (5));
            return {};
        }));

    DragScene scene (work);
    XdndTestTarget target (targetArea, {});
    ASSERT_TRUE (target.isOpen());

    bool enteredBeforeTheFileExisted = false, dataBeforeTheFileExisted = false;
    std::optional<std::chrono::steady_clock::time_point> askedAt;
    scene.whilePumping = [&]
    {
        const auto& seen = target.record();
        if (*release)
            return;
        if (seen.enterVersion != 0 && ! AudioFileExporter::getLatestDragSource().existsAsFile())
            enteredBeforeTheFileExisted = true;
        if (! seen.uriList.isEmpty())
            dataBeforeTheFileExisted = true;
        if (seen.dropped && ! seen.targetsAnswer.isEmpty() && ! askedAt)
            askedAt = std::chrono::steady_clock::now();
        if (askedAt && std::chrono::steady_clock::now() - *askedAt > heldAfterRequest)
            *release = true;
    };

    ASSERT_TRUE (scene.dragTo (targetArea.getCentre(), &target)) << scene.statuses.joinIntoString (" | ");
    *release = true;
    EXPECT_EQ (scene.outcome(), "WAV READY");
    EXPECT_TRUE (enteredBeforeTheFileExisted) << "the drag reached the target before the file was written";
    EXPECT_FALSE (dataBeforeTheFileExisted) << "the target got a name before the file was complete";

    const auto file = AudioFileExporter::getLatestDragSource();
    EXPECT_EQ (text (target.record().uriList), juce::URL (file).toString (false) + "\r\n");
    EXPECT_EQ (viewtest::readWav (file).frames(), selectionFrames);
}

TEST (XdndDrag, AFileThatCannotBeWrittenIsNeverHandedOverAndTheViewSaysWhy)
{
    // The drag files' folder on a disk too small for one second of audio.
    TestFolder scratch ("orvelle-xdnd");
    const auto disk = scratch.child ("runtime");
    ScopedTmpfs tmpfs (disk, "size=64k,mode=0700", false);
    if (! tmpfs.mounted())
        GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
    ScopedEnvironment runtime ("XDG_RUNTIME_DIR", disk.getFullPathName().toStdString());

    DragScene scene;
    XdndTestTarget target (targetArea, {});
    ASSERT_TRUE (target.isOpen());

    ASSERT_TRUE (scene.dragTo (targetArea.getCentre(), &target)) << scene.statuses.joinIntoString (" | ");
    EXPECT_EQ (scene.outcome(), "Unable to write the WAV file: the disk is full.");
    EXPECT_TRUE (target.record().uriList.isEmpty());
    EXPECT_TRUE (target.record().plainText.isEmpty());
    EXPECT_FALSE (AudioFileExporter::getLatestDragSource().existsAsFile());
    AudioFileExporter::cleanupTemporaryFiles();
}

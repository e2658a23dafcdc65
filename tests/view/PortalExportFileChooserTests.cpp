// The desktop's save dialog through the file chooser portal, against a stand-in portal on a
// private session bus (a real dbus-daemon), with the program's own dialog as the fallback.

#include "support/PortalStandIn.h"
#include "support/TestFolder.h"
#include "support/ViewTestSupport.h"
#include "view/PortalExportFileChooser.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
    // The name part is what the portal is offered; the folder given with it is replaced by the
    // start folder, as the checks below on current_folder and on the fallback's launch show.
    constexpr const char* proposedName = "AudioCapture_2026-12-18_00-30-00.wav";
    constexpr const char* dialogTitle = "Save selected audio";
    constexpr const char* pattern = "*.wav";
    // Used where the portal never answers, so the chooser gives up after 1500 ms instead of the
    // default.
    constexpr int shortAcceptTimeoutMs = 1500;
    // Upper bound on every wait in these tests.
    constexpr int answerWaitMs = 15000;

    /** The program's own dialog as the portal chooser sees it: records where it was asked
        to open and answers with a fixed file, later, as a dialog would. */
    struct RecordingFallback final : public ExportFileChooser
    {
        // launches refers to a log owned by ChooserRun, so a launch stays recorded after the
        // fallback object is gone.
        RecordingFallback (juce::Array<juce::File>& launchLog, juce::File answerFile)
            : launches (launchLog), answer (std::move (answerFile))
        {
        }

        void launch (const juce::String&, const juce::File& proposedFile, const juce::String&,
                     Completion completion) override
        {
            launches.add (proposedFile);
            // Answers later through the message loop, never inside launch, as a real dialog would;
            // the answer is copied into the callback.
            juce::MessageManager::callAsync ([completion, chosen = answer] { completion (chosen); });
        }

        juce::Array<juce::File>& launches;
        juce::File answer;
    };

    /** One chooser, its answer and everything it reported. */
    struct ChooserRun
    {
        // The chooser gets a real native window as its parent, whose handle it passes to the
        // portal.
        ChooserRun (const juce::String& busAddress, int acceptTimeoutMs = PortalSaveRequest::defaultAcceptTimeoutMs)
        {
            window.setBounds (100, 100, 300, 80);
            window.addToDesktop (0);
            window.setVisible (true);

            PortalExportFileChooser::Options options;
            options.window = &window;
            options.startFolder = startFolder.get();
            options.busAddress = busAddress;
            options.acceptTimeoutMs = acceptTimeoutMs;
            // Every fallback the chooser makes logs into fallbackLaunches and answers with
            // fallbackAnswer.
            options.makeFallback = [this]
            { return std::make_unique<RecordingFallback> (fallbackLaunches, fallbackAnswer); };
            options.onFolderChosen = [this] (const juce::File& folder) { rememberedFolders.add (folder); };
            chooser = std::make_unique<PortalExportFileChooser> (std::move (options));
        }

        // The chooser goes first, while its parent window is still on the desktop.
        ~ChooserRun()
        {
            chooser.reset();
            window.removeFromDesktop();
        }

        void launch()
        {
            // Proposes a file in "/elsewhere"; the tests check that both the portal and the
            // fallback are given the start folder instead.
            chooser->launch (dialogTitle, juce::File ("/elsewhere").getChildFile (proposedName), pattern,
                             [this] (std::optional<juce::File> chosen)
                             {
                                 // Counted so the tests can check that exactly one answer arrives.
                                 ++answers;
                                 answer = std::move (chosen);
                                 // The view lets go of its chooser inside the answer.
                                 chooser.reset();
                             });
        }

        // False when no answer arrives within answerWaitMs.
        bool waitForAnswer()
        {
            return viewtest::pumpUntil ([this] { return answers > 0; }, answerWaitMs);
        }

        TestFolder startFolder { "orvelle-portal" };
        TestFolder elsewhere { "orvelle-portal-chosen" };
        juce::Component window;
        // Members initialise in declaration order, so elsewhere exists before this file inside it
        // is named.
        juce::File fallbackAnswer = elsewhere.child ("from the fallback.wav");
        juce::Array<juce::File> fallbackLaunches;
        juce::Array<juce::File> rememberedFolders;
        std::unique_ptr<PortalExportFileChooser> chooser;
        int answers = 0;
        std::optional<juce::File> answer;
    };

    // portalFile: the answer is the portal's file; cancelled: an empty answer and no other dialog;
    // fallback: the program's own dialog opened and gave the answer.
    enum class Expect
    {
        portalFile,
        cancelled,
        fallback
    };

    struct PortalCase
    {
        const char* name;
        std::vector<std::string> standIn; // empty: no portal on the bus
        Expect expect;
        int acceptTimeoutMs = PortalSaveRequest::defaultAcceptTimeoutMs;
    };

    // The portal's file, with a space and a letter outside ASCII, comes percent-encoded.
    const juce::String chosenName = juce::String::fromUTF8 ("take one \xc3\xbc.wav");
} // namespace

TEST (PortalExportFileChooser, EveryPortalAnswerEndsInTheFileTheUserChoseOrInADialog)
{
    const PortalCase cases[] = {
        { "a chosen file", { "--answer=<chosen>" }, Expect::portalFile },
        { "cancelled", { "--cancel" }, Expect::cancelled },
        { "ended otherwise (response 2)", { "--response=2" }, Expect::fallback },
        { "the call refused", { "--fail" }, Expect::fallback },
        { "no answer to the call", { "--silent" }, Expect::fallback, shortAcceptTimeoutMs },
        { "no portal on the bus", {}, Expect::fallback },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh folder for each case, so the remembered folder can be compared with the chosen
        // file's parent.
        TestFolder chosenFolder { "orvelle-portal-answer" };
        const auto chosen = chosenFolder.child (chosenName);

        std::vector<std::string> arguments;
        for (auto argument : c.standIn)
            arguments.push_back (juce::String (argument).replace ("<chosen>", chosen.getFullPathName()).toStdString());

        // An empty argument list means a bus on which no portal is running.
        auto portal = c.standIn.empty() ? std::make_unique<PortalStandIn> (PortalStandIn::NoPortal {})
                                        : std::make_unique<PortalStandIn> (arguments);
        ASSERT_TRUE (portal->isReady());

        ChooserRun run (portal->busAddress(), c.acceptTimeoutMs);
        const auto startFolder = run.startFolder.get();
        const auto fallbackAnswer = run.fallbackAnswer;
        run.launch();
        ASSERT_TRUE (run.waitForAnswer());
        // Pumps on past the first answer so that a second, wrong answer would show in the count.
        viewtest::pumpFor (100);
        EXPECT_EQ (run.answers, 1) << "exactly one answer";

        switch (c.expect)
        {
        // The portal's answer is taken as is, no fallback opens, and the chosen file's folder is
        // remembered once.
        case Expect::portalFile:
            ASSERT_TRUE (run.answer.has_value());
            EXPECT_EQ (run.answer->getFullPathName(), chosen.getFullPathName());
            EXPECT_TRUE (run.fallbackLaunches.isEmpty());
            ASSERT_EQ (run.rememberedFolders.size(), 1);
            EXPECT_EQ (run.rememberedFolders[0], chosenFolder.get());
            break;
        case Expect::cancelled:
            EXPECT_FALSE (run.answer.has_value());
            EXPECT_TRUE (run.fallbackLaunches.isEmpty()) << "a cancel opens no other dialog";
            EXPECT_TRUE (run.rememberedFolders.isEmpty());
            break;
        // The fallback opens once, in the start folder with the proposed name; its answer is
        // passed on and one folder is remembered.
        case Expect::fallback:
            ASSERT_EQ (run.fallbackLaunches.size(), 1);
            EXPECT_EQ (run.fallbackLaunches[0], startFolder.getChildFile (proposedName))
                << "the fallback opens where the portal would have";
            EXPECT_EQ (run.answer, std::optional<juce::File> (fallbackAnswer));
            EXPECT_EQ (run.rememberedFolders.size(), 1);
            break;
        }

        // For the silent portal, giving up on the call must also close the request left open on
        // the portal.
        if (c.expect == Expect::fallback && ! c.standIn.empty() && c.standIn[0] == "--silent")
        {
            EXPECT_TRUE (viewtest::pumpUntil ([&portal] { return portal->closedRequests().size() == 1; }, answerWaitMs))
                << "the unanswered request is closed";
        }
    }
}

TEST (PortalExportFileChooser, WithoutAReachableBusTheProgramsOwnDialogOpens)
{
    TestFolder nowhere { "orvelle-portal-nobus" };
    // An empty address and a socket path in a folder where nothing listens; both must lead
    // straight to the fallback.
    const juce::String addresses[] = { "", "unix:path=" + nowhere.child ("no-bus-here").getFullPathName() };

    for (const auto& address : addresses)
    {
        SCOPED_TRACE (address.toStdString());
        ChooserRun run (address);
        run.launch();
        ASSERT_TRUE (run.waitForAnswer());
        EXPECT_EQ (run.fallbackLaunches.size(), 1);
        // Even without a bus, the fallback opens in the start folder.
        EXPECT_EQ (run.fallbackLaunches[0].getParentDirectory(), run.startFolder.get());
    }
}

TEST (PortalExportFileChooser, TheDialogIsAskedForOverTheWindowWithTheNameFolderAndFilter)
{
    TestFolder chosenFolder { "orvelle-portal-answer" };
    PortalStandIn portal ({ "--answer=" + chosenFolder.child ("x.wav").getFullPathName().toStdString() });
    ASSERT_TRUE (portal.isReady());

    ChooserRun run (portal.busAddress());
    run.launch();
    ASSERT_TRUE (run.waitForAnswer());

    const auto calls = portal.calls();
    ASSERT_EQ (calls.size(), 1);
    const auto& call = calls.getReference (0);

    // The parent window is given as "x11:" followed by the window id in hex, which must be the
    // native handle of the chooser's window.
    const auto parent = call["parent_window"].toString();
    EXPECT_TRUE (parent.startsWith ("x11:")) << parent;
    const auto windowId =
        static_cast<juce::pointer_sized_uint> (parent.fromFirstOccurrenceOf ("x11:", false, false).getHexValue64());
    EXPECT_EQ (windowId, reinterpret_cast<juce::pointer_sized_uint> (run.window.getPeer()->getNativeHandle()));
    EXPECT_EQ (call["title"].toString(), dialogTitle);

    // Only the proposed file's name is sent as current_name.
    EXPECT_EQ (PortalStandIn::option (call, "current_name").toString(), proposedName);
    EXPECT_EQ (PortalStandIn::option (call, "accept_label").toString(), PortalExportFileChooser::acceptLabel);
    EXPECT_TRUE (static_cast<bool> (PortalStandIn::option (call, "modal")));
    // A non-empty handle_token must be sent.
    EXPECT_TRUE (PortalStandIn::option (call, "handle_token").toString().isNotEmpty());

    // A byte array ending in NUL, as the portal reads paths.
    const auto* folderBytes = PortalStandIn::option (call, "current_folder").getArray();
    ASSERT_NE (folderBytes, nullptr);
    std::string folder;
    // Rebuilds the path string one element at a time.
    for (const auto& byte : *folderBytes)
        folder.push_back (static_cast<char> (static_cast<int> (byte)));
    ASSERT_FALSE (folder.empty());
    // The path must end in a NUL byte, which is removed before comparing it with the start folder.
    EXPECT_EQ (folder.back(), '\0');
    folder.pop_back();
    EXPECT_EQ (folder, run.startFolder.get().getFullPathName().toStdString());

    // One filter, a name with a list of one (kind, pattern) pair.
    const auto filters = PortalStandIn::option (call, "filters");
    ASSERT_EQ (filters.size(), 1);
    EXPECT_EQ (filters[0][0].toString(), PortalExportFileChooser::filterName);
    ASSERT_EQ (filters[0][1].size(), 1);
    EXPECT_EQ (static_cast<int> (filters[0][1][0][0]), 0) << "a glob pattern";
    EXPECT_EQ (filters[0][1][0][1].toString(), pattern);
}

TEST (PortalExportFileChooser, AChooserDestroyedWhileTheDialogIsOpenClosesItAndAnswersNothing)
{
    PortalStandIn portal ({ "--cancel", "--delay-ms=600000" });
    ASSERT_TRUE (portal.isReady());

    ChooserRun run (portal.busAddress());
    run.launch();
    // Waits until the portal has received the call.
    ASSERT_TRUE (viewtest::pumpUntil ([&portal] { return portal.calls().size() == 1; }, answerWaitMs));
    // The portal has the call; its reply may still be on the way.
    viewtest::pumpFor (300);

    // Destroying the chooser while the request is open must close the request under the handle the
    // portal received.
    run.chooser.reset();
    const auto handle = portal.calls().getReference (0)["handle"].toString();
    EXPECT_TRUE (
        viewtest::pumpUntil ([&portal, &handle] { return portal.closedRequests().contains (handle); }, answerWaitMs));
    viewtest::pumpFor (200);
    // A destroyed chooser answers nothing and opens no fallback.
    EXPECT_EQ (run.answers, 0);
    EXPECT_TRUE (run.fallbackLaunches.isEmpty());
}

TEST (PortalExportFileChooser, APortalTooSlowToStartGivesWayToTheProgramsDialogAndShowsNoDialogOfItsOwn)
{
    // The portal takes 3000 ms to start, longer than the 1500 ms accept timeout, so the fallback
    // opens first.
    constexpr int slowStartMs = 3000;
    constexpr int lateAnswerMs = 1000;
    TestFolder chosenFolder { "orvelle-portal-answer" };
    PortalStandIn portal ({ "--answer=" + chosenFolder.child ("late.wav").getFullPathName().toStdString(),
                            "--delay-ms=" + std::to_string (lateAnswerMs),
                            "--start-delay-ms=" + std::to_string (slowStartMs) },
                          PortalStandIn::Start::onDemand);
    ASSERT_TRUE (portal.isReady());

    ChooserRun run (portal.busAddress(), shortAcceptTimeoutMs);
    run.launch();
    ASSERT_TRUE (run.waitForAnswer());
    EXPECT_EQ (run.fallbackLaunches.size(), 1);

    // The bus started the portal for the call; by then the call is withdrawn (the bus
    // drops what a closed connection left waiting), or closed right after it.
    ASSERT_TRUE (viewtest::pumpUntil ([&portal] { return portal.hasStarted(); }, answerWaitMs));
    // Waits twice the late answer's delay so any reply has arrived; every request the portal saw
    // must be closed, and the chooser still answered once.
    viewtest::pumpFor (lateAnswerMs * 2);
    for (const auto& call : portal.calls())
        EXPECT_TRUE (portal.closedRequests().contains (call["handle"].toString())) << "a dialog left open";
    EXPECT_EQ (run.answers, 1);
}

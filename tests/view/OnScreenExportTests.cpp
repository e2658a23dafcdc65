// The real save dialog above an always-on-top window, and a real file drag, on the X
// display with a window manager that this test program starts for itself.

#include "support/ViewTestSupport.h"
#include "support/XdndTestTarget.h"
#include "tools/AudioFileExporter.h"
#include "view/ReplayWaveformComponent.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    // Searches the component tree depth first and returns the first descendant of type Type,
    // testing each child before looking inside it, or nullptr when nothing matches.
    template <typename Type>
    Type* findChild (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* found = dynamic_cast<Type*> (child))
                return found;
            if (auto* deeper = findChild<Type> (*child))
                return deeper;
        }
        return nullptr;
    }

    /** A display with a window manager: JUCE's X11 windows need the EWMH atoms a window
        manager creates (on a bare X server it fails with BadAtom). */
    bool haveManagedDisplay()
    {
        // With no DISPLAY set there is no X server to ask, so the check fails without starting
        // xprop.
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            return false;
        juce::ChildProcess xprop;
        // Failing to start xprop counts the same as having no window manager.
        if (! xprop.start ("xprop -root _NET_SUPPORTING_WM_CHECK"))
            return false;
        // xprop prints a "window id" line only when a window manager has set this property on the
        // root window.
        return xprop.readAllProcessOutput().contains ("window id");
    }

    // The save dialog is a top-level window of its own, so it is looked for among the desktop's
    // components rather than inside the view; returns the first one found, or nullptr.
    juce::FileChooserDialogBox* openDialog()
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* dialog = dynamic_cast<juce::FileChooserDialogBox*> (desktop.getComponent (i)))
                return dialog;
        return nullptr;
    }

    /** A waveform view in a window of its own over `frames` frames of steady audio,
        recording every status text it shows. */
    struct OnScreenView
    {
        // engine is declared before view, so it is built and fed before the view that refers to
        // it, and members are destroyed in the reverse order, view first.
        explicit OnScreenView (int frames) : engine (viewtest::makeEngine())
        {
            viewtest::feedConstant (*engine, frames, 0.3f);
            view = std::make_unique<ReplayWaveformComponent> (*engine);
            view->onStatusMessage = [this] (const juce::String& text) { statuses.add (text); };
            // A fixed place on screen; the drag test works out its pointer positions from this
            // window's screen position.
            view->setBounds (100, 100, 580, 109);
            view->addToDesktop (0);
        }

        // Takes the native window away before the view and engine members are destroyed.
        ~OnScreenView() { view->removeFromDesktop(); }

        decltype (viewtest::makeEngine()) engine;
        std::unique_ptr<ReplayWaveformComponent> view;
        juce::StringArray statuses;
    };
}

TEST (OnScreenExport, TheSaveDialogShowsAboveTheAlwaysOnTopWindowAndKeepsTheWorkingFolder)
{
    ASSERT_TRUE (haveManagedDisplay()) << "no X display with a window manager";

    // 96000 frames; the selection 1000..49000 below spans 49000 - 1000 = 48000 frames, the length
    // checked in the saved file.
    OnScreenView screen (96000);
    auto& view = *screen.view;
    auto& statuses = screen.statuses;
    // With the view always on top, the dialog shows above it only if it is made always-on-top too,
    // which is checked below.
    view.setAlwaysOnTop (true);
    view.setVisible (true);
    view.selection.setRange (1000, 49000);

    // Kept to show that opening the dialog and saving leave the process's working folder
    // unchanged.
    const auto workingFolder = juce::File::getCurrentWorkingDirectory();
    juce::TemporaryFile folderHolder;
    const auto folder = folderHolder.getFile();
    folder.createDirectory();

    view.exportSelection();
    // The dialog appears only once the message loop has run, so the loop is pumped until it is on
    // the desktop and showing, or the 10000 limit passes.
    ASSERT_TRUE (viewtest::pumpUntil ([] { return openDialog() != nullptr && openDialog()->isShowing(); }, 10000));
    auto* dialog = openDialog();
    EXPECT_TRUE (dialog->isAlwaysOnTop());
    EXPECT_EQ (dialog->getName(), "Save selected audio");
    EXPECT_EQ (juce::File::getCurrentWorkingDirectory(), workingFolder);

    auto* browser = findChild<juce::FileBrowserComponent> (*dialog);
    ASSERT_NE (browser, nullptr);
    EXPECT_TRUE (browser->getSelectedFile (0).getFileName().startsWith ("AudioCapture_"));
    // The typed name ends in .aiff; the status below shows the export wrote typed.wav instead.
    browser->setRoot (folder);
    browser->setFileName ("typed.aiff");
    // Ends the dialog as its save button would.
    dialog->exitModalState (1);

    ASSERT_TRUE (viewtest::pumpUntil ([&statuses] { return statuses.contains ("EXPORTED typed.wav"); }));
    EXPECT_EQ (viewtest::readWav (folder.getChildFile ("typed.wav")).frames(), 48000);
    EXPECT_EQ (juce::File::getCurrentWorkingDirectory(), workingFolder);
    // Once answered, the dialog is gone from the desktop.
    EXPECT_EQ (openDialog(), nullptr);

    folder.deleteRecursively();
}

TEST (OnScreenExport, DraggingOutOfTheSelectionHandsAFileToTheWindowSystem)
{
    ASSERT_TRUE (haveManagedDisplay()) << "no X display with a window manager";

    // The selection 1440000..2000000 spans 560000 frames, the length the dropped file must hold.
    OnScreenView screen (2880000);
    auto& view = *screen.view;
    auto& statuses = screen.statuses;
    view.setVisible (true);
    view.selection.setRange (1440000, 2000000);
    // Gives the window time to be mapped and shown before real pointer events arrive.
    viewtest::pumpFor (500);

    const auto origin = view.getScreenPosition();
    const int pressX = origin.x + 340;
    const int pressY = origin.y + 50;
    juce::ChildProcess xdotool;
    // Presses inside the view, moves 10 and then 20 pixels to start the drag, then moves to (900,
    // 600), inside the target window spanning 800..1000 by 500..700, and releases there.
    const juce::String script = "xdotool mousemove " + juce::String (pressX) + " " + juce::String (pressY)
        + " sleep 0.3 mousedown 1 sleep 0.2" + " mousemove " + juce::String (pressX + 10) + " " + juce::String (pressY)
        + " sleep 0.2" + " mousemove " + juce::String (pressX + 20) + " " + juce::String (pressY) + " sleep 0.2"
        + " mousemove 900 600 sleep 0.3 mouseup 1";
    // A window that takes drops where the pointer lets go (the view's own drag source only
    // says "WAV READY" when a target took the file).
    XdndTestTarget target ({ 800, 500, 200, 200 }, {});
    ASSERT_TRUE (xdotool.start (script));
    // The target's X events are handled on every check while the loop pumps; on failure every
    // status seen is printed, joined by " | ".
    ASSERT_TRUE (viewtest::pumpUntil (
        [&statuses, &target]
        {
            target.pump();
            return statuses.contains ("WAV READY");
        },
        15000))
        << statuses.joinIntoString (" | ");
    // Lets xdotool finish before the test ends, so it moves no pointer afterwards.
    EXPECT_TRUE (viewtest::pumpUntil ([&xdotool] { return ! xdotool.isRunning(); }, 5000));
    EXPECT_TRUE (target.record().dropped);

    EXPECT_TRUE (statuses.contains ("DRAG OUT TO CREATE WAV"));
    EXPECT_FALSE (statuses.contains ("COULD NOT START FILE DRAG"));
    // The file handed to the window system holds the whole selection, 2000000 - 1440000 = 560000
    // frames.
    const auto dropped = AudioFileExporter::getLatestDragSource();
    EXPECT_TRUE (dropped.existsAsFile());
    EXPECT_EQ (viewtest::readWav (dropped).frames(), 560000);
}

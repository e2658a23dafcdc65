// A tiny drop target for the end-to-end tests: a window that accepts dropped files and
// prints one line per dropped file, "filesDropped <path>", on standard output.
//
//   orvelle_drop_target <x> <y> <width> <height>

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
    // Accepts every file drag, whatever the file list holds, and paints itself one solid colour so
    // the drop zone is visible across the whole window.
    class DropArea : public juce::Component, public juce::FileDragAndDropTarget
    {
    public:
        bool isInterestedInFileDrag (const juce::StringArray&) override { return true; }

        // The drop position is ignored. std::endl flushes after each path, so a process reading
        // this program's output sees each line as soon as it is written.
        void filesDropped (const juce::StringArray& files, int, int) override
        {
            for (const auto& file : files)
                std::cout << "filesDropped " << file << std::endl;
        }

        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff2266aa)); }
    };

    class DropTargetApplication : public juce::JUCEApplication
    {
    public:
        const juce::String getApplicationName() override { return "DropTarget"; }
        const juce::String getApplicationVersion() override { return "1"; }
        // Allowing more than one instance means a second launch is not refused while a copy is
        // already running.
        bool moreThanOneInstanceAllowed() override { return true; }

        void initialise (const juce::String&) override
        {
            const auto args = getCommandLineParameterArray();
            // Reads the integer argument at the given index, or uses the fallback when fewer
            // arguments were passed. For example, with only "10 20" given, the window is placed at
            // 10,20 with the default size of 300 x 200.
            const auto arg = [&args] (int index, int fallback)
            { return index < args.size() ? args[index].getIntValue() : fallback; };

            window = std::make_unique<juce::DocumentWindow> ("DropTarget", juce::Colours::black, 0, false);
            window->setUsingNativeTitleBar (false);
            // With no title bar, the drop area fills the whole rectangle given on the command
            // line.
            window->setTitleBarHeight (0);
            window->setContentOwned (new DropArea(), false);
            window->setBounds (arg (0, 50), arg (1, 500), arg (2, 300), arg (3, 200));
            window->addToDesktop();
            window->setVisible (true);
            // "ready" is printed only after the window is on the desktop and visible, so a reader
            // can wait for this line before dragging onto it.
            std::cout << "ready" << std::endl;
        }

        // Resetting the pointer destroys the window, and with it the DropArea it owns, before the
        // application exits.
        void shutdown() override { window = nullptr; }

    private:
        std::unique_ptr<juce::DocumentWindow> window;
    };
} // namespace

START_JUCE_APPLICATION (DropTargetApplication)

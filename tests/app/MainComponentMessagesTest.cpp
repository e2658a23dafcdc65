/*
 * Checks how MainComponent shows passing messages and its context menu. Status messages from the
 * waveform view go onto a message plate, upper-cased, unless the skin paints status itself. An
 * ordinary error stays until the user's next press or key. A capture error outlasts keys, presses
 * and timer ticks and gives way only to a new message. The on-screen tests put the host on the
 * desktop with a recording menu model and a command manager that holds quit. They then check that
 * a right click anywhere, or Shift+F10, opens the menu and does nothing else, and that the menu
 * lists the model's menus, a separator and quit.
 */
#include "AppTestSupport.h"

#include "skins/SkinRegistry.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
    // Right-button modifiers for the made-up presses, so the host treats them as context-menu
    // clicks.
    const auto rightButton = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);

    // The host knows only the one recipe and starts on that recipe's id.
    std::unique_ptr<MainComponent> makeHost (TestSkinRecipe recipe = kalLikeRecipe(),
                                             AudioCaptureEngine::ImplementationFactory capture = StubCapture::running())
    {
        return std::make_unique<MainComponent> (recipe.id, capture, makeTestSkinFactory ({ recipe }));
    }

    /** Two menus, like the application's, that record what was chosen. */
    struct RecordingMenus : public juce::MenuBarModel
    {
        juce::StringArray getMenuBarNames() override { return { "A", "B" }; }
        juce::PopupMenu getMenuForIndex (int index, const juce::String&) override
        {
            juce::PopupMenu menu;
            menu.addItem (100 + index, "item");
            return menu;
        }
        // Records the chosen id, which is 100 plus the menu's index; the right-click test expects
        // none to be recorded.
        void menuItemSelected (int id, int) override { chosen.add (id); }
        juce::Array<int> chosen;
    };

    /** What JUCE's application object offers for the quit command. */
    struct QuitTarget : public juce::ApplicationCommandTarget
    {
        // Ends the command chain here, so the manager finds quit only on this target.
        juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
        void getAllCommands (juce::Array<juce::CommandID>& ids) override
        {
            ids.add (juce::StandardApplicationCommandIDs::quit);
        }
        void getCommandInfo (juce::CommandID, juce::ApplicationCommandInfo& info) override
        {
            info.setInfo ("Quit", "Quits the application", "Application", 0);
            // Command+Q as the default key; the menu test reads it back as ctrl + Q.
            info.addDefaultKeypress ('q', juce::ModifierKeys::commandModifier);
        }
        bool perform (const InvocationInfo&) override { return true; }
    };

    /** The host on screen with menus and commands attached, as the application sets it up. */
    struct OnScreenHost
    {
        // Registers quit before the host attaches the manager, then places the host at 40,40 on
        // the desktop and pumps messages so it is shown before anything is pressed.
        explicit OnScreenHost (TestSkinRecipe recipe = kalLikeRecipe()) : host (makeHost (recipe))
        {
            commands.registerAllCommandsForTarget (&quit);
            host->attachCommandManager (commands);
            host->setPopupMenuModel (&menus);
            host->setTopLeftPosition (40, 40);
            host->addToDesktop (0);
            host->setVisible (true);
            pumpMessagesFor (100);
        }

        // Closes any menu and lets the dismissal run before unhooking the command target and the
        // menu model. `host` is declared last, so it is destroyed before the menus, the manager
        // and the target it points at.
        ~OnScreenHost()
        {
            juce::PopupMenu::dismissAllActiveMenus();
            pumpMessagesFor (50);
            commands.setFirstCommandTarget (nullptr);
            host->setPopupMenuModel (nullptr);
            host->removeFromDesktop();
        }

        QuitTarget quit;
        juce::ApplicationCommandManager commands;
        RecordingMenus menus;
        std::unique_ptr<MainComponent> host;
    };

    /** The average brightness and opacity of the host's pixels inside `area`. */
    std::pair<float, float> meanBrightnessAndAlpha (MainComponent& host, juce::Rectangle<int> area)
    {
        // Snapshots the whole host, children included, at scale 1, so pixel positions are host
        // coordinates.
        const auto image = host.createComponentSnapshot (host.getLocalBounds(), true, 1.0f);
        float brightness = 0.0f, alpha = 0.0f;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto pixel = image.getPixelAt (x, y);
                brightness += pixel.getBrightness();
                alpha += pixel.getFloatAlpha();
            }
        // jmax keeps the divisor at least 1, so an empty area gives means of 0 instead of dividing
        // by zero.
        const auto count = (float) juce::jmax (1, area.getWidth() * area.getHeight());
        return { brightness / count, alpha / count };
    }
} // namespace

TEST (MainComponentMessages, ResultsAndErrorsGoOnThePlateUnlessTheSkinShowsThemItself)
{
    auto host = makeHost();
    auto& view = host->getWaveformView();
    EXPECT_TRUE (host->getMessagePlateText().isEmpty());

    // Lower-case text comes back upper-cased on the plate, and the plate gets a non-empty area.
    view.onStatusMessage ("Wav ready");
    EXPECT_EQ (host->getMessagePlateText(), "WAV READY");
    EXPECT_FALSE (host->getMessagePlateBounds().isEmpty());

    host->performSkinControl (SkinControlAction::exportSelection); // no selection
    EXPECT_EQ (host->getMessagePlateText(), "SELECT AUDIO FIRST");
    host->performSkinControl (SkinControlAction::togglePause); // a steady state leaves the error up
    EXPECT_EQ (host->getStatusText(), "SAMPLER PAUSED");
    EXPECT_EQ (host->getMessagePlateText(), "SELECT AUDIO FIRST");

    // The user's next press or key ends an error.
    host->mouseDown (mouseEventOn (host->getDragHandle(), { 3, 3 }));
    host->mouseUp (mouseEventOn (host->getDragHandle(), { 3, 3 }));
    EXPECT_TRUE (host->getMessagePlateText().isEmpty());
    view.onStatusMessage ("Could not write the file");
    EXPECT_EQ (host->getMessagePlateText(), "COULD NOT WRITE THE FILE");
    host->keyStateChanged (true);
    EXPECT_TRUE (host->getMessagePlateText().isEmpty());

    // A selection's description is steady: not on the plate.
    feedTone (host->getCaptureEngine(), 2.0);
    view.selection.setRange (1000, 49000);
    view.notifySelectionChanged();
    // The tick puts the selection's description, ending in seconds, on the status line; it stays
    // off the plate.
    host->timerCallback();
    EXPECT_TRUE (host->getStatusText().endsWith ("s"));
    EXPECT_TRUE (host->getMessagePlateText().isEmpty());

    auto selfPainting = kalLikeRecipe();
    // A skin that paints its own status keeps the text on the status line, and the plate stays
    // empty with no bounds.
    selfPainting.paintsStatus = true;
    auto other = makeHost (selfPainting);
    other->getWaveformView().onStatusMessage ("WAV READY");
    EXPECT_EQ (other->getStatusText(), "WAV READY");
    EXPECT_TRUE (other->getMessagePlateText().isEmpty());
    EXPECT_TRUE (other->getMessagePlateBounds().isEmpty());
}

TEST (MainComponentMessages, ACaptureFailureStaysOnThePlateUntilCaptureRuns)
{
    auto host = makeHost (
        kalLikeRecipe(),
        StubCapture::failing (AudioCaptureEngine::State::Failed, "PulseAudioConnect failed: Connection refused"));
    // The failure arrives asynchronously, so messages are pumped until the plate fills; its text
    // is upper-cased behind the CAPTURE ERROR prefix.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return host->getMessagePlateText().isNotEmpty(); }));
    EXPECT_EQ (host->getMessagePlateText(), "CAPTURE ERROR: PULSEAUDIOCONNECT FAILED: CONNECTION REFUSED");

    // A key, a press and release, and a timer tick each clear an ordinary error, but here the
    // capture error stays.
    host->keyStateChanged (true);
    host->mouseDown (mouseEventOn (host->getDragHandle(), { 3, 3 }));
    host->mouseUp (mouseEventOn (host->getDragHandle(), { 3, 3 }));
    host->timerCallback();
    EXPECT_EQ (host->getMessagePlateText(), "CAPTURE ERROR: PULSEAUDIOCONNECT FAILED: CONNECTION REFUSED");

    // Only a new message takes its place.
    host->getWaveformView().onStatusMessage ("SNAP ON");
    EXPECT_EQ (host->getMessagePlateText(), "SNAP ON");
}

TEST (MainComponentMessages, BothSkinsPaintThePlateOverTheirLowerPlotEdgeInsideTheWindow)
{
    // Each real skin is tried at widths 387, 580 and 1160 (scale one third, one half and one),
    // with the height from its design ratio.
    for (const auto id : { SkinId::kal, SkinId::punkDog })
        for (const auto width : { 387, 580, 1160 })
        {
            MainComponent host (id, StubCapture::running(), SkinRegistry::create);
            const auto size = host.getSkin()->designSize();
            host.setSize (width, juce::roundToInt ((float) size.y * (float) width / (float) size.x));
            SCOPED_TRACE (host.getSkin()->displayName() + " at width " + juce::String (width));

            // A long message must still fit in a plate that lies inside the window and covers at
            // most a sixth of it.
            host.getWaveformView().onStatusMessage ("Could not create the file /home/user/Desktop/a.wav");
            const auto plate = host.getMessagePlateBounds();
            ASSERT_FALSE (plate.isEmpty());
            EXPECT_TRUE (host.getLocalBounds().contains (plate)) << plate.toString();
            // It hides little of the skin: at most a sixth of the window's area.
            EXPECT_LE (plate.getWidth() * plate.getHeight(), host.getWidth() * host.getHeight() / 6);

            // Opaque and dark where it is drawn (a cut-away window keeps it), and not there without a message.
            const auto inner = plate.reduced (plate.getHeight() / 3);
            // Shrinking by a third of the plate's height keeps the samples off the plate's border;
            // the mean there must be nearly opaque and dark.
            const auto [brightness, alpha] = meanBrightnessAndAlpha (host, inner);
            EXPECT_GT (alpha, 0.95f);
            EXPECT_LT (brightness, 0.45f);

            host.keyStateChanged (true);
            EXPECT_TRUE (host.getMessagePlateText().isEmpty());
            // With the message cleared, the same pixels must look different, which shows that the
            // dark fill came from the plate.
            const auto before = meanBrightnessAndAlpha (host, inner);
            EXPECT_NE (before.first, brightness);
        }
}

TEST (MainComponentMessages, ARightClickAnywhereOpensTheMenuAndChangesNothingElse)
{
    OnScreenHost screen;
    auto& host = *screen.host;
    auto& view = host.getWaveformView();
    feedTone (host.getCaptureEngine(), 3.0);
    view.selection.setRange (1000, 49000);
    view.notifySelectionChanged();
    const auto selectionBefore = std::make_pair (view.selection.startFrame, view.selection.endFrame);

    std::vector<juce::Component*> targets { &view, &host.getDragHandle(), &host.getResizeHandle() };
    for (const auto& control : host.getControls())
        targets.push_back (control.component.get());

    for (auto* target : targets)
    {
        SCOPED_TRACE (target == &view ? "waveform" : target == &host.getDragHandle() ? "drag handle" : "a control");
        const auto status = host.getStatusText();
        const auto bounds = host.getScreenBounds();
        // Each press lands at the target's centre, in the target's own coordinates, with the right
        // button.
        const auto press = mouseEventOn (*target, target->getLocalBounds().getCentre(), rightButton);

        // JUCE calls the component's own handler, then its listeners (the host).
        if (target == &view)
            view.mouseDown (press);
        host.mouseDown (press);
        EXPECT_TRUE (host.isContextMenuOpen());
        if (target == &view)
        {
            view.mouseDrag (press);
            view.mouseUp (press);
        }
        // The drag and release after the menu opened must not select, pause, snap, change status,
        // move the window or leave a control pressed.
        host.mouseDrag (press);
        host.mouseUp (press);

        EXPECT_EQ (std::make_pair (view.selection.startFrame, view.selection.endFrame), selectionBefore);
        EXPECT_FALSE (host.getCaptureEngine().isPaused());
        EXPECT_FALSE (view.isSnapEnabled());
        EXPECT_EQ (host.getStatusText(), status);
        EXPECT_EQ (host.getScreenBounds(), bounds);
        EXPECT_FALSE (view.buildRenderState().pressedControl.has_value());

        // Dismissal is asynchronous, so messages are pumped until the host reports the menu closed
        // before the next target is tried.
        juce::PopupMenu::dismissAllActiveMenus();
        ASSERT_TRUE (pumpMessagesUntil ([&] { return ! host.isContextMenuOpen(); }));
    }
    // None of the clicks chose a menu item.
    EXPECT_TRUE (screen.menus.chosen.isEmpty());

    // The keyboard's way to the same menu.
    EXPECT_TRUE (host.keyPressed (juce::KeyPress (juce::KeyPress::F10Key, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE (host.isContextMenuOpen());
    // Plain F10 is not taken by the host.
    EXPECT_FALSE (host.keyPressed (juce::KeyPress (juce::KeyPress::F10Key)));
}

TEST (MainComponentMessages, TheMenuHoldsTheModelsMenusThenQuit)
{
    OnScreenHost screen;
    // The iterator walks only the top level, so the model's menus appear as two submenu items
    // named A and B.
    const auto menu = screen.host->createContextMenu();

    std::vector<const juce::PopupMenu::Item*> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.push_back (&it.getItem());

    ASSERT_EQ (items.size(), 4u);
    EXPECT_EQ (items[0]->text, "A");
    EXPECT_NE (items[0]->subMenu, nullptr);
    EXPECT_EQ (items[1]->text, "B");
    EXPECT_TRUE (items[2]->isSeparator);
    EXPECT_EQ (items[3]->itemID, juce::StandardApplicationCommandIDs::quit);
    EXPECT_EQ (items[3]->text, juce::String::fromUTF8 ("退出"));
    // The quit item carries the manager, so its shortcut comes from the quit target's default
    // keypress.
    EXPECT_EQ (items[3]->commandManager, &screen.commands);
    // The commandModifier keypress is described as ctrl + Q here.
    EXPECT_EQ (screen.commands.getKeyMappings()
                   ->getKeyPressesAssignedToCommand (items[3]->itemID)[0]
                   .getTextDescriptionWithIcons(),
               "ctrl + Q");
}

#pragma once

#include "app/ApplicationLookAndFeel.h"
#include "app/InstanceServer.h"
#include "app/SettingsFile.h"
#include "capture/EarlyCapture.h"
#include "skins/SkinTypes.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>

class DesktopNotification;
class GlobalShortcuts;
class MainComponent;

/**
    The application object: opens the settings file, chooses the start skin (settings, then
    "--skin=" on the command line), creates the one borderless main window, offers the skin
    and help menus (in the window's right-click menu: Linux desktops have no global menu
    bar), shows the help text, remembers the default skin and tears everything down on quit.

    Everything runs on the message thread.
*/
class SondrelApplication : public juce::JUCEApplication, public juce::MenuBarModel
{
public:
    static constexpr int makeDefaultSkinItemId = 12545;
    static constexpr int helpItemId = 12801;
    static constexpr int startAtLoginItemId = 12546;
    static constexpr int keyboardShortcutsItemId = 12802;

    /** The borderless, always-on-top, transparent window holding the main component. */
    class MainWindow : public juce::DocumentWindow
    {
    public:
        /** `startedCapture` (may be null) is capture the process has started already. */
        /** The window comes back where `settings` (may be null) remembers it, moved onto a
            screen when that place is off every screen now; otherwise it starts centred. */
        MainWindow (const juce::String& name, SkinId startSkin, std::unique_ptr<EarlyCapture> startedCapture = {},
                    const SettingsFile* settings = nullptr);
        void closeButtonPressed() override;
        /** The window got the keyboard: its content takes it, so the window keys work at once. */
        void focusGained (FocusChangeType cause) override;
        juce::BorderSize<int> getBorderThickness() const override { return {}; }

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
    };

    SondrelApplication() = default;
    /** With capture that the process started before it made the application object (the
        main component takes it over) and the instance channel's server, already listening
        (requests wait until the window exists); either may be null. */
    explicit SondrelApplication (std::unique_ptr<EarlyCapture> startedCapture,
                                 std::unique_ptr<InstanceServer> startedServer = {});

    const juce::String getApplicationName() override { return "Orvelle"; }
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override;
    void anotherInstanceStarted (const juce::String&) override {}

    // juce::MenuBarModel
    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex (int topLevelMenuIndex, const juce::String& menuName) override;
    void menuItemSelected (int menuItemID, int topLevelMenuIndex) override;

    void showHelp();

    //==============================================================================
    // The rules behind start-up and the menus, usable without a running application.

    /** The settings file options: Sondrel.settings in ~/.config/Sondrel on Linux
        ($XDG_CONFIG_HOME/Sondrel when that is set). */
    static juce::PropertiesFile::Options settingsOptions();
    /** The default skin stored in the settings; anything unusable gives KAL. */
    static SkinId readDefaultSkin (juce::PropertiesFile* settings);
    static SkinId readDefaultSkin (const SettingsFile* settings);
    /** "Make default": stores the shown skin as the default. Only once that is written
        does `defaultSkin` follow (so the menu item ticks); otherwise the status line says
        why and the item stays as it was. `settings` may be null (nothing is written). */
    static void rememberDefaultSkin (SettingsFile* settings, MainComponent& content, SkinId& defaultSkin);
    /** The skin named by "--try-skin=<key>" when the registry makes it, else the first
        offered skin named by "--skin=<key>" anywhere in the command line (any case), else
        `defaultSkin`. */
    static SkinId chooseStartSkin (const juce::String& commandLine, SkinId defaultSkin);
    /** The skin a "--try-skin=<key>" option names, offered or not, when the registry can
        make it; nothing for a missing option, an unknown key or a skin not built in. */
    static std::optional<SkinId> skinToTry (const juce::String& commandLine);
    /** The help text, lines joined by line feeds. */
    static juce::String helpText();
    /** Menu 0 (skins), menu 1 (help), else empty; `content` may be null. */
    static juce::PopupMenu buildMenu (int topLevelMenuIndex, juce::ApplicationCommandManager& commands,
                                      const MainComponent* content, SkinId defaultSkin);

    /** Carries out a second start's command line: comes to the front, switches skin for
        "--skin="/"--try-skin=", or saves the last seconds ("--save-last="). */
    void handleInstanceRequest (const juce::StringArray& arguments, InstanceServer::RespondFunction respond);
    /** Brings the window forward for a second start, with the time of the launch in
        `startupId` (else the X server's time now), and ends the launch's startup
        notification when there is an id. */
    void comeForward (const juce::String& startupId);
    /** Writes or removes the login autostart entry for the current skin. */
    void toggleStartAtLogin();
    /** Removes the autostart entry when it exists, otherwise writes one that starts
        `program` with `skin`. */
    static juce::Result toggleStartAtLogin (SkinId skin, const juce::File& program);

    /** Writes where the window is and the shown skin's scale to the settings file (when a
        move or rescale ends, and at quit); a failure is reported once on standard error. */
    void rememberWindowPlace();

    /** A global shortcut's save: carried out as "--save-last=N" is, its outcome shown on the
        plate and, when the window is out of sight, as a desktop notification. */
    void saveLastByShortcut (int seconds);
    /** The mark's global shortcut: it gets a key only when this is set (before initialise). */
    std::function<void()> dropMarkByShortcut;

    SkinId getDefaultSkinId() const noexcept { return defaultSkinId; }
    MainComponent* getMainComponent() const;
    juce::ApplicationCommandManager& getCommandManager() noexcept { return commandManager; }

private:
    ApplicationLookAndFeel lookAndFeel;
    juce::ApplicationCommandManager commandManager;
    std::unique_ptr<EarlyCapture> earlyCapture;
    std::unique_ptr<SettingsFile> settings;
    SkinId defaultSkinId = SkinId::kal;
    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<InstanceServer> instanceServer;
    std::unique_ptr<GlobalShortcuts> globalShortcuts;
    std::unique_ptr<DesktopNotification> notifications;
    bool windowPlaceProblemReported = false;
};

/*
 * Runs the application. initialise reads the settings file, picks the start skin, and makes the
 * borderless, always-on-top main window. It then wires the content's callbacks, the menus, the
 * global shortcuts, the notifications and the single-instance channel back to this object.
 * Requests from other launches and shortcut saves both pass through handleInstanceRequest, which
 * runs a save-last command or a mark request, or else changes the skin and brings the window
 * forward. The settings object is shared by pointer with the window, the content's lambdas and the
 * shortcuts, so shutdown releases those holders first and keeps the window alive until its place
 * is saved.
 */
#include "app/SondrelApplication.h"

#include "app/AutostartEntry.h"
#include "app/DesktopNotification.h"
#include "app/GlobalShortcuts.h"
#include "app/MarkRequests.h"
#include "app/SaveLastCommand.h"
#include "app/StartupActivation.h"
#include "app/WindowPlaceSettings.h"
#include "skins/SkinRegistry.h"
#include "tools/BackgroundWork.h"
#include "view/DisplayRefreshCap.h"
#include "view/MainComponent.h"
#include "view/PortalSaveRequest.h"
#include "view/SavedWindowPlace.h"
#include "view/X11Platform.h"

#include <iostream>

#include <iostream>

namespace
{
    // Upper bound for the window's resize limits; with a one-pixel minimum, the content alone
    // decides the size.
    constexpr int maximumWindowSide = 32768;
    // Settings keys for the default skin's stable key and for the folder the last export went to.
    const char* const defaultSkinKey = "defaultSkin";
    const char* const lastExportFolderKey = "lastExportFolder";
    // "--skin=" picks only offered skins and may match anywhere in the command line. "--try-skin="
    // must open a whole argument and accepts any skin the registry can create.
    const char* const skinOption = "--skin=";
    const char* const trySkinOption = "--try-skin=";

    // UTF-8 texts; they reach JUCE only through juce::String::fromUTF8.
    const char* const skinMenuName = "皮肤";
    const char* const helpMenuName = "帮助";
    const char* const currentIsDefaultText = "当前皮肤已设为默认";
    const char* const makeCurrentDefaultText = "将当前皮肤设为默认";
    const char* const helpItemText = "使用说明…";
    const char* const keyboardShortcutsText = "键盘快捷键…";
    const char* const startAtLoginText = "登录时启动";
    const char* const helpTitle = "使用说明";
    const char* const closeButtonText = "关闭";

    const char* const versionText = ORVELLE_VERSION; // from the CMake project version

    // After the title line, "Orvelle v<version>".
    const char* const helpLines[] = {
        "",
        "基本操作",
        "• 启动后自动循环保存最近 60 秒系统声音，无需点击录音。",
        "• 在波形上按住鼠标拖动：建立或替换选区。",
        "• 从选区内部向窗口外拖动：生成 WAV，可拖到桌面、文件管理器或 DAW。",
        "• 拖动角色或装置外壳：移动窗口；拖动右下角手柄：等比例缩放。",
        "",
        "快捷键与鼠标",
        "• Space：暂停 / 继续；Shift + Space：试听当前选区",
        "• Esc：取消选区",
        "• Ctrl + E：保存当前选区到指定位置",
        "• Ctrl + 单击波形：暂停 / 继续写入缓存",
        "• Alt + 单击波形：试听当前选区",
        "• Ctrl + Shift + 单击：切换波形缩放",
        "• 轨道上滚轮：WAVE 1–16×，只改变显示大小",
        "• 轨道上 Ctrl + 滚轮：围绕鼠标位置切换 ZOOM 1/3/6×",
        "• 水平放大后，中键或 Shift + 左键拖动：浏览缓存历史",
        "• 触控板双指横向滑动：浏览放大的轨道",
        "• Ctrl + 1：KAL；Ctrl + 2：朋克狗；Ctrl + Q：退出",
        "",
        "皮肤与文件",
        "• 本测试版仅显示 KAL 与朋克狗两款皮肤。",
        "• WAVE 按钮循环 1/2/4/8/16×；ZOOM 按钮循环 1/3/6×。",
        "• SNAP 开启后可吸附音频起点与尾部；NORM 将选区标准化到 -1 dBTP。",
        "• 可在右键菜单的“皮肤”子菜单中将当前皮肤设为默认。",
        "• 切换皮肤不会停止捕获，也不会清除缓存或选区。",
        "• 导出格式：48 kHz、24-bit、双声道 WAV。",
        "• 未导出时，声音只保存在内存循环缓存中，不会持续写入硬盘。",
    };

    juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

    // Offered skins are the registry's public list. A skin reached only through "--try-skin=" is
    // not on it, so it cannot become the default and is not written into a login entry as
    // "--skin=".
    bool isOffered (SkinId id)
    {
        const auto offered = SkinRegistry::availableSkins();
        return std::find (offered.begin(), offered.end(), id) != offered.end();
    }

    // XDG_CONFIG_HOME counts only when it holds an absolute path; an empty or relative value falls
    // back to ~/.config.
    juce::File userConfigFolder()
    {
        const auto configured = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});

        if (juce::File::isAbsolutePath (configured))
            return juce::File (configured);

        return juce::File ("~/.config");
    }
} // namespace

//==============================================================================
SondrelApplication::MainWindow::MainWindow (const juce::String& name, SkinId startSkin,
                                            std::unique_ptr<EarlyCapture> startedCapture, const SettingsFile* settings)
    : juce::DocumentWindow (name, juce::Colours::transparentBlack, 0, false)
{
    // Everything that decides the native window is set before the window exists: JUCE
    // re-creates the native window when these change later, and a window manager may
    // keep a window created before its size was known at 2 x 2.
    setUsingNativeTitleBar (false);
    setTitleBarHeight (0);
    setResizable (false, false);
    // The content sets the size (down to a third of the design size); the window's own
    // 128-pixel minimum would distort the skin's aspect ratio.
    setResizeLimits (1, 1, maximumWindowSide, maximumWindowSide);
    setDropShadowEnabled (true);
    setAlwaysOnTop (true);
    // setBackgroundColour would force the colour opaque on this platform.
    setColour (juce::ResizableWindow::backgroundColourId, juce::Colours::transparentBlack);
    // Together with the transparent background colour, this lets the desktop show through wherever
    // the skin draws nothing.
    setOpaque (false);

    // Any capture begun before the window exists is moved into the content; otherwise the content
    // is made with the skin alone.
    auto* content = startedCapture != nullptr ? new MainComponent (startSkin, std::move (*startedCapture))
                                              : new MainComponent (startSkin);
    // Later skin changes ask for their remembered scale through this lambda. The settings pointer
    // it captures may be null, and when it is not null it must stay valid as long as the content.
    content->rememberedScale = [settings] (SkinId skin, SkinResizeLimits limits)
    { return WindowPlaceSettings::scale (settings, skin, limits); };
    // The start skin's remembered scale is applied before the content's size is read below, so the
    // window is made at the scaled size.
    if (const auto* skin = content->getSkin())
        if (const auto scale = WindowPlaceSettings::scale (settings, content->getCurrentSkinId(), skin->resizeLimits()))
            content->setSkinScale (*scale);

    const auto contentSize = content->getBounds().getBottomRight(); // taking the content resizes it to the window
    setContentOwned (content, false);
    // Gives the window back the content's own size, which the line above had replaced with the
    // window's size.
    setContentComponentSize (contentSize.x, contentSize.y);

    // A remembered position is fitted into the displays' user areas, so a place on a display no
    // longer present cannot leave the window out of reach. With no remembered position, the window
    // is centred at its current size.
    if (const auto position = WindowPlaceSettings::position (settings))
    {
        juce::Array<juce::Rectangle<int>> workAreas;
        for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
            workAreas.add (display.userArea);

        setBounds (SavedWindowPlace::fitOnScreen (getBounds().withPosition (*position), workAreas));
    }
    else
    {
        centreWithSize (getWidth(), getHeight());
    }

    // The window is shown only now, once every native-window property and the bounds are set.
    addToDesktop();
    setVisible (true);
    toFront (true);
}

void SondrelApplication::MainWindow::focusGained (FocusChangeType)
{
    // Passes window focus on to the content, which handles the keys.
    if (auto* content = getContentComponent())
        content->grabKeyboardFocus();
}

void SondrelApplication::MainWindow::closeButtonPressed()
{
    // Takes the application's quit path rather than closing only the window, so shutdown runs.
    if (auto* app = juce::JUCEApplication::getInstance())
        app->systemRequestedQuit();
}

//==============================================================================
SondrelApplication::SondrelApplication (std::unique_ptr<EarlyCapture> startedCapture,
                                        std::unique_ptr<InstanceServer> startedServer)
    : earlyCapture (std::move (startedCapture)), instanceServer (std::move (startedServer))
{
}

const juce::String SondrelApplication::getApplicationVersion() { return versionText; }

// On Linux and BSD the folder is a full path under the XDG config folder; elsewhere JUCE's own
// folder rules apply to the plain name.
juce::PropertiesFile::Options SondrelApplication::settingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Sondrel";
    options.filenameSuffix = ".settings";
    options.osxLibrarySubFolder = "Application Support";
#if JUCE_LINUX || JUCE_BSD
    options.folderName = userConfigFolder().getChildFile ("Sondrel").getFullPathName();
#else
    options.folderName = "Sondrel";
#endif
    return options;
}

SkinId SondrelApplication::readDefaultSkin (juce::PropertiesFile* settings)
{
    if (settings == nullptr)
        return SkinId::kal;

    const auto stored = settings->getValue (defaultSkinKey, SkinRegistry::stableKey (SkinId::kal));
    return SkinRegistry::fromStableKey (stored, SkinId::kal);
}

// "kal" is both the value asked for when the key is absent and the fallback passed to
// fromStableKey; a null settings object gives it as well.
SkinId SondrelApplication::readDefaultSkin (const SettingsFile* settings)
{
    if (settings == nullptr)
        return SkinId::kal;

    return SkinRegistry::fromStableKey (settings->getValue (defaultSkinKey, SkinRegistry::stableKey (SkinId::kal)),
                                        SkinId::kal);
}

// The in-memory default changes only after the file write succeeds, so the menu never marks as
// default a skin the next start would not use. With no settings object, it changes in memory
// alone.
void SondrelApplication::rememberDefaultSkin (SettingsFile* settings, MainComponent& content, SkinId& defaultSkin)
{
    const auto shown = content.getCurrentSkinId();

    if (settings != nullptr)
    {
        const auto saved = settings->setValueAndSave (defaultSkinKey, SkinRegistry::stableKey (shown));
        if (saved.failed())
        {
            content.showStatusMessage (("Default skin not saved: " + saved.getErrorMessage()).toUpperCase());
            return;
        }
    }

    defaultSkin = shown;
}

// "--try-skin=" wins over "--skin=", which wins over the default. Skins are tried in the
// registry's order, and a line with neither option gives the default.
SkinId SondrelApplication::chooseStartSkin (const juce::String& commandLine, SkinId defaultSkin)
{
    if (const auto tried = skinToTry (commandLine))
        return *tried;

    for (const auto id : SkinRegistry::availableSkins())
        if (commandLine.containsIgnoreCase (skinOption + SkinRegistry::stableKey (id)))
            return id;

    return defaultSkin;
}

// Each whitespace-separated token is checked, quoted ones kept whole and then unquoted. A name the
// registry does not know or cannot create is skipped, and later tokens are still tried.
std::optional<SkinId> SondrelApplication::skinToTry (const juce::String& commandLine)
{
    for (const auto& argument : juce::StringArray::fromTokens (commandLine, true))
    {
        const auto unquoted = argument.unquoted();
        if (! unquoted.startsWithIgnoreCase (trySkinOption))
            continue;

        const auto id = SkinRegistry::anySkinFromStableKey (unquoted.substring ((int) strlen (trySkinOption)));
        if (id.has_value() && SkinRegistry::create (*id) != nullptr)
            return id;
    }

    return std::nullopt;
}

juce::String SondrelApplication::helpText()
{
    juce::StringArray lines;

    lines.add ("Orvelle v" + juce::String (versionText));

    for (const auto* line : helpLines)
        lines.add (utf8 (line));

    return lines.joinIntoString ("\n");
}

// Index 0 is the skin menu and index 1 the help menu; any other index gives an empty menu. The
// skin items are command items taken from each skin's registry record.
juce::PopupMenu SondrelApplication::buildMenu (int topLevelMenuIndex, juce::ApplicationCommandManager& commands,
                                               const MainComponent* content, SkinId defaultSkin)
{
    juce::PopupMenu menu;

    if (topLevelMenuIndex == 0)
    {
        for (const auto id : SkinRegistry::availableSkins())
            menu.addCommandItem (&commands, SkinRegistry::record (id).menu.commandId);
        menu.addSeparator();

        // A skin started with --try-skin is for that run only: it cannot become the default.
        const bool isDefault = content != nullptr && content->getCurrentSkinId() == defaultSkin;
        // A null content leaves the make-default item enabled and unticked. A skin that is not
        // offered disables it.
        const bool offered = content == nullptr || isOffered (content->getCurrentSkinId());
        menu.addItem (makeDefaultSkinItemId, utf8 (isDefault ? currentIsDefaultText : makeCurrentDefaultText), offered,
                      isDefault);
        // Ticked by whether the login entry exists at the moment the menu is built.
        menu.addItem (startAtLoginItemId, utf8 (startAtLoginText), true, AutostartEntry::exists());
    }
    else if (topLevelMenuIndex == 1)
    {
        menu.addItem (helpItemId, utf8 (helpItemText), true, false);
        menu.addItem (keyboardShortcutsItemId, utf8 (keyboardShortcutsText), true, false);
    }

    return menu;
}

//==============================================================================
void SondrelApplication::initialise (const juce::String& commandLine)
{
    // The look and feel is a member, so shutdown clears the default again before this object goes.
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    // The file is read once here and shared by pointer with everything made below.
    settings = std::make_unique<SettingsFile> (settingsOptions().getDefaultFile());
    defaultSkinId = readDefaultSkin (settings.get());

    // A login entry written under an earlier version's name keeps working under the new one.
    if (const auto moved = AutostartEntry::moveFormerEntry (AutostartEntry::runningProgram()); moved.failed())
        std::cerr << "Orvelle: the login entry was not renamed: " << moved.getErrorMessage() << std::endl;

    // The command line can override the stored default for this start only; defaultSkinId keeps
    // the stored value.
    const auto startSkin = chooseStartSkin (commandLine, defaultSkinId);
    // Before the first window: JUCE reads the displays' rate when it makes one.
    DisplayRefreshCap::apply (MainComponent::timerHz);
    // earlyCapture is moved into the window and is empty from here on.
    mainWindow =
        std::make_unique<MainWindow> (getApplicationName(), startSkin, std::move (earlyCapture), settings.get());

    // The standard quit command (Ctrl+Q) is this object's own.
    commandManager.registerAllCommandsForTarget (this);

    if (auto* content = getMainComponent())
    {
        content->attachCommandManager (commandManager);
        content->setPopupMenuModel (this);
        content->onWindowPlaced = [this] { rememberWindowPlace(); };
        // These lambdas dereference settings without a check; it was made above.
        content->recallExportFolder = [this] { return settings->getValue (lastExportFolderKey, {}); };
        content->rememberExportFolder = [this] (const juce::File& folder)
        {
            // Writes only when the folder changed, so repeated exports to one folder do not
            // rewrite the file.
            if (settings->getValue (lastExportFolderKey, {}) != folder.getFullPathName())
                settings->setValueAndSave (lastExportFolderKey, folder.getFullPathName());
        };
    }

    mainWindow->addKeyListener (commandManager.getKeyMappings());
    setApplicationCommandManagerToWatch (&commandManager);

    // Looks the content up on each call, so a mark requested once the window is gone does nothing.
    dropMarkByShortcut = [this]
    {
        if (auto* content = getMainComponent())
            content->dropMark();
    };
    notifications = std::make_unique<DesktopNotification> (PortalSaveRequest::sessionBusAddress());
    // A shortcut save goes through saveLastByShortcut, the same path as a save-last request from
    // another process. The shortcuts' status texts go to the content's status line.
    globalShortcuts = std::make_unique<GlobalShortcuts> (
        settings.get(),
        GlobalShortcuts::Handlers { [this] (int seconds) { saveLastByShortcut (seconds); }, dropMarkByShortcut },
        [this] (const juce::String& text)
        {
            if (auto* content = getMainComponent())
                content->showStatusMessage (text);
        },
        AutostartEntry::runningProgram(), PortalSaveRequest::sessionBusAddress());

    // Requests that came while the window was being made are answered now.
    if (instanceServer != nullptr)
        instanceServer->setHandler ([this] (const juce::StringArray& arguments, InstanceServer::RespondFunction respond)
                                    { handleInstanceRequest (arguments, std::move (respond)); });
}

void SondrelApplication::shutdown()
{
    // Exports, drag files and analyses end (or are given up, their files removed) before
    // anything they report to goes; a "--save-last" still gets its answer on the channel.
    BackgroundWork::shared().finish();
    // The instance server, the shortcuts and the notifications hold callbacks into this object and
    // the content, so they go before the window.
    instanceServer = nullptr;
    globalShortcuts = nullptr;
    notifications = nullptr;

    // The menu model stops watching the command manager before the manager goes (it is a
    // member, destroyed before the model's base class would let go of it).
    setApplicationCommandManagerToWatch (nullptr);

    if (auto* content = getMainComponent())
    {
        // A move the window manager carried out left JUCE's idea of the position behind.
        if (const auto actual = X11Platform::windowPositionOnScreen (*content))
            mainWindow->setTopLeftPosition (juce::Desktop::getInstance().getDisplays().physicalToLogical (*actual));

        // Saved after the position is corrected, so the stored place is where the window really
        // is.
        rememberWindowPlace();
        // The content drops its pointer to this menu model before the window, and the content with
        // it, is destroyed.
        content->setPopupMenuModel (nullptr);
    }

    // Nothing may still reach the content as a command target once the window goes.
    commandManager.setFirstCommandTarget (nullptr);
    mainWindow = nullptr;
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

// Stores position, current skin and scale. This runs on every placement, so the exchange on
// windowPlaceProblemReported lets a failure print only once per run.
void SondrelApplication::rememberWindowPlace()
{
    auto* content = getMainComponent();

    if (content == nullptr)
        return;

    const auto saved = WindowPlaceSettings::remember (settings.get(), mainWindow->getPosition(),
                                                      content->getCurrentSkinId(), content->getSkinScale());

    if (saved.failed() && ! std::exchange (windowPlaceProblemReported, true))
        std::cerr << "Orvelle: the window's place is not remembered: " << saved.getErrorMessage() << std::endl;
}

void SondrelApplication::systemRequestedQuit() { juce::JUCEApplicationBase::quit(); }

// Null before initialise has made the window, after shutdown has reset it, or when the content is
// not a MainComponent.
MainComponent* SondrelApplication::getMainComponent() const
{
    if (mainWindow == nullptr)
        return nullptr;

    return dynamic_cast<MainComponent*> (mainWindow->getContentComponent());
}

//==============================================================================
juce::StringArray SondrelApplication::getMenuBarNames() { return { utf8 (skinMenuName), utf8 (helpMenuName) }; }

// Rebuilt each time the menu is asked for, so the ticks and labels follow the current skin, the
// default and the login entry.
juce::PopupMenu SondrelApplication::getMenuForIndex (int topLevelMenuIndex, const juce::String&)
{
    return buildMenu (topLevelMenuIndex, commandManager, getMainComponent(), defaultSkinId);
}

void SondrelApplication::menuItemSelected (int menuItemID, int)
{
    if (menuItemID == makeDefaultSkinItemId)
    {
        // The offered check is repeated here and does not rely on the item having been disabled.
        if (auto* content = getMainComponent(); content != nullptr && isOffered (content->getCurrentSkinId()))
        {
            rememberDefaultSkin (settings.get(), *content, defaultSkinId);
            // The menu is rebuilt so the item's tick and text follow the new default.
            menuItemsChanged();
        }
    }
    else if (menuItemID == helpItemId)
    {
        showHelp();
    }
    else if (menuItemID == keyboardShortcutsItemId && globalShortcuts != nullptr)
    {
        // Shown asynchronously over the main window; the text is the global shortcuts' manual
        // setup text, and the item does nothing when no shortcuts object exists.
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, utf8 (keyboardShortcutsText),
                                                globalShortcuts->manualSetupText(), utf8 (closeButtonText),
                                                mainWindow.get(), nullptr);
    }
    else if (menuItemID == startAtLoginItemId)
    {
        toggleStartAtLogin();
    }
}

void SondrelApplication::toggleStartAtLogin()
{
    auto* content = getMainComponent();

    if (content == nullptr)
        return;

    // A failure shows in the content's status line in capitals. The menu is refreshed either way,
    // so its tick shows whether an entry now exists.
    const auto result = toggleStartAtLogin (content->getCurrentSkinId(), AutostartEntry::runningProgram());

    if (result.failed())
        content->showStatusMessage ("AUTOSTART NOT SAVED: " + result.getErrorMessage().toUpperCase());

    menuItemsChanged();
}

// An existing entry is removed. Otherwise a new entry starts program with the skin now shown:
// "--skin=<key>" for an offered skin, "--try-skin=<key>" for one on trial.
juce::Result SondrelApplication::toggleStartAtLogin (SkinId skin, const juce::File& program)
{
    if (AutostartEntry::exists())
        return AutostartEntry::remove();

    // A skin on trial is not offered, so "--skin=" would not bring it back.
    return AutostartEntry::write (program,
                                  (isOffered (skin) ? skinOption : trySkinOption) + SkinRegistry::stableKey (skin));
}

void SondrelApplication::handleInstanceRequest (const juce::StringArray& request,
                                                InstanceServer::RespondFunction respond)
{
    // A copy, because takeStartupId is given the arguments to take the startup id from before the
    // rest are parsed.
    auto arguments = request;
    const auto startupId = StartupActivation::takeStartupId (arguments);
    auto* content = getMainComponent();

    // With no content the window is gone or going, and the caller still gets an answer.
    if (content == nullptr)
    {
        respond ({ SaveLastCommand::failed, {}, "Orvelle is closing." });
        return;
    }

    if (SaveLastCommand::isRequested (arguments))
    {
        juce::String error;
        auto status = SaveLastCommand::wrongArguments;
        // A request carries full paths: this process's own folder has nothing to do with it.
        const auto parsed = SaveLastCommand::parse (arguments, juce::File(), error, status);

        // The reply carries the status and message parse set; status starts as wrongArguments in
        // case parse sets none.
        if (! parsed.has_value())
        {
            respond ({ status, {}, error });
            return;
        }

        // The callbacks may run after the content is deleted; SafePointer turns that into a null
        // check, and the reply is still sent.
        juce::Component::SafePointer<MainComponent> safeContent (content);
        parsed->run (
            content->getCaptureEngine(),
            [safeContent, respond] (InstanceChannel::Reply reply, int savedSeconds)
            {
                // A status line appears only when at least one second was saved.
                if (safeContent != nullptr && savedSeconds > 0)
                    safeContent->showStatusMessage (SaveLastCommand::statusText (savedSeconds));

                respond (std::move (reply));
            },
            [safeContent] (int64_t start, int64_t end)
            {
                // Marks the saved sample range on the waveform while the content still exists.
                if (safeContent != nullptr)
                    safeContent->getWaveformView().noteSaved (start, end);
            });
        return;
    }

    if (MarkRequests::isRequested (arguments))
    {
        MarkRequests::handle (arguments, *content, std::move (respond));
        return;
    }

    // Any other request is a plain launch. Its skin option changes the skin, with the current
    // skin, not the stored default, as the fallback, so a second launch with no options keeps what
    // is shown.
    const auto wanted = chooseStartSkin (arguments.joinIntoString (" "), content->getCurrentSkinId());

    if (wanted != content->getCurrentSkinId())
        content->setSkin (wanted);

    comeForward (startupId);
    // Answered with the saved status, no output and no error.
    respond ({ SaveLastCommand::saved, {}, {} });
}

void SondrelApplication::comeForward (const juce::String& startupId)
{
    mainWindow->setMinimised (false);
    mainWindow->setVisible (true);

    // The window manager weighs an activation by the time of the user's request: the launch's
    // when the launcher gave one, otherwise now. (JUCE's toFront sends none.)
    auto time = StartupActivation::launchTime (startupId);
    // The launch time given by the launcher is used first, then the X server's current time.
    if (time == 0)
        time = X11Platform::serverTime (*mainWindow);

    // When neither time is known, or activation fails, JUCE's toFront is used instead.
    if (time == 0 || ! X11Platform::activateWindow (*mainWindow, time))
        mainWindow->toFront (true);

    // Startup completion is sent only when the launcher passed an id.
    if (startupId.isNotEmpty())
        X11Platform::completeStartup (*mainWindow, startupId);
}

void SondrelApplication::showHelp()
{
    // The shortcut lines are added only when global shortcuts were set up.
    auto text = helpText();
    if (globalShortcuts != nullptr)
        text << "\n" << globalShortcuts->helpLines().joinIntoString ("\n");

    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, utf8 (helpTitle), text,
                                            utf8 (closeButtonText), mainWindow.get(), nullptr);
}

void SondrelApplication::saveLastByShortcut (int seconds)
{
    // Builds the same one-argument request a second launch would send (30 seconds gives the
    // save-last option and "=30"), so shortcuts and command lines share parsing and saving.
    handleInstanceRequest (
        { juce::String (SaveLastCommand::saveLastOption) + "=" + juce::String (seconds) },
        [this, seconds] (InstanceChannel::Reply reply)
        {
            auto* content = getMainComponent();

            // A save shows its own status; a failure or a shorter file says why.
            if (content != nullptr && reply.error.isNotEmpty())
                content->showStatusMessage (reply.error.toUpperCase());

            // A notification is shown only when the window cannot be seen, being hidden, minimised
            // or not viewable on X11; a visible window already shows the status.
            if (notifications == nullptr || mainWindow == nullptr
                || (mainWindow->isVisible() && ! mainWindow->isMinimised() && X11Platform::isViewable (*mainWindow)))
                return;

            const juce::File file (reply.output);
            // A non-empty output means a file was written. Any error is put above its path, and
            // the file's folder is passed along. With nothing saved, the error alone is the body
            // and no folder is given.
            const bool saved = reply.output.isNotEmpty();
            notifications->show (saved ? "Saved the last " + juce::String (seconds) + " seconds" : "Nothing saved",
                                 saved ? (reply.error.isNotEmpty() ? reply.error + "\n" : juce::String())
                                         + file.getFullPathName()
                                       : reply.error,
                                 saved ? file.getParentDirectory() : juce::File());
        });
}

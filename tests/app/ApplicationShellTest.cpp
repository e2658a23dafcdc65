/*
 * Tests the application shell: skin commands through the command manager, the right-click menus,
 * the choice of start skin from the command line and settings, the start-at-login entry and the
 * settings file. ShellFixture builds a host showing KAL from a KAL-like recipe and a default
 * recipe, and attaches a command manager. walk flattens a built menu into rows as they would be
 * drawn, so tests compare text, ticks and shortcuts. SettingsFixture adds a private HOME, so the
 * settings file has a known path.
 */
#include "AppTestSupport.h"

#include "app/SondrelApplication.h"
#include "skins/SkinRegistry.h"
#include "support/MessagePump.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedTmpfs.h"
#include "support/SyntheticKeyboard.h"
#include "support/TestFolder.h"
#include "view/X11Platform.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
    // The literals hold UTF-8 bytes; decoding them this way makes the Chinese texts compare equal
    // to what the host returns.
    juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

    // One menu row as drawn: its id, the text and tick after any command has updated them, and the
    // description of its first shortcut.
    struct MenuRow
    {
        int id;
        juce::String text;
        bool enabled, ticked, separator;
        juce::String shortcut;
    };

    std::vector<MenuRow> walk (const juce::PopupMenu& menu, juce::ApplicationCommandManager& commands)
    {
        std::vector<MenuRow> rows;

        for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
        {
            const auto& item = items.getItem();
            auto text = item.text;
            auto ticked = item.isTicked;
            juce::String shortcut;

            if (item.commandManager != nullptr)
            {
                // A command item takes its text and tick from the command when the menu is drawn.
                juce::ApplicationCommandInfo info (item.itemID);
                // When a target handles the id, the manager fills `info` from that target, giving
                // the current name and tick; without a target, the item keeps its own text and
                // tick.
                if (auto* target = commands.getTargetForCommand (item.itemID, info))
                {
                    juce::ignoreUnused (target);
                    text = info.shortName;
                    ticked = (info.flags & juce::ApplicationCommandInfo::isTicked) != 0;
                }
                // Only the first assigned key is kept; an item with no key gets an empty shortcut.
                const auto keys = commands.getKeyMappings()->getKeyPressesAssignedToCommand (item.itemID);
                if (! keys.isEmpty())
                    shortcut = keys[0].getTextDescriptionWithIcons();
            }

            rows.push_back ({ item.itemID, text, item.isEnabled, ticked, item.isSeparator, shortcut });
        }

        return rows;
    }

    struct ShellFixture : public ::testing::Test
    {
        // The factory knows only two recipes, so the host can switch between those two skins and
        // no others.
        std::unique_ptr<MainComponent> host = std::make_unique<MainComponent> (
            SkinId::kal, StubCapture::running(), makeTestSkinFactory ({ kalLikeRecipe(), TestSkinRecipe {} }));
        juce::ApplicationCommandManager commands;

        void SetUp() override { host->attachCommandManager (commands); }
        // Leaves the manager with no first target once the test ends.
        void TearDown() override { commands.setFirstCommandTarget (nullptr); }
    };
} // namespace

TEST_F (ShellFixture, SkinCommandsDescribeThemselvesAndTickTheCurrentSkin)
{
    juce::Array<juce::CommandID> ids;
    host->getAllCommands (ids);
    // The host offers exactly these two commands, in this order.
    EXPECT_EQ (ids, juce::Array<juce::CommandID> ({ 9223, 9220 }));

    const struct
    {
        int id;
        const char* name;
        const char* description;
        const char* key;
    } rows[] = {
        { 9223, "KAL", "切换到 KAL 皮肤", "ctrl + 1" },
        { 9220, "朋克狗", "切换到朋克狗", "ctrl + 2" },
    };

    for (const auto& row : rows)
    {
        juce::ApplicationCommandInfo info (row.id);
        host->getCommandInfo (row.id, info);
        EXPECT_EQ (info.shortName, utf8 (row.name));
        EXPECT_EQ (info.description, utf8 (row.description));
        EXPECT_EQ (info.categoryName, utf8 ("皮肤"));
        ASSERT_EQ (info.defaultKeypresses.size(), 1);
        EXPECT_EQ (info.defaultKeypresses[0].getTextDescriptionWithIcons(), row.key);
        EXPECT_EQ (info.defaultKeypresses[0], commands.getKeyMappings()->getKeyPressesAssignedToCommand (row.id)[0]);
        // Only the command of the skin shown now is ticked, and the host was built showing KAL.
        EXPECT_EQ ((info.flags & juce::ApplicationCommandInfo::isTicked) != 0, row.id == 9223);
    }

    juce::ApplicationCommandInfo untouched (4242);
    host->getCommandInfo (4242, untouched);
    // An id the host does not know leaves the info as it was.
    EXPECT_TRUE (untouched.shortName.isEmpty());
}

TEST_F (ShellFixture, CommandsSwitchSkinsThroughTheManager)
{
    EXPECT_TRUE (commands.invokeDirectly (9220, false));
    EXPECT_EQ (host->getCurrentSkinId(), SkinId::punkDog);
    // The host's size follows the newly shown skin.
    EXPECT_EQ (host->getHeight(), 238);

    EXPECT_TRUE (commands.invokeDirectly (9223, false));
    EXPECT_EQ (host->getCurrentSkinId(), SkinId::kal);

    // The current skin again: taken, nothing changes.
    EXPECT_TRUE (commands.invokeDirectly (9223, false));
    EXPECT_EQ (host->getCurrentSkinId(), SkinId::kal);

    juce::ApplicationCommandTarget::InvocationInfo other (1234);
    // An id the host does not know is not performed.
    EXPECT_FALSE (host->perform (other));
}

// A Ctrl shortcut handled after Ctrl went up on the server (a busy moment, a quick typist, a
// tool that types) still counts as Ctrl+key: the key events themselves said Ctrl was down.
// The window's tick runs between Ctrl and the key, as on a busy message thread.
TEST_F (ShellFixture, ACtrlShortcutHandledAfterCtrlWentUpKeepsItsCtrl)
{
    constexpr auto controlKey = SyntheticKeyboard::controlKey;
    constexpr auto twoKey = SyntheticKeyboard::twoKey;

    SyntheticKeyboard keyboard;
    ASSERT_TRUE (keyboard.isOpen());
    host->setTopLeftPosition (0, 0);
    host->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    host->setVisible (true);
    // The keys go to the real X window, so the host must be on the desktop with a native id; the
    // pump lets the window settle before the first key.
    const auto window = X11Platform::nativeWindowId (*host);
    ASSERT_NE (window, 0u);
    pumpMessagesFor (200);

    keyboard.send (window, controlKey, true, false);
    // Waits until JUCE sees Ctrl down; the tick then runs before the key, as on a busy message
    // thread.
    ASSERT_TRUE (pumpMessagesUntil ([] { return juce::ModifierKeys::currentModifiers.isCtrlDown(); }));
    host->timerCallback();
    keyboard.send (window, twoKey, true, true);
    keyboard.send (window, twoKey, false, true);
    // All three events are sent before any pumping, so Ctrl is already up on the server by the
    // time the message thread handles the 2.
    keyboard.send (window, controlKey, false, true);

    // Passes only if the 2 counted as Ctrl+2, which switches to Punk Dog.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return host->getCurrentSkinId() == SkinId::punkDog; }));
    // The modifier state must then drop Ctrl, so Ctrl does not stay stuck down.
    EXPECT_TRUE (pumpMessagesUntil ([] { return ! juce::ModifierKeys::currentModifiers.isCtrlDown(); }));
    host->removeFromDesktop();
}

TEST_F (ShellFixture, MenusHoldTheSkinCommandsDefaultItemAndHelp)
{
    // Menu 0 holds the two skin commands, a separator, the make-default item and the
    // start-at-login item; the last argument is the remembered default skin.
    const auto skinMenu = walk (SondrelApplication::buildMenu (0, commands, host.get(), SkinId::kal), commands);
    ASSERT_EQ (skinMenu.size(), 5u);
    EXPECT_EQ (skinMenu[0].id, 9223);
    EXPECT_EQ (skinMenu[0].text, "KAL");
    EXPECT_TRUE (skinMenu[0].ticked);
    EXPECT_EQ (skinMenu[0].shortcut, "ctrl + 1");
    EXPECT_EQ (skinMenu[1].id, 9220);
    EXPECT_EQ (skinMenu[1].text, utf8 ("朋克狗"));
    EXPECT_FALSE (skinMenu[1].ticked);
    EXPECT_EQ (skinMenu[1].shortcut, "ctrl + 2");
    EXPECT_TRUE (skinMenu[2].separator);
    EXPECT_EQ (skinMenu[3].id, 12545);
    EXPECT_EQ (skinMenu[3].text, utf8 ("当前皮肤已设为默认"));
    // When the shown skin is already the default, the item is ticked and says so, yet stays
    // enabled.
    EXPECT_TRUE (skinMenu[3].ticked);
    EXPECT_TRUE (skinMenu[3].enabled);
    EXPECT_EQ (skinMenu[4].id, SondrelApplication::startAtLoginItemId);
    EXPECT_EQ (skinMenu[4].text, utf8 ("登录时启动"));
    EXPECT_TRUE (skinMenu[4].enabled);

    // The default is another skin: the item offers to make the shown one the default.
    const auto otherDefault = walk (SondrelApplication::buildMenu (0, commands, host.get(), SkinId::punkDog), commands);
    EXPECT_EQ (otherDefault[3].text, utf8 ("将当前皮肤设为默认"));
    EXPECT_FALSE (otherDefault[3].ticked);
    EXPECT_TRUE (otherDefault[3].enabled);

    // With Punk Dog both shown and the default, the ticks and the make-default text follow it.
    host->setSkin (SkinId::punkDog);
    const auto afterSwitch = walk (SondrelApplication::buildMenu (0, commands, host.get(), SkinId::punkDog), commands);
    EXPECT_FALSE (afterSwitch[0].ticked);
    EXPECT_TRUE (afterSwitch[1].ticked);
    EXPECT_EQ (afterSwitch[3].text, utf8 ("当前皮肤已设为默认"));

    // Menu 1 is help, with two items; any other index gives an empty menu.
    const auto helpMenu = walk (SondrelApplication::buildMenu (1, commands, host.get(), SkinId::kal), commands);
    ASSERT_EQ (helpMenu.size(), 2u);
    EXPECT_EQ (helpMenu[0].id, 12801);
    EXPECT_EQ (helpMenu[0].text, utf8 ("使用说明…"));
    EXPECT_TRUE (helpMenu[0].enabled);
    EXPECT_FALSE (helpMenu[0].ticked);
    EXPECT_EQ (helpMenu[1].id, SondrelApplication::keyboardShortcutsItemId);
    EXPECT_EQ (helpMenu[1].text, utf8 ("键盘快捷键…"));
    EXPECT_TRUE (helpMenu[1].enabled);

    EXPECT_EQ (SondrelApplication::buildMenu (2, commands, host.get(), SkinId::kal).getNumItems(), 0);
}

TEST_F (ShellFixture, StartAtLoginItemWritesAnEntryForTheShownSkinAndShowsWhetherItExists)
{
    TestFolder config;
    // Points the config folder at a private one, so the autostart entry is written there and is
    // removed with it.
    ScopedEnvironment configHome ("XDG_CONFIG_HOME", config.get().getFullPathName().toStdString());
    const auto loginItem = [this]
    { return walk (SondrelApplication::buildMenu (0, commands, host.get(), SkinId::kal), commands)[4]; };
    // The program need not exist; only its path goes into the entry's Exec line.
    const juce::File program ("/opt/orvelle/Orvelle");

    EXPECT_FALSE (loginItem().ticked);

    host->setSkin (SkinId::punkDog);
    // The entry names the skin shown now, not the remembered default passed to buildMenu.
    ASSERT_TRUE (SondrelApplication::toggleStartAtLogin (host->getCurrentSkinId(), program).wasOk());
    EXPECT_TRUE (loginItem().ticked);
    const auto entry = config.child ("autostart").getChildFile ("app.orvelle.Orvelle.desktop");
    EXPECT_TRUE (
        juce::StringArray::fromLines (entry.loadFileAsString()).contains ("Exec=/opt/orvelle/Orvelle --skin=punkdog"))
        << entry.loadFileAsString();

    // A second toggle deletes the entry, and the item's tick follows the file.
    ASSERT_TRUE (SondrelApplication::toggleStartAtLogin (host->getCurrentSkinId(), program).wasOk());
    EXPECT_FALSE (entry.exists());
    EXPECT_FALSE (loginItem().ticked);
}

TEST (ApplicationShell, ASkinOnTrialCannotBecomeTheDefault)
{
    TestSkinRecipe tried;
    tried.id = SkinId::monstera;
    // A skin outside the offered list can be shown, but the make-default item is disabled, and
    // neither offered skin command is ticked.
    MainComponent host (SkinId::monstera, StubCapture::running(), makeTestSkinFactory ({ kalLikeRecipe(), tried }));
    juce::ApplicationCommandManager commands;
    host.attachCommandManager (commands);

    const auto menu = walk (SondrelApplication::buildMenu (0, commands, &host, SkinId::kal), commands);
    ASSERT_EQ (menu.size(), 5u);
    EXPECT_EQ (menu[3].text, utf8 ("将当前皮肤设为默认"));
    EXPECT_FALSE (menu[3].enabled);
    EXPECT_FALSE (menu[0].ticked);
    EXPECT_FALSE (menu[1].ticked);
    commands.setFirstCommandTarget (nullptr);
}

TEST (ApplicationShell, StartSkinComesFromTheCommandLineThenTheDefault)
{
    const struct
    {
        const char* commandLine;
        SkinId defaultSkin, expected;
    } cases[] = {
        { "", SkinId::kal, SkinId::kal },
        { "", SkinId::punkDog, SkinId::punkDog },
        { "--SKIN=PunkDog", SkinId::kal, SkinId::punkDog },
        { "--skin=punkdog --skin=kal", SkinId::punkDog, SkinId::kal }, // KAL is offered first
        { "--skin=monstera", SkinId::punkDog, SkinId::punkDog },       // not offered: ignored
        { "--skin=kalimba", SkinId::punkDog, SkinId::kal },            // a substring match
        { "-skin=punkdog", SkinId::kal, SkinId::kal },
        { "foo --skin=punkdogs bar", SkinId::kal, SkinId::punkDog },
    };

    for (const auto& c : cases)
        EXPECT_EQ (SondrelApplication::chooseStartSkin (c.commandLine, c.defaultSkin), c.expected) << c.commandLine;
}

TEST (ApplicationShell, TrySkinStartsAnySkinTheRegistryMakesElseFallsBackLikeSkin)
{
    // Every key: the skin when it is built in; otherwise the option is ignored.
    for (const auto id : SkinRegistry::allSkins())
    {
        // For each id the registry knows, the expected start skin depends on whether the registry
        // can build that skin.
        const auto key = SkinRegistry::stableKey (id);
        const bool built = SkinRegistry::create (id) != nullptr;
        const auto expected = built ? id : SkinId::punkDog;
        EXPECT_EQ (SondrelApplication::chooseStartSkin ("--try-skin=" + key, SkinId::punkDog), expected) << key;
        // skinToTry finds the option anywhere in the line and in any case, and gives a value only
        // for a skin that can be built.
        EXPECT_EQ (SondrelApplication::skinToTry ("x --TRY-SKIN=" + key.toUpperCase() + " y").has_value(), built)
            << key;
    }

    const struct
    {
        const char* commandLine;
        SkinId defaultSkin, expected;
    } cases[] = {
        { "--try-skin=punkdog --skin=kal", SkinId::kal, SkinId::punkDog }, // tried over --skin
        { "--try-skin=nonsense --skin=punkdog", SkinId::kal, SkinId::punkDog },
        { "--try-skin=nonsense", SkinId::punkDog, SkinId::punkDog },
        { "--try-skin=", SkinId::punkDog, SkinId::punkDog },
        { "--try-skin=punkdogs", SkinId::kal, SkinId::kal }, // whole keys only
        { "--try-skin=kal", SkinId::punkDog, SkinId::kal },
    };
    for (const auto& c : cases)
        EXPECT_EQ (SondrelApplication::chooseStartSkin (c.commandLine, c.defaultSkin), c.expected) << c.commandLine;

    // The offered list stays as it is.
    EXPECT_EQ (SkinRegistry::availableSkins(), (std::vector<SkinId> { SkinId::kal, SkinId::punkDog }));
}

TEST (ApplicationShell, SettingsLiveInTheUserConfigFolderAndGarbageGivesKal)
{
    // A private HOME with XDG_CONFIG_HOME unset, so the settings path falls back to HOME/.config.
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("home", "");
    home.createDirectory();
    const juce::String oldHome (std::getenv ("HOME"));
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    unsetenv ("XDG_CONFIG_HOME");

    const auto options = SondrelApplication::settingsOptions();
    const auto expectedFile = home.getChildFile (".config/Sondrel/Sondrel.settings");
    EXPECT_EQ (options.getDefaultFile(), expectedFile);

    // Both overloads give KAL when there is no settings object.
    EXPECT_EQ (SondrelApplication::readDefaultSkin ((juce::PropertiesFile*) nullptr), SkinId::kal);
    EXPECT_EQ (SondrelApplication::readDefaultSkin ((const SettingsFile*) nullptr), SkinId::kal);

    const struct
    {
        const char* stored;
        SkinId expected;
    } values[] = {
        { "punkdog", SkinId::punkDog },
        { "  PUNKDOG ", SkinId::punkDog },
        { "kal", SkinId::kal },
        { "monstera", SkinId::kal },
        { "cassette", SkinId::kal },
        { "", SkinId::kal },
        { "\x01garbage\xc3\xbf", SkinId::kal }, // a control character and a "ÿ"
        { "3", SkinId::kal },
    };

    // Each value is saved through JUCE's PropertiesFile and read back through a new object, so the
    // stored text is what gets parsed; only a trimmed, case-insensitive skin key is taken, and
    // anything else gives KAL.
    for (const auto& v : values)
    {
        {
            juce::PropertiesFile settings (options);
            settings.setValue ("defaultSkin", juce::String::fromUTF8 (v.stored));
            // The writer is destroyed at the end of this scope, before the reread opens the file.
            ASSERT_TRUE (settings.saveIfNeeded());
        }
        juce::PropertiesFile reread (options);
        EXPECT_EQ (SondrelApplication::readDefaultSkin (&reread), v.expected) << v.stored;
    }

    // A file that is not a settings file at all.
    expectedFile.replaceWithText ("<<<< not xml");
    juce::PropertiesFile broken (options);
    EXPECT_EQ (SondrelApplication::readDefaultSkin (&broken), SkinId::kal);

    // No file at all.
    expectedFile.deleteFile();
    juce::PropertiesFile missing (options);
    EXPECT_EQ (SondrelApplication::readDefaultSkin (&missing), SkinId::kal);

    // Restores HOME for the tests that follow and removes the private folder.
    setenv ("HOME", oldHome.toRawUTF8(), 1);
    home.deleteRecursively();
}

TEST (ApplicationShell, HelpTextHasTheDocumentedLines)
{
    const auto text = SondrelApplication::helpText();
    juce::StringArray lines;
    // Splits on newlines only, with no quote characters, so empty lines count as lines.
    lines.addTokens (text, "\n", {});

    ASSERT_EQ (lines.size(), 29);
    EXPECT_TRUE (text.startsWith ("Orvelle v0.1.1\n\n"));
    EXPECT_FALSE (text.endsWithChar ('\n'));
    EXPECT_EQ (lines[2], utf8 ("基本操作"));
    EXPECT_EQ (lines[19], utf8 ("• Ctrl + 1：KAL；Ctrl + 2：朋克狗；Ctrl + Q：退出"));
    EXPECT_EQ (lines[28], utf8 ("• 未导出时，声音只保存在内存循环缓存中，不会持续写入硬盘。"));
    EXPECT_TRUE (lines[7].isEmpty() && lines[20].isEmpty());

    // The keys, the file manager and the menu of this platform.
    EXPECT_EQ (lines[5], utf8 ("• 从选区内部向窗口外拖动：生成 WAV，可拖到桌面、文件管理器或 DAW。"));
    EXPECT_EQ (lines[11], utf8 ("• Ctrl + E：保存当前选区到指定位置"));
    EXPECT_EQ (lines[13], utf8 ("• Alt + 单击波形：试听当前选区"));
    EXPECT_EQ (lines[25], utf8 ("• 可在右键菜单的“皮肤”子菜单中将当前皮肤设为默认。"));
    // The help text describes this platform's keys and file manager only.
    for (const auto* macTerm : { "Command", "Option", "Finder", "顶部" })
        EXPECT_FALSE (text.contains (utf8 (macTerm))) << macTerm;
}

namespace
{
    constexpr uid_t unprivilegedUser = 65534; // "nobody"

    // A JUCE properties document with two values; the tests check that the value not about skins
    // survives a save.
    const char* const twoKeys = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
                                "  <VALUE name=\"defaultSkin\" val=\"kal\"/>\n"
                                "  <VALUE name=\"windowPosition\" val=\"12 34\"/>\n"
                                "</PROPERTIES>\n";

    // Every permission bit, including setuid and sticky, read with lstat so a link reports its own
    // mode; 0 when the path is missing.
    mode_t permissionsOf (const juce::File& file)
    {
        struct stat info
        {
        };
        return lstat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (info.st_mode & 07777) : 0;
    }

    /** The bytes of a regular file (read without blocking on a FIFO), or "" for anything else. */
    std::string bytesOf (const juce::File& file, const juce::String& caseName)
    {
        // Opening a FIFO to read would wait for a writer, so that case is recognised by its name
        // and never opened.
        if (! file.existsAsFile() || caseName.startsWith ("a FIFO"))
            return {};

        juce::MemoryBlock data;
        file.loadFileAsData (data);
        return data.isEmpty() ? std::string() : std::string (static_cast<const char*> (data.getData()), data.getSize());
    }

    /** A private HOME holding the settings file at ~/.config/Sondrel/Sondrel.settings, and
    a host showing Punk Dog while the remembered default is KAL. */
    struct SettingsFixture : ShellFixture
    {
        TestFolder home { "orvelle-home" };
        ScopedEnvironment homeVariable { "HOME", home.get().getFullPathName().toStdString() };
        ScopedEnvironment noConfigHome { "XDG_CONFIG_HOME", std::nullopt };
        juce::File path = home.child (".config/Sondrel/Sondrel.settings");
        // The remembered default as the app holds it; rememberDefaultSkin changes it only when
        // saving succeeds.
        SkinId defaultSkin = SkinId::kal;

        void SetUp() override
        {
            ShellFixture::SetUp();
            // The fixture relies on HOME alone deciding the settings path.
            ASSERT_EQ (SondrelApplication::settingsOptions().getDefaultFile(), path);
            path.getParentDirectory().createDirectory();
            host->setSkin (SkinId::punkDog);
        }

        void makeDefault()
        {
            SettingsFile settings (path);
            // Reads the file at `path`, then tries to store the shown skin as the default.
            SondrelApplication::rememberDefaultSkin (&settings, *host, defaultSkin);
        }

        /** The "make default" item as the menu shows it now. */
        MenuRow menuItem()
        {
            return walk (SondrelApplication::buildMenu (0, commands, host.get(), defaultSkin), commands)[3];
        }

        void expectRefused (const juce::String& reason)
        {
            // A refusal keeps the default at KAL, shows the reason upper-cased in the status, and
            // leaves the item unticked, offering to make the skin the default.
            EXPECT_EQ (defaultSkin, SkinId::kal);
            EXPECT_EQ (host->getStatusText(), ("Default skin not saved: " + reason).toUpperCase());
            EXPECT_FALSE (menuItem().ticked);
            EXPECT_EQ (menuItem().text, utf8 ("将当前皮肤设为默认"));
        }
    };
} // namespace

TEST_F (SettingsFixture, MakeDefaultNeverOverwritesAFileItCouldNotReadOrUnderstand)
{
    // The first 90 characters of the two-key document, ending before the document is complete.
    const juce::String truncated = juce::String (twoKeys).substring (0, 90);

    struct Case
    {
        juce::String name;
        std::function<void()> plant;
        const char* reason;
    };

    for (const auto& c : { Case { "garbage", [&] { path.replaceWithText ("<<<< not xml \x01\x02"); },
                                  "the settings file could not be understood (it is not a settings file)" },
                           Case { "cut short", [&] { path.replaceWithText (truncated); },
                                  "the settings file could not be understood (it is not a settings file)" },
                           Case { "another root element", [&] { path.replaceWithText ("<SETTINGS/>"); },
                                  "the settings file could not be understood (it is not a settings file)" },
                           Case { "a folder", [&] { path.createDirectory(); },
                                  "the settings file could not be read (it is not a regular file)" },
                           Case { "a FIFO", [&] { mkfifo (path.getFullPathName().toRawUTF8(), 0600); },
                                  "the settings file could not be read (it is not a regular file)" } })
    {
        SCOPED_TRACE (c.name);
        // Not following links, so a folder, FIFO or file from the previous case is removed before
        // the next is planted.
        path.deleteRecursively (false);
        c.plant();
        // The bytes and mode before saving, so the test can prove the refusal changed nothing.
        const auto before = bytesOf (path, c.name);
        const auto mode = permissionsOf (path);
        defaultSkin = SkinId::kal;

        makeDefault(); // a FIFO must not block here (nor at start-up, which reads the same way)

        expectRefused (c.reason);
        EXPECT_EQ (bytesOf (path, c.name), before);
        EXPECT_EQ (path.isDirectory(), c.name == juce::String ("a folder"));
        EXPECT_EQ (permissionsOf (path), mode);
        // A fresh read of the untouched path still gives KAL.
        EXPECT_EQ (SondrelApplication::readDefaultSkin (std::make_unique<SettingsFile> (path).get()), SkinId::kal);
    }
}

TEST_F (SettingsFixture, AnUnreadableFileIsLeftAlone)
{
    // Mode 000 stops everyone but root: as root, the check runs as another user.
    ASSERT_TRUE (path.replaceWithText (twoKeys));
    const auto original = path.loadFileAsString();
    chmod (path.getFullPathName().toRawUTF8(), 0);

    // The user switch happens only in the child, so the test process keeps its identity; the child
    // reports through its exit code: 10 for setup, 11 for the wrong state, 12 for the wrong
    // message.
    const pid_t child = fork();
    ASSERT_GE (child, 0);
    if (child == 0)
    {
        if (geteuid() == 0)
        {
            // Every folder down to the file must belong to the other user too, so the only thing
            // blocking the read is the file's mode 000.
            if (chown (home.get().getFullPathName().toRawUTF8(), unprivilegedUser, unprivilegedUser) != 0
                || chown (path.getParentDirectory().getParentDirectory().getFullPathName().toRawUTF8(),
                          unprivilegedUser, unprivilegedUser)
                    != 0
                || chown (path.getParentDirectory().getFullPathName().toRawUTF8(), unprivilegedUser, unprivilegedUser)
                    != 0
                || chown (path.getFullPathName().toRawUTF8(), unprivilegedUser, unprivilegedUser) != 0
                || setgid (unprivilegedUser) != 0 || setuid (unprivilegedUser) != 0)
                _exit (10);
        }

        SettingsFile settings (path);
        if (settings.getState() != SettingsFile::State::unreadable)
            _exit (11);
        const auto result = settings.setValueAndSave ("defaultSkin", "punkdog");
        _exit (result.getErrorMessage() == "the settings file could not be read (permission denied)" ? 0 : 12);
    }

    int status = 0;
    ASSERT_EQ (waitpid (child, &status, 0), child);
    ASSERT_TRUE (WIFEXITED (status));
    EXPECT_EQ (WEXITSTATUS (status), 0);
    // The failed save left the mode at 000; restoring 0600 lets the test compare contents and
    // remove the folder.
    EXPECT_EQ (permissionsOf (path), 0u);
    chmod (path.getFullPathName().toRawUTF8(), 0600);
    EXPECT_EQ (path.loadFileAsString(), original);
}

TEST_F (SettingsFixture, MakeDefaultWritesThroughALinkKeepingOtherKeysAndTheMode)
{
    const auto elsewhere = home.child ("dotfiles/orvelle.settings");
    elsewhere.getParentDirectory().createDirectory();
    ASSERT_TRUE (elsewhere.replaceWithText (twoKeys));
    chmod (elsewhere.getFullPathName().toRawUTF8(), 0640);
    // The relative target resolves from .config/Sondrel up two levels to the dotfiles folder in
    // the private HOME.
    ASSERT_EQ (symlink ("../../dotfiles/orvelle.settings", path.getFullPathName().toRawUTF8()), 0);

    makeDefault();

    EXPECT_EQ (defaultSkin, SkinId::punkDog);
    EXPECT_TRUE (menuItem().ticked);
    // The save wrote through the link instead of replacing it, and kept the target's 0640 mode.
    EXPECT_TRUE (path.isSymbolicLink());
    EXPECT_EQ (permissionsOf (elsewhere), 0640u);

    // JUCE's own reader sees both keys.
    juce::PropertiesFile reread (SondrelApplication::settingsOptions());
    EXPECT_EQ (SondrelApplication::readDefaultSkin (&reread), SkinId::punkDog);
    EXPECT_EQ (reread.getValue ("windowPosition"), "12 34");
    // Only the link remains in the settings folder.
    EXPECT_EQ (home.child (".config/Sondrel").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1)
        << "no temporary file is left";

    // Without any file, one is made.
    path.deleteFile();
    defaultSkin = SkinId::kal;
    makeDefault();
    EXPECT_EQ (defaultSkin, SkinId::punkDog);
    // With no file at all, saving creates it, and a fresh read finds Punk Dog.
    EXPECT_EQ (SondrelApplication::readDefaultSkin (std::make_unique<SettingsFile> (path).get()), SkinId::punkDog);
}

TEST_F (SettingsFixture, WhenSavingFailsTheStatusSaysWhyAndTheItemStaysUnticked)
{
    // The settings folder is a file.
    home.child (".config/Sondrel").deleteRecursively();
    // A file stands where the settings folder should be, so no settings file can be created
    // beneath it.
    ASSERT_TRUE (home.child (".config/Sondrel").replaceWithText ("not a folder"));
    makeDefault();
    expectRefused ("a part of the path is not a folder");

    // HOME is read-only: a read-only disk for root, a folder without write permission
    // for everyone else.
    home.child (".config").deleteRecursively();
    std::unique_ptr<ScopedTmpfs> readOnly;
    if (geteuid() == 0)
    {
        // Root ignores folder permissions, so a read-only mount over HOME makes the write fail.
        readOnly = std::make_unique<ScopedTmpfs> (home.get(), "size=64k", true);
        if (! readOnly->mounted())
            GTEST_SKIP() << "running as root and cannot mount a read-only file system";
    }
    else
    {
        chmod (home.get().getFullPathName().toRawUTF8(), 0555);
    }

    makeDefault();
    expectRefused (geteuid() == 0 ? "the disk is read-only" : "permission denied");
    // Unmounting before restoring the mode lets the test folder be removed afterwards.
    readOnly.reset();
    chmod (home.get().getFullPathName().toRawUTF8(), 0700);
}

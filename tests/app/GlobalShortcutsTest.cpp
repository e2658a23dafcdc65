/*
 * Checks what GlobalShortcuts reports when another X client already holds its keys, and what setup
 * text it gives for doing the shortcuts by hand. In the first test a separate display connection
 * grabs Ctrl+Alt+6 and Ctrl+Alt+M on the root window before any GlobalShortcuts exists. The test
 * then builds one without and one with a mark handler, and compares the reports and help lines of
 * each. Reports arrive through a callback that fills a Reports object, so the test pumps the
 * message loop until a report shows up.
 */
#include "app/GlobalShortcuts.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace
{
    // Reports come asynchronously, so each wait pumps messages for up to ten seconds before the
    // test fails.
    constexpr int reportTimeoutMs = 10000;
    const juce::File program ("/usr/bin/Orvelle");

    /** Another X client holding keys on the root window, with every lock combination. */
    class KeyHolder
    {
    public:
        KeyHolder() : display (XOpenDisplay (nullptr)) {}
        ~KeyHolder()
        {
            if (display != nullptr)
                XCloseDisplay (display);
        }

        // X matches a grab's modifier state exactly, so the key is grabbed under all four
        // combinations of LockMask and Mod2Mask; otherwise it would stay free whenever one of
        // those is on. XSync makes the grabs take effect before the code under test asks for the
        // same keys.
        void hold (unsigned long keysym, unsigned int modifiers)
        {
            const auto keycode = XKeysymToKeycode (display, keysym);
            for (unsigned int locks :
                 { 0u, (unsigned int) LockMask, (unsigned int) Mod2Mask, (unsigned int) (LockMask | Mod2Mask) })
                XGrabKey (display, keycode, modifiers | locks, DefaultRootWindow (display), False, GrabModeAsync,
                          GrabModeAsync);
            XSync (display, False);
        }

        ::Display* const display;
    };

    struct Reports
    {
        juce::StringArray texts;
        // The returned function captures this, so the Reports object must outlive any
        // GlobalShortcuts that holds the function.
        GlobalShortcuts::ReportFunction function()
        {
            return [this] (const juce::String& text) { texts.add (text); };
        }
    };

    juce::String helpOf (const GlobalShortcuts& shortcuts) { return shortcuts.helpLines().joinIntoString ("\n"); }
} // namespace

TEST (GlobalShortcuts, AKeyAnotherProgramHoldsIsReportedAndTheMarkNeedsAHandler)
{
    if (! GlobalShortcuts::isX11Session())
        GTEST_SKIP() << "not an X11 session";

    KeyHolder other;
    ASSERT_NE (other.display, nullptr);
    other.hold (XK_6, ControlMask | Mod1Mask);
    other.hold (XK_m, ControlMask | Mod1Mask);

    // No handler for the mark: its key is not asked for, so nothing of it is reported.
    {
        Reports reports;
        // The second handler is left empty, so the mark's key is never asked for and only
        // Ctrl+Alt+6 can be found taken.
        GlobalShortcuts shortcuts (nullptr, { [] (int) {}, {} }, reports.function(), program);
        EXPECT_EQ (shortcuts.getBackend(), GlobalShortcuts::Backend::x11Grab);
        ASSERT_TRUE (pumpMessagesUntil ([&] { return ! reports.texts.isEmpty(); }, reportTimeoutMs));
        // With one taken key the report uses the singular "SHORTCUT"; with two it becomes
        // "SHORTCUTS" and lists them separated by a comma.
        EXPECT_EQ (reports.texts, juce::StringArray { "SHORTCUT CTRL+ALT+6 TAKEN BY ANOTHER PROGRAM" });

        const auto help = helpOf (shortcuts);
        EXPECT_TRUE (help.contains ("Ctrl+Alt+1")) << help;
        EXPECT_TRUE (help.contains ("Ctrl+Alt+6" + juce::String::fromUTF8 (" 已被其他程序占用"))) << help;
        EXPECT_FALSE (help.contains ("Ctrl+Alt+M")) << help;
    }

    // With a handler the mark's key is asked for too, and found taken.
    Reports reports;
    GlobalShortcuts shortcuts (nullptr, { [] (int) {}, [] {} }, reports.function(), program);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! reports.texts.isEmpty(); }, reportTimeoutMs));
    EXPECT_EQ (reports.texts, juce::StringArray { "SHORTCUTS CTRL+ALT+6, CTRL+ALT+M TAKEN BY ANOTHER PROGRAM" });
    EXPECT_TRUE (helpOf (shortcuts).contains ("Ctrl+Alt+M"));
}

TEST (GlobalShortcuts, TheManualSetupNamesTheExactCommandsToPaste)
{
    Reports reports;
    // No X11 check here, because this test reads only the text built from the program path.
    GlobalShortcuts shortcuts (nullptr, { [] (int) {}, {} }, reports.function(), program);
    const auto text = shortcuts.manualSetupText();

    // Each command must stand on its own line, indented four spaces and ending in a line feed, so
    // it can be copied whole.
    for (const auto* command :
         { "/usr/bin/Orvelle --save-last=10", "/usr/bin/Orvelle --save-last=30", "/usr/bin/Orvelle --save-last=60" })
        EXPECT_TRUE (text.contains (juce::String ("    ") + command + "\n")) << text;

    EXPECT_TRUE (text.contains ("(Ctrl+Alt+1)")) << text;
}

/*
 * Tests KeyRouter, which maps a key press to at most one view action and returns none for every
 * other key, and which counts a held menu key as a single press. The first test walks a table of
 * keys and modifiers through the static actionFor. The second feeds a sequence of key-state
 * changes to one router object, whose state carried across calls decides when the menu opens.
 */
#include "view/KeyRouter.h"

#include <gtest/gtest.h>

using Action = KeyRouter::Action;

TEST (KeyRouter, EachKeyDoesItsOneThingAndLeavesTheRestToTheShortcuts)
{
    const auto none = juce::ModifierKeys();
    const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::commandModifier);
    const auto alt = juce::ModifierKeys (juce::ModifierKeys::altModifier);
    // Modifiers must match exactly. Escape, Ctrl+C, Ctrl+E and M act only with the modifiers
    // listed, and adding Shift, Ctrl or Alt gives none. Upper- and lower-case key codes are
    // treated alike for the letter keys.
    const struct
    {
        juce::KeyPress key;
        Action action;
        const char* what;
    } cases[] = {
        { { juce::KeyPress::F10Key, shift, 0 }, Action::openMenu, "Shift+F10" },
        { { juce::KeyPress::F10Key, none, 0 }, Action::none, "F10 alone" },
        { { juce::KeyPress::spaceKey, none, ' ' }, Action::togglePause, "Space" },
        { { juce::KeyPress::spaceKey, shift, ' ' }, Action::previewSelection, "Shift+Space" },
        { { juce::KeyPress::escapeKey, none, 0 }, Action::clearSelection, "Escape" },
        { { juce::KeyPress::escapeKey, shift, 0 }, Action::none, "Shift+Escape" },
        { { juce::KeyPress::escapeKey, ctrl, 0 }, Action::none, "Ctrl+Escape" },
        { { juce::KeyPress::escapeKey, alt, 0 }, Action::none, "Alt+Escape" },
        { { 'E', ctrl, 'e' }, Action::exportSelection, "Ctrl+E" },
        { { 'e', ctrl, 'e' }, Action::exportSelection, "Ctrl+e" },
        { { 'E', none, 'e' }, Action::none, "E alone" },
        { { 'C', ctrl, 'c' }, Action::copySelection, "Ctrl+C" },
        { { 'c', ctrl, 'c' }, Action::copySelection, "Ctrl+c" },
        { { 'C', none, 'c' }, Action::none, "C alone" },
        { { 'C', juce::ModifierKeys (juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier), 'C' },
          Action::none,
          "Ctrl+Shift+C" },
        { { '2', ctrl, '2' }, Action::none, "Ctrl+2 (a skin shortcut)" },
        { { 'Q', ctrl, 'q' }, Action::none, "Ctrl+Q (the quit shortcut)" },
        { { 'M', none, 'm' }, Action::dropMark, "M" },
        { { 'm', none, 'm' }, Action::dropMark, "m" },
        { { 'M', shift, 'M' }, Action::none, "Shift+M" },
        { { 'M', ctrl, 'm' }, Action::none, "Ctrl+M" },
        { { 'M', juce::ModifierKeys (juce::ModifierKeys::commandModifier | juce::ModifierKeys::altModifier), 'm' },
          Action::none,
          "Ctrl+Alt+M (a desktop-wide shortcut)" },
    };

    // actionFor takes only the key press, so each key maps to the same action whatever came
    // before.
    for (const auto& c : cases)
        EXPECT_EQ (KeyRouter::actionFor (c.key), c.action) << c.what;
}

TEST (KeyRouter, TheMenuKeyCountsOncePerPress)
{
    // One router keeps its state across the steps below, starting with the menu key up.
    KeyRouter router;
    const struct
    {
        bool down, opens;
    } steps[] = {
        { false, false }, // another key's state change
        { true, true },   // the menu key goes down
        { true, false },  // another key while it is held (or its auto-repeat)
        { false, false }, // it goes up
        { true, true },   // the next press
    };

    // Each call says whether the menu key is now down. Only a down that follows an up returns
    // true, so auto-repeat or another key while it is held does not reopen the menu.
    for (const auto& step : steps)
        EXPECT_EQ (router.menuKeyWentDown (step.down), step.opens);
}

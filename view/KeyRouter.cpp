/*
 * Maps key presses to window actions by key code and modifiers. The checks run in a fixed order,
 * so Shift+F10 wins before any other rule. The router also keeps the context-menu key's last
 * state, so a held key reports one press.
 */
#include "view/KeyRouter.h"

namespace
{
    // XK_Menu, in JUCE's extended-key form.
    constexpr int contextMenuKeyCode = 0x67 | 0x10000000;
} // namespace

KeyRouter::Action KeyRouter::actionFor (const juce::KeyPress& key) noexcept
{
    const auto code = key.getKeyCode();
    const auto mods = key.getModifiers();

    // Shift+F10 is the context-menu key's usual stand-in.
    if (code == juce::KeyPress::F10Key && mods.isShiftDown())
        return Action::openMenu;

    if (code == juce::KeyPress::spaceKey)
        return mods.isShiftDown() ? Action::previewSelection : Action::togglePause;

    if (code == juce::KeyPress::escapeKey)
    {
        // Escape with any modifier returns none at once, so no later rule sees it.
        if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown())
            return Action::none;

        return Action::clearSelection;
    }

    // Command may come with any other modifier here, unlike Ctrl+C below, which refuses Shift and
    // Alt.
    if ((code == 'E' || code == 'e') && mods.isCommandDown())
        return Action::exportSelection;

    if ((code == 'C' || code == 'c') && mods.isCommandDown() && ! mods.isShiftDown() && ! mods.isAltDown())
        return Action::copySelection;
    if ((code == 'M' || code == 'm') && ! mods.isAnyModifierKeyDown())
        return Action::dropMark;

    return Action::none;
}

bool KeyRouter::menuKeyWentDown (bool menuKeyIsDown) noexcept
{
    // True only on a change from up to down; further calls while the key stays down give false.
    const bool wentDown = menuKeyIsDown && ! menuKeyWasDown;
    menuKeyWasDown = menuKeyIsDown;
    return wentDown;
}

bool KeyRouter::isMenuKeyDown() { return juce::KeyPress::isKeyCurrentlyDown (contextMenuKeyCode); }

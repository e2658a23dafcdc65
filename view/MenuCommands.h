#pragma once

#include "skins/SkinTypes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

/**
    The main window's right-click menu and its skin commands.

    The menu holds one submenu per menu of the application's model, then "退出" (Ctrl+Q)
    once a command manager is known. It opens where a press was, or at an anchor component
    for the keyboard, one at a time. A picked item that is not a command goes back to the
    model; command items are carried out by the menu itself through the command manager.

    The skin commands (one per offered skin, with a Ctrl+digit shortcut) are described here
    for the host, which stays the command target.

    Message thread only. Building and opening a menu allocates.
*/
class MenuCommands
{
public:
    /** `anchor` is where a menu opened by the keyboard appears; it must outlive this. */
    explicit MenuCommands (juce::Component& anchor) noexcept;

    /** The command manager the quit item goes through (not owned). */
    void setCommandManager (juce::ApplicationCommandManager* manager) noexcept;
    /** The menus the right-click menu offers (not owned; may be null). */
    void setPopupMenuModel (juce::MenuBarModel* model) noexcept;

    juce::PopupMenu createContextMenu() const;
    /** Opens the menu at a screen position (of a press), or at the anchor (for the keyboard);
        nothing while one is open or without a model. */
    void showContextMenu (std::optional<juce::Point<int>> screenPosition);
    bool isContextMenuOpen() const noexcept { return contextMenuOpen; }

    /** Hands a picked item that is not a command to `model`: true when one of its submenus
        (named `names`, in order) holds `result` as such an item. */
    static bool passResultToModel (juce::MenuBarModel& model, const juce::StringArray& names, int result);

    //==============================================================================
    // The skin commands.
    static void getAllCommands (juce::Array<juce::CommandID>& commands);
    /** Fills in a skin command's name, description, category and key, ticked for the skin
        shown; leaves any other command alone. */
    static void getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result, SkinId shownSkin);
    /** The skin a command switches to; nothing for any other command. */
    static std::optional<SkinId> skinForCommand (juce::CommandID commandID);

private:
    void menuClosed (const juce::StringArray& names, int result);

    juce::Component& anchor;
    juce::ApplicationCommandManager* commandManager = nullptr;
    juce::MenuBarModel* popupMenuModel = nullptr;
    bool contextMenuOpen = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MenuCommands)
    JUCE_DECLARE_NON_COPYABLE (MenuCommands)
};

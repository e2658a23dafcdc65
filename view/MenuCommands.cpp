/*
 * Builds the main window's right-click menu from the application's menu model plus a quit command
 * item, opens it asynchronously at a press point or at the anchor, and on close hands any pick
 * that is not a command back to the model. It also describes the skin commands, built from the
 * skin registry's records on first use and looked up by command id, so the host can register them,
 * tick the shown skin and map a command to its skin. showContextMenu sets contextMenuOpen before
 * the menu shows and menuClosed clears it, so no second menu opens meanwhile.
 */
#include "view/MenuCommands.h"

#include "view/MainComponent.h"

#include "skins/SkinRegistry.h"

namespace
{
    const char* const quitItemTextUtf8 = "退出";

    struct SkinCommand
    {
        int commandId;
        const char* nameUtf8;
        const char* descriptionUtf8;
        char shortcutKey;
        SkinId skinId;
    };

    // UTF-8 texts; they reach JUCE only through juce::String::fromUTF8.
    constexpr const char* skinCategoryUtf8 = "皮肤";

    // One command per skin the menu offers, in menu order, from the skins' records (read on
    // first use: the records are not there yet while static objects are being made).
    const std::vector<SkinCommand>& skinCommands()
    {
        // Built once, on the first call; the vector lives for the rest of the program, so the
        // pointers findSkinCommand returns stay valid.
        static const auto commands = []
        {
            std::vector<SkinCommand> made;
            for (const auto id : SkinRegistry::availableSkins())
            {
                const auto& menu = SkinRegistry::record (id).menu;
                made.push_back ({ menu.commandId, menu.nameUtf8, menu.descriptionUtf8, menu.shortcutDigit, id });
            }
            return made;
        }();
        return commands;
    }

    // A linear search over the few skin commands; null means the id is not a skin command, and
    // callers then leave it alone.
    const SkinCommand* findSkinCommand (juce::CommandID id)
    {
        for (const auto& command : skinCommands())
            if (command.commandId == id)
                return &command;

        return nullptr;
    }
} // namespace

MenuCommands::MenuCommands (juce::Component& menuAnchor) noexcept : anchor (menuAnchor) {}

void MenuCommands::setCommandManager (juce::ApplicationCommandManager* manager) noexcept { commandManager = manager; }

void MenuCommands::setPopupMenuModel (juce::MenuBarModel* model) noexcept { popupMenuModel = model; }

juce::PopupMenu MenuCommands::createContextMenu() const
{
    JUCE_ASSERT_MESSAGE_THREAD
    juce::PopupMenu menu;

    if (popupMenuModel != nullptr)
    {
        const auto names = popupMenuModel->getMenuBarNames();

        for (int index = 0; index < names.size(); ++index)
            menu.addSubMenu (names[index], popupMenuModel->getMenuForIndex (index, names[index]));
    }

    // The quit item is carried out through the manager, so without one the menu holds only the
    // model's submenus.
    if (commandManager != nullptr)
    {
        menu.addSeparator();
        menu.addCommandItem (commandManager, juce::StandardApplicationCommandIDs::quit,
                             juce::String::fromUTF8 (quitItemTextUtf8));
    }

    return menu;
}

void MenuCommands::showContextMenu (std::optional<juce::Point<int>> screenPosition)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (popupMenuModel == nullptr || contextMenuOpen)
        return;

    // The names are captured now so that menuClosed matches the result against the same submenu
    // order the shown menu had.
    const auto names = popupMenuModel->getMenuBarNames();
    // Where the press was (not where the pointer is by the time a busy program gets to it).
    auto options = screenPosition.has_value()
        ? juce::PopupMenu::Options().withTargetScreenArea ({ screenPosition->x, screenPosition->y, 1, 1 })
        : juce::PopupMenu::Options().withTargetComponent (&anchor);

    // Set before the menu shows, so a second press while this asynchronous menu is up returns at
    // the guard above.
    contextMenuOpen = true;
    // The menu can close after this object is destroyed; the weak reference turns that callback
    // into nothing.
    juce::WeakReference<MenuCommands> weakThis (this);
    createContextMenu().showMenuAsync (options,
                                       [weakThis, names] (int result)
                                       {
                                           if (weakThis != nullptr)
                                               weakThis->menuClosed (names, result);
                                       });
}

void MenuCommands::menuClosed (const juce::StringArray& names, int result)
{
    // A result of 0 means the menu was dismissed without a pick.
    contextMenuOpen = false;

    // Command items were already carried out by the menu itself.
    if (popupMenuModel != nullptr && result != 0)
        passResultToModel (*popupMenuModel, names, result);
}

// Each submenu is rebuilt from the model and searched for an item with this id and no command
// manager. For example, a result of 5 that appears only on a command item yields false, because
// that item was already performed.
bool MenuCommands::passResultToModel (juce::MenuBarModel& model, const juce::StringArray& names, int result)
{
    for (int index = 0; index < names.size(); ++index)
    {
        const auto submenu = model.getMenuForIndex (index, names[index]);

        for (juce::PopupMenu::MenuItemIterator items (submenu); items.next();)
        {
            const auto& item = items.getItem();

            if (item.itemID == result && item.commandManager == nullptr)
            {
                model.menuItemSelected (result, index);
                return true;
            }
        }
    }

    return false;
}

void MenuCommands::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    for (const auto& command : skinCommands())
        commands.add (command.commandId);
}

void MenuCommands::getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result, SkinId shownSkin)
{
    if (const auto* command = findSkinCommand (commandID))
    {
        result.setInfo (juce::String::fromUTF8 (command->nameUtf8), juce::String::fromUTF8 (command->descriptionUtf8),
                        juce::String::fromUTF8 (skinCategoryUtf8), 0);
        // For a record whose digit is '2', this gives Ctrl+2 (Cmd+2 on macOS) through
        // commandModifier.
        result.addDefaultKeypress (command->shortcutKey, juce::ModifierKeys::commandModifier);
        result.setTicked (shownSkin == command->skinId);
    }
}

std::optional<SkinId> MenuCommands::skinForCommand (juce::CommandID commandID)
{
    if (const auto* command = findSkinCommand (commandID))
        return command->skinId;

    return std::nullopt;
}

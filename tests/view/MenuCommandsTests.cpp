#include "view/MenuCommands.h"

#include <gtest/gtest.h>

namespace
{
    // Two menus: "Skins" with a command item (id 7) and a plain item (id 8), "Help" with a
    // plain item (id 7, the same number as the command).
    class TwoMenus : public juce::MenuBarModel
    {
    public:
        juce::StringArray getMenuBarNames() override { return { "Skins", "Help" }; }

        juce::PopupMenu getMenuForIndex (int index, const juce::String&) override
        {
            juce::PopupMenu menu;

            if (index == 0)
            {
                menu.addCommandItem (&commands, commandId);
                menu.addItem (8, "Make default");
            }
            else
            {
                menu.addItem (commandId, "Help");
            }

            return menu;
        }

        void menuItemSelected (int itemId, int menuIndex) override { selected.push_back ({ itemId, menuIndex }); }

        static constexpr int commandId = 7;
        juce::ApplicationCommandManager commands;
        std::vector<std::pair<int, int>> selected;
    };
} // namespace

TEST (MenuCommands, APickedItemGoesToTheModelsMenuThatHoldsItAsAPlainItem)
{
    TwoMenus model;
    const auto names = model.getMenuBarNames();

    EXPECT_TRUE (MenuCommands::passResultToModel (model, names, 8));
    // Id 7 is a command in the first menu (the menu carried that out) and a plain item in
    // the second: the second menu's item is meant.
    EXPECT_TRUE (MenuCommands::passResultToModel (model, names, TwoMenus::commandId));
    EXPECT_FALSE (MenuCommands::passResultToModel (model, names, 99));

    const std::vector<std::pair<int, int>> expected { { 8, 0 }, { TwoMenus::commandId, 1 } };
    EXPECT_EQ (model.selected, expected);
}

/*
 * Finds the plug-in's command in the host's menu bar and answers the runner's questions about it.
 * These are the name of a start kind, whether the command can be picked, whether a WM_COMMAND
 * identifier runs it, and what another program does with the published block. Every menu lookup
 * goes through FindCommandItem's depth-first search by text.
 */
#include "menu_command.h"

namespace scenario {

const char* StartName(Start start) {
    switch (start) {
        case Start::Call: return "call";
        case Start::MenuKeyboard: return "menuKeyboard";
        case Start::MenuMouse: return "menuMouse";
        case Start::OtherProgram: return "otherProgram";
    }
    // Reached only for a value outside the enum, and it falls back to the name of Start::Call.
    return "call";
}

std::optional<CommandItem> FindCommandItem(const std::vector<model::MenuItem>& menuBar,
                                           const std::string& menuText) {
    for (size_t i = 0; i < menuBar.size(); ++i) {
        const model::MenuItem& item = menuBar[i];
        // An item that opens a submenu is never a match itself, even when its text equals
        // menuText. Only its children are searched.
        if (item.opensSubmenu) {
            if (std::optional<CommandItem> inner = FindCommandItem(item.items, menuText)) {
                // Paths are built from the match back up, so a match at index 2 inside top-level
                // item 1 returns {1, 2}.
                inner->path.insert(inner->path.begin(), static_cast<int>(i));
                return inner;
            }
        } else if (item.text && *item.text == menuText) {
            return CommandItem{{static_cast<int>(i)}, item.id};
        }
    }
    return std::nullopt;
}

std::optional<std::string> MenuPickProblem(const PublisherSetup& setup, const std::string& menuText) {
    if (!setup.menuBar) return "the host window has no menu bar to pick the command from";
    if (!FindCommandItem(*setup.menuBar, menuText))
        return "the menu bar has no item \"" + menuText + "\" to pick";
    return std::nullopt;
}

bool FrameRunsCommand(const PublisherSetup& setup, const std::string& menuText, uint32_t id) {
    if (!setup.menuBar) return false;
    const std::optional<CommandItem> item = FindCommandItem(*setup.menuBar, menuText);
    // Also false when the text is found but a different identifier was sent.
    return item && item->id == id;
}

OtherProgramRecord OtherProgramReads(const std::optional<PublishedBlock>& block) {
    OtherProgramRecord record;
    if (block) record.menuId = block->menuId;
    // No posting happens for a menuId of 0, for no block, or for a block too short to hold one.
    record.posted = record.menuId.has_value() && *record.menuId != 0;
    return record;
}

}  // namespace scenario

// The command in the host's menu, as the host knows it: the item it put
// there under the text the plug-in enumerated, which its frame's
// WM_COMMAND handler answers by running the command; and what another
// program that knows the published block does with it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/menu_item.h"
#include "run_record.h"
#include "scenario.h"

namespace scenario {

// "call", "menuKeyboard", "menuMouse", "otherProgram".
const char* StartName(Start start);

// The command's item: the first item, depth first, whose text is the menu
// text and which opens no submenu; its positions from the bar down (the
// user's way to it) and its identifier.
struct CommandItem {
    std::vector<int> path;
    uint32_t id = 0;
};
std::optional<CommandItem> FindCommandItem(const std::vector<model::MenuItem>& menuBar,
                                           const std::string& menuText);

// Why a command started from the menu cannot be picked there, or nothing.
std::optional<std::string> MenuPickProblem(const PublisherSetup& setup, const std::string& menuText);

// Whether the host's frame, getting WM_COMMAND with this identifier, runs
// the command: it is the identifier of the command's item.
bool FrameRunsCommand(const PublisherSetup& setup, const std::string& menuText, uint32_t id);

// What another program makes of the block it read: it posts the identifier
// when the block holds one that is not 0.
OtherProgramRecord OtherProgramReads(const std::optional<PublishedBlock>& block);

}  // namespace scenario

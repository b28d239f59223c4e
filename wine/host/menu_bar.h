// The host's menu bar as the scenario describes it, built so that every
// item stands at the scenario's position, and read back from the real menu
// to prove it.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "model/menu_item.h"

namespace host {

// A menu bar (or, for bar false, a popup menu) of these items, with their
// submenus.
HMENU BuildMenu(const std::vector<model::MenuItem>& items, bool bar);

// Where the real menu first differs from the items, by the scenario's path
// ("menuBar[3].items[0]") and what differs; nothing when each position has
// the item's text, submenu and identifier.
std::optional<std::string> MenuDifference(HMENU menu, const std::vector<model::MenuItem>& items,
                                          const std::string& path);

// The positions leading to the first item, depth first, whose text is the
// given one: the bar's position, then one in each submenu down to it.
std::optional<std::vector<int>> PathToItem(const std::vector<model::MenuItem>& items,
                                           const std::string& text);

}  // namespace host

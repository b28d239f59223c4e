// One item of a host menu, as a scenario describes the host's menu bar.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace model {

// An item that opens a submenu answers -1 (0xFFFFFFFF) to GetMenuItemID,
// as Windows does, whatever its id.
struct MenuItem {
    std::optional<std::string> text;  // unset: an item without text (a separator, a picture)
    uint32_t id = 0;
    bool opensSubmenu = false;
    std::vector<MenuItem> items;  // the submenu's items
};

}  // namespace model

// A menu item without text is a picture: when it opens a submenu, the
// system-menu bitmap of a maximised document window (HBMMENU_SYSTEM), else
// a separator. Wine keeps an item with one of the MDI bitmaps
// (HBMMENU_SYSTEM to HBMMENU_MBAR_CLOSE_D) at the end of its menu: an item
// inserted after it goes in front of it. Inserting every item at position
// 0, the last first, never puts an item after one of them, so each item
// ends up at its own position.
//
// The texts are Latin-1: they go in and are read back with the wide
// functions, so that they are the scenario's characters whatever the
// system's ANSI code page (through it, a Latin-1 byte is another character,
// or under a double-byte page part of one).
#include "menu_bar.h"

#include "model/ledger.h"
#include "wide_text.h"

namespace host {

namespace {

constexpr int kTextLimit = 100;  // what the plug-in's search reads of a text
constexpr UINT kOpensSubmenu = 0xFFFFFFFFu;

void InsertItem(HMENU menu, const model::MenuItem& item) {
    HMENU submenu = item.opensSubmenu ? BuildMenu(item.items, false) : nullptr;
    const UINT where = MF_BYPOSITION;
    if (item.text) {
        const std::wstring text = WideFromLatin1(*item.text);
        if (submenu != nullptr) {
            InsertMenuW(menu, 0, where | MF_STRING | MF_POPUP, reinterpret_cast<UINT_PTR>(submenu),
                        text.c_str());
        } else {
            InsertMenuW(menu, 0, where | MF_STRING, item.id, text.c_str());
        }
    } else if (submenu != nullptr) {
        InsertMenuW(menu, 0, where | MF_BITMAP | MF_POPUP, reinterpret_cast<UINT_PTR>(submenu),
                    reinterpret_cast<LPCWSTR>(HBMMENU_SYSTEM));
    } else {
        InsertMenuW(menu, 0, where | MF_SEPARATOR, item.id, nullptr);
    }
}

std::string Item(const std::string& path, size_t index) { return path + "[" + std::to_string(index) + "]"; }

}  // namespace

HMENU BuildMenu(const std::vector<model::MenuItem>& items, bool bar) {
    HMENU menu = bar ? CreateMenu() : CreatePopupMenu();
    for (auto item = items.rbegin(); item != items.rend(); ++item) InsertItem(menu, *item);
    return menu;
}

std::optional<std::string> MenuDifference(HMENU menu, const std::vector<model::MenuItem>& items,
                                          const std::string& path) {
    const int count = GetMenuItemCount(menu);
    if (count != static_cast<int>(items.size())) {
        return model::Format("%s: %d items where the scenario has %d", path.c_str(), count,
                             static_cast<int>(items.size()));
    }
    for (size_t i = 0; i < items.size(); ++i) {
        const model::MenuItem& item = items[i];
        const int position = static_cast<int>(i);
        const std::string where = Item(path, i);
        wchar_t text[kTextLimit] = {};
        GetMenuStringW(menu, static_cast<UINT>(position), text, kTextLimit, MF_BYPOSITION);
        const std::string expected = item.text.value_or(std::string());
        if (WideFromLatin1(expected.substr(0, kTextLimit - 1)) != text) {
            return model::Format("%s: text \"%s\" where the scenario has \"%s\"", where.c_str(),
                                 Latin1FromWide(text).c_str(), expected.c_str());
        }
        HMENU submenu = GetSubMenu(menu, position);
        if ((submenu != nullptr) != item.opensSubmenu) {
            return model::Format("%s: %s a submenu where the scenario's item %s", where.c_str(),
                                 submenu != nullptr ? "opens" : "opens no",
                                 item.opensSubmenu ? "opens one" : "does not");
        }
        const UINT id = GetMenuItemID(menu, position);
        const UINT expectedId = item.opensSubmenu ? kOpensSubmenu : item.id;
        if (id != expectedId) {
            return model::Format("%s: identifier %d where the scenario has %d", where.c_str(),
                                 static_cast<int>(id), static_cast<int>(expectedId));
        }
        if (submenu != nullptr) {
            if (std::optional<std::string> inner = MenuDifference(submenu, item.items, where + ".items"))
                return inner;
        }
    }
    return std::nullopt;
}

std::optional<std::vector<int>> PathToItem(const std::vector<model::MenuItem>& items,
                                           const std::string& text) {
    for (size_t i = 0; i < items.size(); ++i) {
        const model::MenuItem& item = items[i];
        if (item.text && *item.text == text) return std::vector<int>{static_cast<int>(i)};
        if (!item.opensSubmenu) continue;
        if (std::optional<std::vector<int>> inner = PathToItem(item.items, text)) {
            inner->insert(inner->begin(), static_cast<int>(i));
            return inner;
        }
    }
    return std::nullopt;
}

}  // namespace host

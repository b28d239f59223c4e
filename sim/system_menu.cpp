// A dialog's system menu (GetSystemMenu, AppendMenuA, CheckMenuItem) and
// what the keyboard does with it, as Wine's user32 does for a dialog with
// WS_SYSMENU.
//
// The menu starts with the system's items as Wine gives a dialog of the
// template's style, less the "About Wine" that the Wine test host takes
// away (Windows has none): Restore, Move, Size, Minimize, Maximize, a
// separator and Close; Restore always grayed (no dialog is minimised or
// maximised), Size without WS_THICKFRAME, Minimize and Maximize without
// their boxes.
//
// The keyboard: Alt+Space sends the procedure WM_SYSCOMMAND with SC_KEYMENU
// and, when the procedure leaves it to the system (answers 0), opens the
// menu with its first item highlighted. While it is open:
// - Up and Down move the highlight over the items, separators skipped,
//   round the ends; Home and End go to the first and last item; Left and
//   Right open the menu again at its first item;
// - a letter or digit typed picks the first item that underlines it, Enter
//   and Space the highlighted one; a letter no item underlines does
//   nothing, and the menu stays open;
// - a picked item closes the menu: a grayed one does nothing more, any
//   other goes to the procedure as WM_SYSCOMMAND with its identifier, and
//   Close left to the system sends IDCANCEL, as DefDlgProc does with
//   WM_CLOSE. Moving the dialog (Move) is not simulated: the action does
//   not fit;
// - Esc closes the menu but leaves its title selected: then Up, Down, Enter
//   or Space open it again, a second Esc ends the menu, and any other key
//   does nothing;
// - Alt with a key ends the menu first, and the key then goes to the
//   dialog as ever; so does a mouse action (user_actions.cpp);
// - Tab, Backspace, Delete, Page Up and Page Down do nothing.
// The menu's other notifications (WM_INITMENUPOPUP, WM_MENUCHAR, ...) are
// not sent.
#include "sim/dialog_internals.h"

using namespace sim;
using namespace sim::detail;
namespace vk = model::vk;

namespace {

constexpr UINT kSize = 0xF000;      // SC_SIZE
constexpr UINT kMove = 0xF010;      // SC_MOVE
constexpr UINT kMinimize = 0xF020;  // SC_MINIMIZE
constexpr UINT kMaximize = 0xF030;  // SC_MAXIMIZE
constexpr UINT kClose = 0xF060;     // SC_CLOSE
constexpr UINT kKeyMenu = 0xF100;   // SC_KEYMENU
constexpr UINT kRestore = 0xF120;   // SC_RESTORE
constexpr int32_t kIdCancel = 2;
constexpr DWORD kNoItem = 0xFFFFFFFFu;  // CheckMenuItem's -1

using Entry = Internals::MenuEntry;
using Entries = std::vector<Entry>;

Entry Item(const char* text, uint32_t id, bool grayed) {
    Entry entry;
    entry.text = text;
    entry.id = id;
    entry.grayed = grayed;
    return entry;
}

Entries SystemItems(uint32_t dialogStyle) {
    Entry separator;
    separator.separator = true;
    return {Item("&Restore", kRestore, true),
            Item("&Move", kMove, false),
            Item("&Size", kSize, (dialogStyle & style::kThickFrame) == 0),
            Item("Mi&nimize", kMinimize, (dialogStyle & style::kMinimizeBox) == 0),
            Item("Ma&ximize", kMaximize, (dialogStyle & style::kMaximizeBox) == 0),
            separator,
            Item("&Close\tAlt+F4", kClose, false)};
}

// The dialog's menu, made at the first ask; null for a dialog without
// WS_SYSMENU.
Entries* MenuOf(DialogWindow& dialog) {
    if ((dialog.style & style::kSysMenu) == 0) return nullptr;
    if (dialog.systemMenu == nullptr) {
        dialog.systemMenu = NewMenuHandle();
        I().menus[dialog.systemMenu] = SystemItems(dialog.style);
    }
    return &I().menus[dialog.systemMenu];
}

Entries* Find(HMENU menu, const char* function) {
    if (menu == nullptr) return nullptr;
    auto found = I().menus.find(menu);
    if (found == I().menus.end()) {
        Breach(Format("%s: unknown menu handle", function));
        return nullptr;
    }
    return &found->second;
}

// The next item that is no separator from one, forward or back, round the
// ends; from -1, the first or the last.
int32_t Step(const Entries& items, int32_t from, int32_t by) {
    const auto count = static_cast<int32_t>(items.size());
    int32_t at = from;
    for (int32_t tries = 0; tries < count; ++tries) {
        at = ((at + by) % count + count) % count;
        if (!items[static_cast<size_t>(at)].separator) return at;
    }
    return from;
}

int32_t First(const Entries& items) { return Step(items, -1, 1); }
int32_t Last(const Entries& items) { return Step(items, static_cast<int32_t>(items.size()), -1); }

UserOutcome Performed() { return UserOutcome{}; }

UserOutcome Pick(DialogWindow& dialog, int32_t index) {
    dialog.menuState = SystemMenuState::Closed;
    const Entries* items = MenuOf(dialog);
    if (items == nullptr || index < 0 || static_cast<size_t>(index) >= items->size()) return Performed();
    const Entry item = (*items)[static_cast<size_t>(index)];
    if (item.separator || item.grayed) return Performed();
    if (item.id == kMove)
        return UserOutcome{UserAction::Unfit, "moving the dialog from its system menu is not simulated"};
    const int32_t answer = SendToDialog(dialog.window, WM_SYSCOMMAND, item.id, 0);
    if (item.id == kClose && dialog.open && (answer & 0xFFFF) == 0)
        SendCommand(dialog.window, kIdCancel, kClicked);
    return Performed();
}

void OpenAtFirst(DialogWindow& dialog, const Entries& items) {
    dialog.menuState = SystemMenuState::Open;
    dialog.menuHighlight = First(items);
}

}  // namespace

namespace sim::detail {

void OpenSystemMenu(DialogWindow& dialog) {
    const int32_t answer = SendToDialog(dialog.window, WM_SYSCOMMAND, kKeyMenu, ' ');
    if (!dialog.open || (answer & 0xFFFF) != 0) return;
    if (const Entries* items = MenuOf(dialog)) OpenAtFirst(dialog, *items);
}

void CloseSystemMenu(DialogWindow& dialog) { dialog.menuState = SystemMenuState::Closed; }

std::optional<UserOutcome> SystemMenuKey(DialogWindow& dialog, const model::KeyPress& press) {
    if (dialog.menuState == SystemMenuState::Closed) return std::nullopt;
    const Entries* items = MenuOf(dialog);
    if (press.alt || items == nullptr) {
        CloseSystemMenu(dialog);
        return std::nullopt;
    }
    if (dialog.menuState == SystemMenuState::TitleOnly) {
        switch (press.key) {
            case vk::kUp:
            case vk::kDown:
            case vk::kReturn:
            case vk::kSpace: OpenAtFirst(dialog, *items); break;
            case vk::kEscape: CloseSystemMenu(dialog); break;
            default: break;
        }
        return Performed();
    }
    switch (press.key) {
        case vk::kUp: dialog.menuHighlight = Step(*items, dialog.menuHighlight, -1); break;
        case vk::kDown: dialog.menuHighlight = Step(*items, dialog.menuHighlight, 1); break;
        case vk::kLeft:
        case vk::kRight:
        case vk::kHome: dialog.menuHighlight = First(*items); break;
        case vk::kEnd: dialog.menuHighlight = Last(*items); break;
        case vk::kReturn:
        case vk::kSpace: return Pick(dialog, dialog.menuHighlight);
        case vk::kEscape: dialog.menuState = SystemMenuState::TitleOnly; break;
        default: break;
    }
    return Performed();
}

std::optional<UserOutcome> SystemMenuCharacter(DialogWindow& dialog, char typed) {
    if (dialog.menuState == SystemMenuState::Closed) return std::nullopt;
    if (typed == ' ') return SystemMenuKey(dialog, model::KeyPress{vk::kSpace, false, false});
    const Entries* items = MenuOf(dialog);
    if (dialog.menuState == SystemMenuState::TitleOnly || items == nullptr) return Performed();
    for (size_t i = 0; i < items->size(); ++i) {
        const Entry& item = (*items)[i];
        if (!item.separator && model::MnemonicMatches(item.text.value_or(""), typed))
            return Pick(dialog, static_cast<int32_t>(i));
    }
    return Performed();
}

}  // namespace sim::detail

namespace sim {

std::vector<SystemMenuItem> SystemMenuItems(HWND dialog) {
    std::vector<SystemMenuItem> items;
    const DialogWindow* window = FindDialog(dialog);
    if (window == nullptr || window->systemMenu == nullptr) return items;
    for (const Entry& entry : I().menus.at(window->systemMenu)) {
        items.push_back({entry.text.value_or(""), entry.id, entry.separator, entry.grayed, entry.checked});
    }
    return items;
}

}  // namespace sim

HMENU WINAPI GetSystemMenu(HWND window, BOOL revert) {
    CountWin32("GetSystemMenu");
    DialogWindow* dialog = FindDialog(window);
    if (dialog == nullptr) return nullptr;
    if (revert != FALSE) {
        // Back to the system's items at the next ask.
        if (dialog->systemMenu != nullptr) I().menus.erase(dialog->systemMenu);
        dialog->systemMenu = nullptr;
        return nullptr;
    }
    return MenuOf(*dialog) == nullptr ? nullptr : dialog->systemMenu;
}

BOOL WINAPI AppendMenuA(HMENU menu, UINT flags, UINT_PTR id, LPCSTR text) {
    CountWin32("AppendMenuA");
    Entries* items = Find(menu, "AppendMenuA");
    if (items == nullptr) return FALSE;
    constexpr UINT kSimulated = MF_SEPARATOR | MF_GRAYED | MF_CHECKED;
    if ((flags & ~kSimulated) != 0) {
        Breach(Format("AppendMenuA: flags 0x%x are not simulated", flags));
        return FALSE;
    }
    Entry entry;
    entry.separator = (flags & MF_SEPARATOR) != 0;
    if (!entry.separator) entry.text = text == nullptr ? "" : text;
    entry.id = static_cast<uint32_t>(id);
    entry.grayed = (flags & MF_GRAYED) != 0;
    entry.checked = (flags & MF_CHECKED) != 0;
    items->push_back(entry);
    return TRUE;
}

// By position, or by the first item with the identifier; answers the item's
// check before, or -1 when there is no such item.
DWORD WINAPI CheckMenuItem(HMENU menu, UINT item, UINT check) {
    CountWin32("CheckMenuItem");
    Entries* items = Find(menu, "CheckMenuItem");
    if (items == nullptr) return kNoItem;
    Entry* found = nullptr;
    if ((check & MF_BYPOSITION) != 0) {
        if (item < items->size()) found = &(*items)[item];
    } else {
        for (Entry& entry : *items) {
            if (!entry.separator && entry.id == item) {
                found = &entry;
                break;
            }
        }
    }
    if (found == nullptr) return kNoItem;
    const DWORD before = found->checked ? MF_CHECKED : MF_UNCHECKED;
    found->checked = (check & MF_CHECKED) != 0;
    return before;
}

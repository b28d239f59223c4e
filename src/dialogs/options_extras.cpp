// The options dialog's extra choices, "Replace existing dividers" and "At
// both margins": hidden until the user picks "More choices" from the
// dialog's system menu, which shows them, grows the dialog by their row and
// moves OK, Cancel and Remove below it; picking it again undoes exactly
// that and unticks both. Hidden, they are no tab stops and their letters
// reach nothing, so the dialog is the one without them.
#include "dialogs/options_controls.h"
#include "settings/divider_choices.h"

namespace {

constexpr char kMoreChoicesText[] = "M&ore choices";  // O: the system menu's "&Move" has M
constexpr LONG kExtraRowHeight = 14;                  // dialog units: the boxes' 10 and a gap of 4

const int32_t kExtraBoxes[] = {kReplaceExistingBox, kBothMarginsBox};
const int32_t kButtonsBelow[] = {IDOK, IDCANCEL, kRemoveButton};

bool Shown() { return (dividerChoices.flags & kChoicesShown) != 0; }

WPARAM CheckOf(uint32_t choice) { return (dividerChoices.flags & choice) != 0 ? BST_CHECKED : BST_UNCHECKED; }

// The boxes' row in pixels of the dialog's font.
LONG RowPixels(HWND dialog) {
    RECT row = {0, 0, 0, kExtraRowHeight};
    MapDialogRect(dialog, &row);
    return row.bottom;
}

void MoveDown(HWND dialog, int32_t controlId, LONG pixels) {
    HWND control = GetDlgItem(dialog, controlId);
    RECT rect = {};
    if (control == nullptr || !GetWindowRect(control, &rect)) return;
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    SetWindowPos(control, nullptr, rect.left, rect.top + pixels, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void GrowDown(HWND dialog, LONG pixels) {
    RECT frame = {};
    if (!GetWindowRect(dialog, &frame)) return;
    SetWindowPos(dialog, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top + pixels,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CheckMoreChoices(HWND dialog) {
    HMENU menu = GetSystemMenu(dialog, FALSE);
    const auto check = static_cast<UINT>(MF_BYCOMMAND | (Shown() ? MF_CHECKED : MF_UNCHECKED));
    if (menu != nullptr) CheckMenuItem(menu, kMoreChoicesCommand, check);
}

// Room first, then the boxes, ticked as the choices hold them.
void ShowBoxes(HWND dialog) {
    const LONG row = RowPixels(dialog);
    GrowDown(dialog, row);
    for (int32_t id : kButtonsBelow) MoveDown(dialog, id, row);
    for (int32_t id : kExtraBoxes) {
        SendToControl(dialog, id, BM_SETCHECK,
                      CheckOf(id == kReplaceExistingBox ? kReplaceExisting : kBothMargins), 0);
        ShowWindow(GetDlgItem(dialog, id), SW_SHOW);
    }
}

// The boxes unticked and away first, then the room. A box with the focus
// hands it to OK, the next tab stop, rather than leave it on a hidden one.
void HideBoxes(HWND dialog) {
    HWND focus = GetFocus();
    for (int32_t id : kExtraBoxes) {
        HWND box = GetDlgItem(dialog, id);
        if (box != nullptr && box == focus) HostFocusControl(dialog, IDOK, HostInterfaceVersion);
        SendToControl(dialog, id, BM_SETCHECK, BST_UNCHECKED, 0);
        ShowWindow(box, SW_HIDE);
    }
    const LONG row = RowPixels(dialog);
    for (int32_t id : kButtonsBelow) MoveDown(dialog, id, -row);
    GrowDown(dialog, -row);
}

}  // namespace

void OpenExtraChoices(HWND dialog) {
    HMENU menu = GetSystemMenu(dialog, FALSE);
    if (menu != nullptr) {
        AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuA(menu, MF_STRING, kMoreChoicesCommand, kMoreChoicesText);
    }
    if (!Shown()) return;
    CheckMoreChoices(dialog);
    ShowBoxes(dialog);
}

void ToggleExtraChoices(HWND dialog) {
    // At once, for the rest of the process; kept across termination only
    // when the settings are.
    if (Shown()) {
        dividerChoices.flags = 0;
        HideBoxes(dialog);
    } else {
        dividerChoices.flags = kChoicesShown;
        ShowBoxes(dialog);
    }
    CheckMoreChoices(dialog);
}

void StoreExtraChoices(HWND dialog) {
    if (!Shown()) return;
    uint32_t choices = kChoicesShown;
    if (SendToControl(dialog, kReplaceExistingBox, BM_GETCHECK, 0, 0) == BST_CHECKED)
        choices |= kReplaceExisting;
    if (SendToControl(dialog, kBothMarginsBox, BM_GETCHECK, 0, 0) == BST_CHECKED) choices |= kBothMargins;
    dividerChoices.flags = choices;
}

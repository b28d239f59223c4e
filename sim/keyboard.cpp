// The keyboard in a dialog: what the dialog manager's modal loop makes of a
// key press before, or instead of, the control with the focus, and what the
// controls themselves do with the keys they get, as Wine's user32 and
// comctl32 do for the classes and styles of the module's templates.
//
// The dialog manager looks at every key first:
// - Tab and Shift+Tab move the focus to the next (previous) enabled and
//   shown control with WS_TABSTOP, round the end; an edit field reached so
//   has all its text selected;
// - Enter sends the focused push button's BN_CLICKED when it is the one
//   shown as default, else the dialog's default button's (the template's
//   BS_DEFPUSHBUTTON); Esc sends IDCANCEL, whether the dialog has such a
//   button or not;
// - an arrow key on a control that does not take arrows (a button, a check
//   box, a static text) moves the focus within its group: the controls from
//   one with WS_GROUP up to the next, the last group running on round the
//   end to the first. A radio button reached so is clicked when it is an
//   auto radio button not yet checked; any other control just gets the
//   focus;
// - Alt with a letter, or a letter typed on a control that does not take
//   characters, is looked for among the underlined letters of the shown
//   buttons, static texts and group boxes, from the focused control on round
//   the dialog: a button is clicked, a static text or a group box sends the
//   focus to the next control with WS_TABSTOP after it;
// - Alt+Space opens the dialog's system menu, which then takes the keys
//   until it closes (system_menu.cpp).
// A hidden control is skipped by all of these, as by Wine's dialog manager.
// Moving the focus among push buttons this way shows the one reached as the
// default; moving it to any other control shows the template's default
// button again.
//
// The controls: a push button, check box or radio button is clicked by
// Space; a list box moves its selection with the arrows, Home, End, Page
// Up and Page Down, and to the next entry that starts with a typed
// character, each time with LBN_SELCHANGE, even when the selection stays
// where it was; a drop-down list combo box does the same with its list,
// with CBN_SELENDOK and CBN_SELCHANGE; an edit field moves its caret with
// the arrows, Home and End, deletes with Backspace and Delete, and takes
// typed characters as the user's typing does (digits alone under
// ES_NUMBER, no more than its text limit), each change with EN_CHANGE. An
// up-down control with UDS_ARROWKEYS takes Up and Down from its buddy
// before the buddy sees them, as one click on its arrow.
//
// With no control focused the keys reach the dialog itself, as system keys:
// only a character does anything, as an underlined letter.
#include <algorithm>
#include <vector>

#include "sim/dialog_internals.h"

using namespace sim;
using namespace sim::detail;
namespace vk = model::vk;

namespace {

// What a control answers to WM_GETDLGCODE.
constexpr uint32_t kWantArrows = 0x0001;       // DLGC_WANTARROWS
constexpr uint32_t kHasSetSel = 0x0008;        // DLGC_HASSETSEL
constexpr uint32_t kDefPushButton = 0x0010;    // DLGC_DEFPUSHBUTTON
constexpr uint32_t kUndefPushButton = 0x0020;  // DLGC_UNDEFPUSHBUTTON
constexpr uint32_t kRadioButton = 0x0040;      // DLGC_RADIOBUTTON
constexpr uint32_t kWantChars = 0x0080;        // DLGC_WANTCHARS
constexpr uint32_t kStatic = 0x0100;           // DLGC_STATIC
constexpr uint32_t kButton = 0x2000;           // DLGC_BUTTON

constexpr int32_t kIdOk = 1;
constexpr int32_t kIdCancel = 2;

// How Wine lays out the templates' lists at 96 dots an inch: the dialog
// font, 8-point MS Sans Serif, makes a list entry 12 pixels (the control's
// height in pixels is window_layout.cpp's); a list box's sunken frame takes 2 pixels at the top
// and the bottom, a drop-down combo box's field 20 pixels and its list's
// frame 1 pixel at each end. A list's page is the entries its height holds.
constexpr int32_t kLineHeight = 12;
constexpr int32_t kListFrame = 4;
constexpr int32_t kComboField = 20;
constexpr int32_t kComboListFrame = 2;

uint32_t DialogCode(const Control& control) {
    switch (control.kind) {
        case Control::Static:
        case Control::GroupBox: return kStatic;
        case Control::PushButton:
            return kButton |
                   ((control.style & style::kButtonTypeMask) == style::kDefPushButton ? kDefPushButton
                                                                                      : kUndefPushButton);
        case Control::CheckBox: return kButton;
        case Control::RadioButton: return kButton | kRadioButton;
        case Control::ListBox:
        case Control::ComboBox: return kWantArrows | kWantChars;
        case Control::Edit: return kWantChars | kHasSetSel | kWantArrows;
        default: return 0;
    }
}

DialogWindow& DialogOf(const Control& control) { return W().dialogs.at(control.dialog); }

Control& At(HWND window) { return W().controls.at(window); }

Control* Focused(const DialogWindow& dialog) {
    return dialog.focus == 0 ? nullptr : FindControl(dialog.window, dialog.focus);
}

bool IsOpen(HWND dialog) {
    const DialogWindow* window = FindDialog(dialog);
    return window != nullptr && window->open;
}

// The controls are the dialog's children in template order.
size_t PlaceOf(const DialogWindow& dialog, const Control& control) {
    return static_cast<size_t>(std::find(dialog.controls.begin(), dialog.controls.end(), control.window) -
                               dialog.controls.begin());
}

bool TabStop(const Control& control) { return (control.style & style::kTabStop) != 0 && Reachable(control); }

// GetNextDlgTabItem: the next (previous) control with WS_TABSTOP after the
// given one, round the end and back to the given one itself; the given one
// when there is none. From no control, the first one forward and none
// backward.
Control* NextTabItem(const DialogWindow& dialog, Control* from, bool previous) {
    const size_t count = dialog.controls.size();
    if (count == 0) return nullptr;
    if (from == nullptr) {
        if (previous) return nullptr;
        for (HWND child : dialog.controls) {
            if (TabStop(At(child))) return &At(child);
        }
        return nullptr;
    }
    const size_t start = PlaceOf(dialog, *from);
    for (size_t step = 1; step <= count; ++step) {
        const size_t place = previous ? (start + count - step) % count : (start + step) % count;
        Control& candidate = At(dialog.controls[place]);
        if (TabStop(candidate)) return &candidate;
    }
    return from;
}

// GetNextDlgGroupItem, as Wine walks it: always forward round the dialog
// from the given control, skipping other groups, remembering the last
// enabled control of the group met before coming back (the previous one) or
// stopping at the first (the next one). The first control need not carry
// WS_GROUP: the controls before the first WS_GROUP belong to the group
// that runs on round the end.
Control* NextGroupItem(const DialogWindow& dialog, Control& from, bool previous) {
    const size_t count = dialog.controls.size();
    const size_t start = PlaceOf(dialog, from);
    Control* found = &from;
    size_t place = start;
    size_t lastGroup = count;  // none yet
    bool skipping = false;
    bool looped = false;
    for (;;) {
        if (place + 1 < count) {
            ++place;
        } else {
            // Round to the first control, within the same group, once.
            if (looped) return found;
            looped = true;
            place = 0;
        }
        Control* control = &At(dialog.controls[place]);
        if ((control->style & style::kGroup) != 0) {
            lastGroup = place;
            skipping = true;
        }
        if (place == start) {
            if (!skipping || lastGroup == place) return found;
            // Back at the start: the group began at the last WS_GROUP met.
            place = lastGroup;
            control = &At(dialog.controls[place]);
            skipping = false;
            looped = false;
        }
        if (!skipping && Reachable(*control)) {
            found = control;
            if (!previous) return found;
        }
    }
}

void SetFocusOn(Control& control) { DialogOf(control).focus = control.id; }

// The focus given by the dialog manager: an edit field's whole text is
// selected first.
void DialogFocus(Control& control) {
    if ((DialogCode(control) & kHasSetSel) != 0) {
        control.selectionStart = 0;
        control.selectionEnd = static_cast<int32_t>(control.text.size());
    }
    SetFocusOn(control);
}

void SetButtonStyle(Control& button, uint32_t type) {
    button.style = (button.style & ~style::kButtonTypeMask) | type;
}

// Shows the push button the focus reached as the default one; for any
// other control, the dialog's default button again.
void ShowDefaultButton(DialogWindow& dialog, Control* reached) {
    Control* shown = nullptr;
    for (HWND child : dialog.controls) {
        if ((DialogCode(At(child)) & kDefPushButton) != 0) {
            shown = &At(child);
            break;
        }
    }
    Control* next = reached;
    if (next != nullptr && (DialogCode(*next) & (kDefPushButton | kUndefPushButton)) == 0)
        next = FindControl(dialog.window, dialog.defaultId);
    if (shown != nullptr && shown != next) SetButtonStyle(*shown, style::kPushButton);
    if (next != nullptr && (DialogCode(*next) & kUndefPushButton) != 0)
        SetButtonStyle(*next, style::kDefPushButton);
}

// WM_NEXTDLGCTL naming the control to go to.
void GoTo(DialogWindow& dialog, Control* control) {
    if (control != nullptr) DialogFocus(*control);
    ShowDefaultButton(dialog, control);
}

void Tab(DialogWindow& dialog, bool backward) {
    GoTo(dialog, NextTabItem(dialog, Focused(dialog), backward));
}

void ArrowOutsideControl(DialogWindow& dialog, Control& from, bool previous) {
    Control* next = NextGroupItem(dialog, from, previous);
    if (DialogCode(*next) != (kButton | kRadioButton)) {
        GoTo(dialog, next);
        return;
    }
    SetFocusOn(*next);
    if ((next->style & style::kButtonTypeMask) == style::kAutoRadioButton && !next->checked)
        ClickControl(dialog.window, next->id);
}

void Enter(DialogWindow& dialog) {
    Control* focused = Focused(dialog);
    if (focused != nullptr && (DialogCode(*focused) & kDefPushButton) != 0) {
        SendCommand(dialog.window, focused->id, kClicked);
        return;
    }
    if (dialog.defaultId == 0) {
        SendCommand(dialog.window, kIdOk, kClicked);
        return;
    }
    const Control* button = FindControl(dialog.window, dialog.defaultId);
    if (button == nullptr || button->enabled) SendCommand(dialog.window, dialog.defaultId, kClicked);
}

// The underlined letter's control, from the focused one (or, with none,
// from the first) round the dialog: a button is clicked, a static text or a
// group box passes the focus to the next control with WS_TABSTOP.
bool Accelerator(DialogWindow& dialog, char typed) {
    const size_t count = dialog.controls.size();
    const Control* focused = Focused(dialog);
    const size_t start = focused == nullptr ? 0 : PlaceOf(dialog, *focused);
    for (size_t step = 0; step < count; ++step) {
        Control& control = At(dialog.controls[(start + step) % count]);
        const uint32_t code = DialogCode(control);
        if (!Reachable(control) || (code & (kButton | kStatic)) == 0) continue;
        if (!model::MnemonicMatches(control.text, typed)) continue;
        if ((code & kStatic) != 0) {
            GoTo(dialog, &control);
            GoTo(dialog, NextTabItem(dialog, &control, false));
        } else {
            ClickControl(dialog.window, control.id);
        }
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- the controls' own keys

int32_t PageOf(const Control& control) {
    const int32_t shown = control.kind == Control::ComboBox ? control.height - kComboField - kComboListFrame
                                                            : control.height - kListFrame;
    return std::max(1, shown / kLineHeight);
}

void NotifySelection(Control& control) {
    if (control.items.empty()) return;
    if (control.kind == Control::ComboBox) NotifyCommand(control, kSelEndOk);
    NotifyCommand(control, kSelChange);
}

// A list box, or a combo box's list, moves its selection; a first key
// while the selection is not on the entry the keyboard moves from selects
// that entry instead.
void ListKey(Control& list, uint8_t key) {
    if (list.items.empty()) return;
    const int32_t last = static_cast<int32_t>(list.items.size()) - 1;
    int32_t caret = -1;
    switch (key) {
        case vk::kLeft:
        case vk::kUp: caret = std::max(list.caret - 1, 0); break;
        case vk::kRight:
        case vk::kDown: caret = std::min(list.caret + 1, last); break;
        case vk::kPrior: caret = std::max(list.caret - PageOf(list) + 1, 0); break;
        case vk::kNext: caret = std::min(list.caret + PageOf(list) - 1, last); break;
        case vk::kHome: caret = 0; break;
        case vk::kEnd: caret = last; break;
        case vk::kSpace: break;
        default: return;
    }
    if (list.selection != list.caret) caret = list.caret;
    if (caret < 0) return;
    list.caret = caret;
    list.selection = caret;
    NotifySelection(list);
}

bool StartsWith(const std::string& text, char typed) {
    return !text.empty() && model::Lower(text.substr(0, 1)) == model::Lower(std::string(1, typed));
}

// The next entry after the keyboard's one, round the list, that starts with
// the character typed, whatever its case.
void ListCharacter(Control& list, char typed) {
    const auto count = static_cast<int32_t>(list.items.size());
    for (int32_t step = 1; step <= count; ++step) {
        const int32_t place = (list.caret + step) % count;
        if (!StartsWith(list.items[static_cast<size_t>(place)], typed)) continue;
        list.caret = place;
        list.selection = place;
        NotifySelection(list);
        return;
    }
}

int32_t Caret(const Control& edit) { return edit.selectionEnd; }

void PlaceCaret(Control& edit, int32_t at) { edit.selectionStart = edit.selectionEnd = at; }

// Replaces the selected text (or inserts at the caret) with what is typed.
void ReplaceSelection(Control& edit, const std::string& typed) {
    const auto from = static_cast<size_t>(std::min(edit.selectionStart, edit.selectionEnd));
    const auto to = static_cast<size_t>(std::max(edit.selectionStart, edit.selectionEnd));
    edit.text = edit.text.substr(0, from) + typed + edit.text.substr(to);
    PlaceCaret(edit, static_cast<int32_t>(from + typed.size()));
    NotifyCommand(edit, kEditChange);
}

bool HasSelection(const Control& edit) { return edit.selectionStart != edit.selectionEnd; }

void EditKey(Control& edit, uint8_t key) {
    const auto length = static_cast<int32_t>(edit.text.size());
    switch (key) {
        case vk::kLeft:
        case vk::kUp: PlaceCaret(edit, std::max(Caret(edit) - 1, 0)); break;
        case vk::kRight:
        case vk::kDown: PlaceCaret(edit, std::min(Caret(edit) + 1, length)); break;
        case vk::kHome: PlaceCaret(edit, 0); break;
        case vk::kEnd: PlaceCaret(edit, length); break;
        case vk::kDelete:
            if (!HasSelection(edit)) {
                if (Caret(edit) >= length) return;
                edit.selectionEnd = Caret(edit) + 1;
            }
            ReplaceSelection(edit, "");
            break;
        default: break;
    }
}

void EditCharacter(Control& edit, char typed) {
    if (typed == '\b') {
        if (!HasSelection(edit)) {
            if (Caret(edit) == 0) return;
            edit.selectionStart = Caret(edit) - 1;
        }
        ReplaceSelection(edit, "");
        return;
    }
    if (typed < ' ') return;
    if ((edit.style & style::kNumber) != 0 && (typed < '0' || typed > '9')) return;
    const auto selected = static_cast<size_t>(std::abs(edit.selectionEnd - edit.selectionStart));
    if (edit.text.size() - selected + 1 > static_cast<size_t>(edit.textLimit)) return;
    ReplaceSelection(edit, std::string(1, typed));
}

// The up-down control that takes its buddy's arrow keys (UDS_ARROWKEYS).
Control* ArrowKeysUpDown(const Control& buddy) {
    for (HWND child : DialogOf(buddy).controls) {
        Control& control = At(child);
        if (control.kind == Control::UpDown && control.buddy == buddy.window &&
            (control.style & style::kArrowKeys) != 0)
            return &control;
    }
    return nullptr;
}

// A key down that the dialog manager passes on to the focused control.
void ControlKeyDown(Control& control, uint8_t key) {
    if (key == vk::kUp || key == vk::kDown) {
        if (Control* updown = ArrowKeysUpDown(control)) {
            StepUpDown(*updown, key == vk::kUp);
            return;
        }
    }
    switch (control.kind) {
        case Control::ListBox:
        case Control::ComboBox: ListKey(control, key); break;
        case Control::Edit: EditKey(control, key); break;
        default: break;
    }
}

void ControlCharacter(Control& control, char typed) {
    switch (control.kind) {
        case Control::ListBox:
        case Control::ComboBox: ListCharacter(control, typed); break;
        case Control::Edit: EditCharacter(control, typed); break;
        default: break;
    }
}

// A character, through the dialog manager: a control that takes characters
// gets it, on any other it is an underlined letter.
void Character(DialogWindow& dialog, char typed) {
    Control* focused = Focused(dialog);
    if (focused != nullptr && (DialogCode(*focused) & kWantChars) != 0) {
        ControlCharacter(*focused, typed);
        return;
    }
    Accelerator(dialog, typed);
}

// The character a key types: a letter in lower case, a digit, a space or a
// backspace; none for the others.
char CharacterOf(uint8_t key) {
    if (key >= 'A' && key <= 'Z') return static_cast<char>(key - 'A' + 'a');
    if ((key >= '0' && key <= '9') || key == vk::kSpace || key == vk::kBack) return static_cast<char>(key);
    return 0;
}

bool IsArrow(uint8_t key) { return key >= vk::kLeft && key <= vk::kDown; }

// One key down, its character and its key up, as the modal loop takes them:
// the system menu first while it is open.
UserOutcome Press(DialogWindow& dialog, const model::KeyPress& press) {
    if (std::optional<UserOutcome> taken = SystemMenuKey(dialog, press)) return *taken;
    if (model::OpensSystemMenu(press)) {
        OpenSystemMenu(dialog);
        return UserOutcome{};
    }
    Control* focused = Focused(dialog);
    if (press.alt || focused == nullptr) {
        // System keys: only the character does anything.
        if (char typed = CharacterOf(press.key)) Accelerator(dialog, typed);
        return UserOutcome{};
    }
    const uint32_t code = DialogCode(*focused);
    switch (press.key) {
        case vk::kTab: Tab(dialog, press.shift); return UserOutcome{};
        case vk::kReturn: Enter(dialog); return UserOutcome{};
        case vk::kEscape: SendCommand(dialog.window, kIdCancel, kClicked); return UserOutcome{};
        default: break;
    }
    if (IsArrow(press.key) && (code & kWantArrows) == 0) {
        ArrowOutsideControl(dialog, *focused, press.key == vk::kLeft || press.key == vk::kUp);
        return UserOutcome{};
    }
    // A button pressed by Space is clicked as the key comes up, if it still
    // has the focus then.
    const bool button = (code & kButton) != 0;
    ControlKeyDown(*focused, press.key);
    if (!dialog.open) return UserOutcome{};
    if (char typed = CharacterOf(press.key)) Character(dialog, typed);
    if (!dialog.open) return UserOutcome{};
    if (press.key == vk::kSpace && button && Focused(dialog) == focused)
        ClickControl(dialog.window, focused->id);
    return UserOutcome{};
}

std::vector<model::MnemonicHolder> MnemonicHolders(const DialogWindow& dialog) {
    std::vector<model::MnemonicHolder> holders;
    for (HWND child : dialog.controls) {
        const Control& control = At(child);
        if (control.visible) holders.push_back({control.kind, control.text, control.enabled});
    }
    return holders;
}

}  // namespace

namespace sim {

UserOutcome PressKey(HWND dialog, const model::KeyPress& press) {
    if (!IsOpen(dialog)) return UserOutcome{UserAction::DialogClosed, {}};
    DialogWindow& window = *FindDialog(dialog);
    if (press.alt && !model::OpensSystemMenu(press)) {
        const char letter = static_cast<char>(press.key);
        switch (model::ReachByMnemonic(MnemonicHolders(window), letter)) {
            case model::MnemonicReach::None:
                return UserOutcome{
                    UserAction::Unfit,
                    Format("no control of dialog %d underlines the letter %c", window.templateId, letter)};
            case model::MnemonicReach::OnlyDisabled: return UserOutcome{UserAction::Disabled, {}};
            case model::MnemonicReach::Enabled: break;
        }
    }
    return Press(window, press);
}

UserOutcome TypeKey(HWND dialog, char character) {
    if (!IsOpen(dialog)) return UserOutcome{UserAction::DialogClosed, {}};
    DialogWindow& window = *FindDialog(dialog);
    if (std::optional<UserOutcome> taken = SystemMenuCharacter(window, character)) return *taken;
    if (character == ' ') return Press(window, model::KeyPress{vk::kSpace, false, false});
    // The key down of a letter, a digit or a sign does nothing but type it.
    if (window.focus == 0) {
        Accelerator(window, character);
    } else {
        Character(window, character);
    }
    return UserOutcome{};
}

}  // namespace sim

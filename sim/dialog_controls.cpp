// The controls of a simulated dialog: made from the dialog's template, found
// by GetDlgItem, and answering the list box, combo box, edit and up-down
// messages the module sends them as the Win32 controls do.
#include <algorithm>
#include <string>

#include "sim/dialog_internals.h"

using namespace sim;
using namespace sim::detail;

namespace {

constexpr UINT kLbGetCount = 0x018B;
constexpr UINT kCbGetCount = 0x0146;
constexpr UINT kCbGetCurSel = 0x0147;
constexpr UINT kCbSetCurSel = 0x014E;
constexpr LRESULT kListError = -1;  // LB_ERR, CB_ERR
// The largest limit EM_LIMITTEXT sets; a request of zero, a negative one or a larger one takes
// this value instead.
constexpr int32_t kLargestEditLimit = 0x7FFFFFFE;

Control::Kind KindOf(const ControlTemplate& control) {
    return model::ClassifyControl(control.className, control.style);
}

// Names a control's kind in breach messages; Other falls through to the generic "control".
const char* KindName(Control::Kind kind) {
    switch (kind) {
        case Control::Static: return "static text";
        case Control::PushButton: return "push button";
        case Control::CheckBox: return "check box";
        case Control::RadioButton: return "radio button";
        case Control::GroupBox: return "group box";
        case Control::ListBox: return "list box";
        case Control::ComboBox: return "combo box";
        case Control::Edit: return "edit field";
        case Control::UpDown: return "up-down control";
        case Control::Other: break;
    }
    return "control";
}

// lParam carries a pointer to a NUL-terminated string; a null pointer gives an empty item instead
// of being read.
std::string TextOf(LPARAM text) {
    const auto* chars = reinterpret_cast<LPCSTR>(text);
    return chars == nullptr ? std::string() : std::string(chars);
}

// A message meant for one kind of control; sent to another, it is the
// sender's mistake.
bool Fits(const Control& control, Control::Kind kind, const char* message) {
    // On a mismatch the breach names the message, the control id, the dialog and the control's
    // real kind; each caller then returns its error value without touching the control.
    if (control.kind == kind) return true;
    Breach(Format("%s sent to control %d of '%s', a %s", message, control.id,
                  WindowName(control.dialog).c_str(), KindName(control.kind)));
    return false;
}

LRESULT Select(Control& control, WPARAM indexParameter) {
    // Only the low 32 bits of wParam count, read as signed, so -1 arrives as -1 whether the caller
    // passed 0xFFFFFFFF or a sign-extended value.
    const auto index = static_cast<int32_t>(static_cast<uint32_t>(indexParameter & 0xFFFFFFFFu));
    if (index == -1) {
        control.selection = -1;
        // -1 clears the selection but still answers the error value; any other index outside the
        // items also answers -1 and leaves the selection and caret as they were.
        return kListError;
    }
    if (index < 0 || static_cast<size_t>(index) >= control.items.size()) return kListError;
    control.selection = index;
    control.caret = index;
    return index;
}

// Every message listed checks the control's kind first and answers -1 on a mismatch; any message
// not listed, sent to any kind of control, answers 0 and changes nothing.
LRESULT ListMessage(Control& control, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case LB_ADDSTRING:
            if (!Fits(control, Control::ListBox, "LB_ADDSTRING")) return kListError;
            control.items.push_back(TextOf(lParam));
            // Strings are appended at the end, never sorted, so the answer is the new item's
            // index: the third string added answers 2.
            return static_cast<LRESULT>(control.items.size() - 1);
        case LB_SETCURSEL:
            if (!Fits(control, Control::ListBox, "LB_SETCURSEL")) return kListError;
            return Select(control, wParam);
        case LB_GETCURSEL:
            if (!Fits(control, Control::ListBox, "LB_GETCURSEL")) return kListError;
            // -1 when nothing is selected.
            return control.selection;
        case kLbGetCount:
            if (!Fits(control, Control::ListBox, "LB_GETCOUNT")) return kListError;
            return static_cast<LRESULT>(control.items.size());
        case CB_ADDSTRING:
            if (!Fits(control, Control::ComboBox, "CB_ADDSTRING")) return kListError;
            control.items.push_back(TextOf(lParam));
            return static_cast<LRESULT>(control.items.size() - 1);
        case kCbSetCurSel:
            if (!Fits(control, Control::ComboBox, "CB_SETCURSEL")) return kListError;
            return Select(control, wParam);
        case kCbGetCurSel:
            if (!Fits(control, Control::ComboBox, "CB_GETCURSEL")) return kListError;
            return control.selection;
        case kCbGetCount:
            if (!Fits(control, Control::ComboBox, "CB_GETCOUNT")) return kListError;
            return static_cast<LRESULT>(control.items.size());
        default: return 0;
    }
}

// Reached only for EM_LIMITTEXT and EM_SETSEL, so every message other than EM_LIMITTEXT is handled
// as EM_SETSEL.
LRESULT EditMessage(Control& control, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == EM_LIMITTEXT) {
        if (!Fits(control, Control::Edit, "EM_LIMITTEXT")) return 0;
        // wParam read as a 64-bit signed value: 0, a value that reads negative, or one above
        // kLargestEditLimit gives the largest limit; e.g. 10 sets a limit of 10.
        const auto limit = static_cast<int64_t>(wParam);
        control.textLimit =
            limit <= 0 || limit > kLargestEditLimit ? kLargestEditLimit : static_cast<int32_t>(limit);
        return 0;
    }
    // EM_SETSEL: -1 as the start removes the selection; -1 as the end, or an
    // end past the text, selects to the end of the text.
    if (!Fits(control, Control::Edit, "EM_SETSEL")) return 0;
    const auto length = static_cast<int64_t>(control.text.size());
    // Both positions are the low 32 bits read as signed. E.g. text "abc" with (5, 1): the start 5
    // clamps to 3, and the swap then selects 1 to 3.
    auto start = static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(wParam & 0xFFFFFFFFu)));
    auto end = static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(lParam & 0xFFFFFFFF)));
    if (start == -1) {
        // The removed selection is kept as an empty selection at the text's end.
        control.selectionStart = control.selectionEnd = static_cast<int32_t>(length);
        return 0;
    }
    if (end < 0 || end > length) end = length;
    if (start < 0 || start > length) start = length;
    if (start > end) std::swap(start, end);
    control.selectionStart = static_cast<int32_t>(start);
    control.selectionEnd = static_cast<int32_t>(end);
    return 0;
}

// BM_SETCHECK checks a check box or radio button for any nonzero state (a
// two-state button holds no other); BM_GETCHECK answers its state.
LRESULT CheckMessage(Control& control, UINT message, WPARAM wParam) {
    // A BM_ message to any other kind of control is reported as meant for a check box, since Fits
    // is called here only for its breach.
    const bool button = control.kind == Control::CheckBox || control.kind == Control::RadioButton;
    if (!button) {
        Fits(control, Control::CheckBox, message == BM_GETCHECK ? "BM_GETCHECK" : "BM_SETCHECK");
        return 0;
    }
    if (message == BM_GETCHECK) return control.checked ? BST_CHECKED : BST_UNCHECKED;
    SetCheck(control, wParam != BST_UNCHECKED);
    return 0;
}

}  // namespace

namespace sim::detail {

// Each control gets a window named "<dialog name>/<id>", a Control entry keyed by that window, and
// a place in dialog.controls in template order; FindControl and the tab-stop search walk that
// order. Position and size are converted from dialog units to pixels.
void MakeControls(DialogWindow& dialog, const DialogTemplate& dialogTemplate) {
    HWND previous = nullptr;
    for (const ControlTemplate& item : dialogTemplate.controls) {
        HWND window = MakeWindow(WindowName(dialog.window) + "/" + std::to_string(item.id));
        Control& control = W().controls[window];
        control.window = window;
        control.dialog = dialog.window;
        control.id = item.id;
        control.kind = KindOf(item);
        control.style = item.style;
        control.text = item.text;
        control.enabled = (item.style & style::kDisabled) == 0;
        control.visible = (item.style & style::kVisible) != 0;
        control.left = PixelsAcross(item.x);
        control.top = PixelsDown(item.y);
        control.width = PixelsAcross(item.width);
        control.height = PixelsDown(item.height);
        // An auto-buddy up-down takes the control just before it in the template as its buddy; as
        // the first control it gets null.
        if (control.kind == Control::UpDown && (item.style & style::kAutoBuddy) != 0)
            control.buddy = previous;
        dialog.controls.push_back(window);
        previous = window;
    }
}

// Looks a control up by its own window handle across all dialogs; null when the handle is no
// control.
Control* FindControl(HWND window) {
    auto found = W().controls.find(window);
    return found == W().controls.end() ? nullptr : &found->second;
}

void SetCheck(Control& control, bool checked) {
    control.checked = checked;
    if (control.kind != Control::RadioButton) return;
    control.style = checked ? control.style | style::kTabStop : control.style & ~style::kTabStop;
}

void SetEditText(Control& control, const std::string& text) {
    control.text = text;
    control.selectionStart = control.selectionEnd = 0;
}

}  // namespace sim::detail

namespace sim {

// Null for a handle no dialog was made for; a closed dialog is still found, since closing only
// clears its open flag.
DialogWindow* FindDialog(HWND dialog) {
    auto found = W().dialogs.find(dialog);
    return found == W().dialogs.end() ? nullptr : &found->second;
}

// Searches only the dialog's own children, in template order, so with duplicate ids the first one
// wins.
Control* FindControl(HWND dialog, int32_t controlId) {
    DialogWindow* window = FindDialog(dialog);
    if (window == nullptr) return nullptr;
    for (HWND child : window->controls) {
        Control* control = detail::FindControl(child);
        if (control != nullptr && control->id == controlId) return control;
    }
    return nullptr;
}

// A snapshot, keyed by control id, of what a user could see: hidden controls are skipped, every
// entry carries enabled, and only the fields its kind shows are set. A later visible control with
// the same id writes over the same entry.
std::map<int32_t, ControlView> ViewDialog(HWND dialog) {
    std::map<int32_t, ControlView> view;
    DialogWindow* window = FindDialog(dialog);
    if (window == nullptr) return view;
    for (HWND child : window->controls) {
        const Control& control = W().controls.at(child);
        if (!control.visible) continue;
        ControlView& seen = view[control.id];
        seen.enabled = control.enabled;
        switch (control.kind) {
            case Control::CheckBox:
            case Control::RadioButton: seen.checked = control.checked; break;
            case Control::Edit: seen.text = control.text; break;
            case Control::ListBox:
            case Control::ComboBox:
                seen.selection = control.selection;
                // A selection of -1 leaves the text unset.
                if (control.selection >= 0)
                    seen.text = control.items.at(static_cast<size_t>(control.selection));
                break;
            default: break;
        }
    }
    return view;
}

}  // namespace sim

// Null when the dialog is unknown or has no control with that id; unlike the host services, no
// breach is recorded.
HWND WINAPI GetDlgItem(HWND dialog, int controlId) {
    CountWin32("GetDlgItem");
    Control* control = FindControl(dialog, controlId);
    return control == nullptr ? nullptr : control->window;
}

LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    CountWin32("SendMessageA");
    // Call-window-procedure hooks run before the target is checked, so they see every message,
    // even one to a window that is no control.
    RunCallWndProcHooks(window, message, wParam, lParam);
    Control* control = detail::FindControl(window);
    if (control == nullptr) {
        Breach(Format("SendMessageA(0x%04x) to '%s', which is no control", message,
                      window == nullptr ? "null" : WindowName(window).c_str()));
        return 0;
    }
    // Every message to a control is logged, whether or not it fits the control's kind.
    control->messages.push_back(SentMessage{message, wParam, lParam});
    switch (message) {
        case EM_LIMITTEXT:
        case EM_SETSEL: return EditMessage(*control, message, wParam, lParam);
        case BM_GETCHECK:
        case BM_SETCHECK: return CheckMessage(*control, message, wParam);
        case UDM_SETRANGE:
            if (!Fits(*control, Control::UpDown, "UDM_SETRANGE")) return 0;
            // The upper limit sits in the low word of lParam and the lower in the high word, each
            // read signed; e.g. lParam 0x00000064 sets upper 100 and lower 0.
            control->upper = static_cast<int16_t>(LOWORD(lParam));
            control->lower = static_cast<int16_t>(HIWORD(lParam));
            return 0;
        // List and combo messages, and every other message, go to ListMessage, which answers 0 to
        // any it does not handle.
        default: return ListMessage(*control, message, wParam, lParam);
    }
}

// The host's modal dialog service and the control and measurement services a
// dialog procedure uses, on real dialogs and real controls.
//
// HostRunDialog runs the plug-in's own template from the plug-in's resources
// with DialogBoxParamA. A thunk passes every message to the plug-in's
// procedure with the host's ignored fifth value; the user driver acts inside
// the dialog's modal loop.
#include <algorithm>

#include "host.h"
#include "model/field_text.h"
#include "platform/wrap.h"

using namespace host;

namespace {

// What the host passes as the procedure's ignored fifth value.
constexpr int32_t kIgnoredValue = 0x5A5A5A5A;
// Size of every text buffer read back from a control, terminator included; GetWindowTextA cuts a
// longer text to 1023 characters.
constexpr int kTextLimit = 1024;

// The dialog HostRunDialog is about to create: the thunk takes it at the
// dialog's first message.
DialogFrame* pendingFrame = nullptr;

// The buffer starts zeroed, so a window with no text, or a read that fails, gives an empty string.
std::string TextOf(HWND window) {
    char text[kTextLimit] = {};
    GetWindowTextA(window, text, kTextLimit);
    return text;
}

// The ledger every service below logs its call into and records its breaches in.
model::Ledger& Calls() { return W().ledger; }

// The control a service names in an open dialog, or null after a breach.
HWND ServedControl(const char* service, HWND dialog, int32_t controlId) {
    // Only a dialog HostRunDialog has registered and that is still open is served; once
    // HostEndDialog has cleared open, the window may still exist while it is torn down, but any
    // service naming it is a breach.
    DialogFrame* frame = FindDialog(dialog);
    if (frame == nullptr || !frame->open) {
        model::Breach(Calls(), model::Format("%s: window '%s' is not an open dialog", service,
                                             WindowName(dialog).c_str()));
        return nullptr;
    }
    // A missing id is a breach, and the null goes back so that the calling service answers 0
    // without touching anything.
    HWND control = GetDlgItem(dialog, controlId);
    if (control == nullptr) {
        model::Breach(
            Calls(), model::Format("%s: dialog %d has no control %d", service, frame->templateId, controlId));
    }
    return control;
}

// Whether the kind fits the control, as the simulated host judges it.
bool KindFits(const char* service, HWND control, int32_t controlId, int32_t kind, bool reading) {
    // Whether the service reads or writes is passed on, so the model can judge the two directions
    // apart.
    const bool fits = model::KindFitsControl(kind, KindOfControl(control), reading);
    if (!fits) {
        model::Breach(Calls(), model::Format("%s: %s does not fit control %d", service,
                                             model::ControlKindName(kind), controlId));
    }
    return fits;
}

// Both measurement services take only an edit field; any other kind of control is a breach and
// gives null, so the value is neither read nor written.
HWND MeasurementField(const char* service, HWND dialog, int32_t controlId) {
    HWND control = ServedControl(service, dialog, controlId);
    if (control == nullptr) return nullptr;
    if (KindOfControl(control) != model::ControlClass::Edit) {
        model::Breach(Calls(), model::Format("%s: control %d is not an edit field", service, controlId));
        return nullptr;
    }
    return control;
}

// Wine puts "About Wine", after a separator, at the end of every system
// menu; Windows has no such item. A dialog's own copy of the menu loses
// both before the plug-in sees the dialog, so that the items the plug-in
// adds follow Close as they do on Windows.
void DropAboutWine(HWND dialog) {
    constexpr UINT kAboutWine = 0xF141;
    // A dialog without WS_SYSMENU has no system menu to trim.
    if ((GetWindowLongA(dialog, GWL_STYLE) & WS_SYSMENU) == 0) return;
    // With FALSE this gives the dialog's own copy of the system menu, so only this window's menu
    // changes.
    HMENU menu = GetSystemMenu(dialog, FALSE);
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        if (GetMenuItemID(menu, i) != kAboutWine) continue;
        DeleteMenu(menu, static_cast<UINT>(i), MF_BYPOSITION);
        // After the deletion the item before is still at i - 1; the i > 0 test keeps position 0
        // from wrapping to the largest UINT.
        const auto before = static_cast<UINT>(i - 1);
        if (i > 0 && (GetMenuState(menu, before, MF_BYPOSITION) & MF_SEPARATOR) != 0)
            DeleteMenu(menu, before, MF_BYPOSITION);
        // Only the first such item is removed, with at most one separator before it.
        return;
    }
}

// The first message a new dialog sends finds no frame for its window, so it claims pendingFrame:
// it records the window, marks it open, names it, lists it as the innermost dialog and trims its
// system menu before the procedure sees anything.
INT_PTR CALLBACK DialogThunk(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DialogFrame* frame = FindDialog(window);
    if (frame == nullptr && pendingFrame != nullptr) {
        frame = pendingFrame;
        pendingFrame = nullptr;
        frame->window = window;
        frame->open = true;
        NameWindow(window, model::Format("dialog:%d", frame->templateId));
        OpenDialogs().push_back(frame);
        DropAboutWine(window);
    }
    // A window with no frame gets FALSE, which leaves the message to the default dialog handling.
    if (frame == nullptr) return FALSE;
    const int32_t answer = frame->procedure(window, message, wParam, lParam, kIgnoredValue);
    // The driver hears of the dialog only after the procedure has handled WM_INITDIALOG, and not
    // at all if the procedure ended it there through HostEndDialog.
    if (message == WM_INITDIALOG && frame->open) DialogOpened(*frame);
    // The procedure answers in 16 bits, as a dialog procedure does.
    return Low16(answer) != 0 ? TRUE : FALSE;
}

}  // namespace

namespace host {

// Pointers to frames that live on HostRunDialog's stack; each is taken out before that call
// returns.
std::vector<DialogFrame*>& OpenDialogs() {
    static std::vector<DialogFrame*> frames;
    return frames;
}

// Closed frames still in the list are found too; callers check open themselves.
DialogFrame* FindDialog(HWND window) {
    for (DialogFrame* frame : OpenDialogs()) {
        if (frame->window == window) return frame;
    }
    return nullptr;
}

// The class name and style bits go to the model, which decides the kind.
model::ControlClass::Kind KindOfControl(HWND control) {
    char className[64] = {};
    GetClassNameA(control, className, sizeof className);
    return model::ClassifyControl(className, static_cast<uint32_t>(GetWindowLongA(control, GWL_STYLE)));
}

// Reads only the control's own style bit, not its parents' visibility.
bool IsShown(HWND control) { return (GetWindowLongA(control, GWL_STYLE) & WS_VISIBLE) != 0; }

std::map<int32_t, model::ControlView> ViewDialog(HWND dialog) {
    using Kind = model::ControlClass;
    std::map<int32_t, model::ControlView> view;
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsShown(child)) continue;  // what the user saw leaves out a hidden control
        // Every shown control gets an entry with its enabled state; only the kinds below add more.
        model::ControlView& seen = view[GetDlgCtrlID(child)];
        seen.enabled = IsWindowEnabled(child) != FALSE;
        switch (KindOfControl(child)) {
            case Kind::CheckBox:
            case Kind::RadioButton:
                seen.checked = SendMessageA(child, BM_GETCHECK, 0, 0) == BST_CHECKED;
                break;
            case Kind::Edit: seen.text = TextOf(child); break;
            case Kind::ListBox:
            case Kind::ComboBox: {
                const bool list = KindOfControl(child) == Kind::ListBox;
                const auto selection =
                    static_cast<int32_t>(SendMessageA(child, list ? LB_GETCURSEL : CB_GETCURSEL, 0, 0));
                seen.selection = selection;
                // LB_ERR and CB_ERR are -1, so nothing selected is recorded as -1 with no text.
                if (selection >= 0) {
                    char text[kTextLimit] = {};
                    SendMessageA(child, list ? LB_GETTEXT : CB_GETLBTEXT, static_cast<WPARAM>(selection),
                                 reinterpret_cast<LPARAM>(text));
                    seen.text = text;
                }
                break;
            }
            default: break;
        }
    }
    return view;
}

}  // namespace host

extern "C" {

int32_t WINAPI HostRunDialog(int32_t templateId, HostDialogProc proc, HWND parent, int32_t one, int32_t zero,
                             int32_t version) {
    // Logged before any check, so a rejected call is still counted.
    model::LogHost(Calls(), "HostRunDialog", model::Format("%d", templateId));
    model::CheckVersion(Calls(), "HostRunDialog", version);
    // Wrong arguments are a breach, but the dialog still runs.
    if (one != 1 || zero != 0) {
        model::Breach(Calls(), model::Format("HostRunDialog: arguments (%d, %d), not (1, 0)", one, zero));
    }
    if (proc == nullptr) {
        model::Breach(Calls(), model::Format("HostRunDialog: dialog %d without a procedure", templateId));
        return 0;
    }
    const LPCSTR resource = MAKEINTRESOURCEA(templateId);
    // Resource type 5 is RT_DIALOG; checking first turns a missing template into a breach and 0.
    if (FindResourceA(W().module, resource, MAKEINTRESOURCEA(5)) == nullptr) {
        model::Breach(Calls(),
                      model::Format("HostRunDialog: the module has no dialog template %d", templateId));
        return 0;
    }

    // The frame lives on this stack for the whole modal loop, so pendingFrame and OpenDialogs must
    // both let go of it before this returns.
    DialogFrame frame;
    frame.templateId = templateId;
    frame.procedure = proc;
    // By index: message boxes shown from inside the dialog grow the list.
    frame.uiIndex = UiList().size();
    // The record is added before the dialog exists, so it comes before any message box the dialog
    // shows.
    scenario::UiRecord record;
    record.kind = scenario::UiRecord::Dialog;
    record.templateId = templateId;
    UiList().push_back(record);

    // Set just before the dialog is made, so that DialogThunk claims this frame at the dialog's
    // first message.
    pendingFrame = &frame;
    // The last argument is 0, so the procedure gets 0 as lParam at WM_INITDIALOG.
    const INT_PTR ended = DialogBoxParamA(W().module, resource, parent, DialogThunk, 0);
    // Cleared again in case the dialog never sent a message, so that a later dialog cannot claim
    // this dead frame.
    pendingFrame = nullptr;
    DialogClosed(frame);
    auto& frames = OpenDialogs();
    frames.erase(std::remove(frames.begin(), frames.end(), &frame), frames.end());
    // Only a failed DialogBoxParamA (-1) gives 0; any ended dialog gives 1.
    return ended == -1 ? 0 : 1;
}

int32_t WINAPI HostEndDialog(HWND dialog, int32_t version) {
    model::LogHost(Calls(), "HostEndDialog", WindowName(dialog));
    model::CheckVersion(Calls(), "HostEndDialog", version);
    DialogFrame* frame = FindDialog(dialog);
    if (frame == nullptr || !frame->open) {
        model::Breach(Calls(), model::Format("HostEndDialog: window '%s' is not an open dialog",
                                             WindowName(dialog).c_str()));
        return 0;
    }
    // Cleared first: later services naming this dialog then breach, and DialogThunk does not
    // report it as opened. EndDialog only marks it; the window goes once the procedure has
    // returned to the modal loop.
    frame->open = false;
    EndDialog(dialog, 1);
    return 1;
}

int32_t WINAPI HostEnableControl(HWND dialog, int32_t controlId, int32_t flag, int32_t version) {
    model::LogHost(Calls(), "HostEnableControl", model::Format("%d,%d", controlId, flag));
    model::CheckVersion(Calls(), "HostEnableControl", version);
    HWND control = ServedControl("HostEnableControl", dialog, controlId);
    if (control == nullptr) return 0;
    // A flag other than 0 or 1 is a breach yet still applied: only 1 enables, so a flag of 2
    // disables the control.
    if (flag != 0 && flag != 1) {
        model::Breach(Calls(), model::Format("HostEnableControl: flag %d for control %d", flag, controlId));
    }
    EnableWindow(control, flag == 1 ? TRUE : FALSE);
    return 1;
}

int32_t WINAPI HostFocusControl(HWND dialog, int32_t controlId, int32_t version) {
    model::LogHost(Calls(), "HostFocusControl", model::Format("%d", controlId));
    model::CheckVersion(Calls(), "HostFocusControl", version);
    HWND control = ServedControl("HostFocusControl", dialog, controlId);
    if (control == nullptr) return 0;
    SetFocus(control);
    return 1;
}

int32_t WINAPI HostReadMeasurement(HWND dialog, int32_t controlId, int32_t unit, double* evpus,
                                   int32_t version) {
    model::LogHost(Calls(), "HostReadMeasurement", model::Format("%d,%d", controlId, model::Arg16(unit)));
    model::CheckVersion(Calls(), "HostReadMeasurement", version);
    // The pointer is checked before the control, so a null pointer is reported even when the
    // control is wrong too.
    if (evpus == nullptr) {
        model::Breach(Calls(), "HostReadMeasurement: null value pointer");
        return 0;
    }
    HWND field = MeasurementField("HostReadMeasurement", dialog, controlId);
    if (field == nullptr) return 0;
    // A text that is no number leaves the value as the caller had it.
    return model::ReadMeasurementText(TextOf(field), model::Arg16(unit), evpus) ? 1 : 0;
}

int32_t WINAPI HostWriteMeasurement(HWND dialog, int32_t controlId, int32_t unit, double evpus,
                                    int32_t version) {
    model::LogHost(Calls(), "HostWriteMeasurement",
                   model::Format("%d,%d,%g", controlId, model::Arg16(unit), evpus));
    model::CheckVersion(Calls(), "HostWriteMeasurement", version);
    HWND field = MeasurementField("HostWriteMeasurement", dialog, controlId);
    if (field == nullptr) return 0;
    SetWindowTextA(field, model::MeasurementText(evpus, model::Arg16(unit)).c_str());
    return 1;
}

int32_t WINAPI HostGetControl(HWND dialog, int32_t controlId, int32_t kind, int32_t version) {
    model::LogHost(Calls(), "HostGetControl", model::Format("%d,%d", controlId, kind));
    model::CheckVersion(Calls(), "HostGetControl", version);
    HWND control = ServedControl("HostGetControl", dialog, controlId);
    if (control == nullptr || !KindFits("HostGetControl", control, controlId, kind, true)) return 0;
    switch (kind) {
        // 1-based: the third entry (index 2) reads as 3, and no selection (CB_ERR, -1) reads as 0.
        case ComboIndex: return static_cast<int32_t>(SendMessageA(control, CB_GETCURSEL, 0, 0)) + 1;
        case CheckState:
        // Only BST_CHECKED reads as 1; an indeterminate box reads as 0.
        case RadioState: return SendMessageA(control, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
        default: {
            // A field that holds no integer reads as 0.
            int32_t value = 0;
            return model::ReadEditInteger(TextOf(control), &value) ? value : 0;
        }
    }
}

int32_t WINAPI HostSetControl(HWND dialog, int32_t controlId, int32_t kind, int32_t value, int32_t version) {
    model::LogHost(Calls(), "HostSetControl", model::Format("%d,%d,%d", controlId, kind, value));
    model::CheckVersion(Calls(), "HostSetControl", version);
    HWND control = ServedControl("HostSetControl", dialog, controlId);
    if (control == nullptr || !KindFits("HostSetControl", control, controlId, kind, false)) return 0;
    switch (kind) {
        case ComboIndex: {
            // 1-based; anything outside the entries leaves none selected.
            const int64_t index = static_cast<int64_t>(value) - 1;
            const auto count = static_cast<int64_t>(SendMessageA(control, CB_GETCOUNT, 0, 0));
            const bool inside = index >= 0 && index < count;
            SendMessageA(control, CB_SETCURSEL, inside ? static_cast<WPARAM>(index) : static_cast<WPARAM>(-1),
                         0);
            break;
        }
        case CheckState:
        case RadioState:
            SendMessageA(control, BM_SETCHECK, value != 0 ? BST_CHECKED : BST_UNCHECKED, 0);
            break;
        // Any other kind gets the value as decimal text.
        default: SetWindowTextA(control, std::to_string(value).c_str()); break;
    }
    return 1;
}

}  // extern "C"

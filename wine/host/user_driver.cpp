// The scenario's user, playing on the real windows as a person's input
// would: mouse clicks on buttons, list entries, combo entries and up-down
// arrows, and typing character by character, so that the controls' own
// rules (digits only, the text limit) act; key presses as real keyboard
// input, which the dialog manager takes. Message boxes are read from the
// screen and answered by a click on one of their buttons.
//
// The driver runs from a thread timer, which ticks inside every modal loop
// (the dialogs', the message boxes' and the menus') and in the host's own
// message loop once the input posted before has been handled: a timer
// message comes only when nothing else is queued. Each tick does one thing:
// it answers a new message box, or waits for an answered one to close, or
// makes the next move in the innermost dialog, or in the menu the user is
// picking the command from.
#include <algorithm>
#include <set>

#include "command_start.h"
#include "host.h"
#include "model/closing.h"
#include "model/ledger.h"
#include "real_input.h"
#include "screenshots.h"

using namespace host;

namespace {

constexpr UINT kTickMilliseconds = 10;
// A dialog still open this many ticks after its closing click is ended by
// force, and a run that shows no progress for this long is stopped.
constexpr int kTicksToClose = 200;
constexpr UINT_PTR kNoTimer = 0;

constexpr int kMessageBoxTextId = 0xFFFF;
constexpr int kMessageBoxIconId = 1088;

UINT_PTR timer = kNoTimer;
bool keysHeld = false;
std::set<HWND> answeredBoxes;  // clicked, until they have closed

using Kind = model::ControlClass;

// ---------------------------------------------------------------- input

LPARAM PointParameter(POINT point) { return MAKELPARAM(point.x, point.y); }

POINT CentreOf(const RECT& rect) { return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}; }

POINT ClientCentre(HWND window) {
    RECT rect = {};
    GetClientRect(window, &rect);
    return CentreOf(rect);
}

// A left click at a point of the window's client area.
void Click(HWND window, POINT point) {
    PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, PointParameter(point));
    PostMessageA(window, WM_LBUTTONUP, 0, PointParameter(point));
}

// Makes a list's entry visible, as a user scrolls to it, and answers where
// it is.
POINT ListEntry(HWND list, int index) {
    RECT client = {};
    GetClientRect(list, &client);
    RECT item = {};
    SendMessageA(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    if (item.top < client.top || item.bottom > client.bottom) {
        SendMessageA(list, LB_SETTOPINDEX, static_cast<WPARAM>(index), 0);
        SendMessageA(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    }
    return CentreOf(item);
}

// ---------------------------------------------------------------- message boxes

bool IsOneOfOurDialogs(HWND window) {
    for (const DialogFrame* frame : OpenDialogs()) {
        if (frame->window == window) return true;
    }
    return false;
}

BOOL CALLBACK FindBox(HWND window, LPARAM found) {
    char className[16] = {};
    GetClassNameA(window, className, sizeof className);
    if (std::string(className) != "#32770" || !IsWindowVisible(window) || IsOneOfOurDialogs(window) ||
        answeredBoxes.count(window) != 0)
        return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

HWND NewMessageBox() {
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindBox, reinterpret_cast<LPARAM>(&found));
    return found;
}

bool HasButton(HWND box, int id) {
    HWND button = GetDlgItem(box, id);
    return button != nullptr && IsWindowVisible(button);
}

// The style a message box's buttons and icon make.
uint32_t StyleOf(HWND box) {
    struct ButtonSet {
        uint32_t style;
        int ids[3];
    };
    static const ButtonSet kSets[] = {
        {MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}},
        {MB_ABORTRETRYIGNORE, {IDABORT, IDRETRY, IDIGNORE}},
        {MB_CANCELTRYCONTINUE, {IDCANCEL, IDTRYAGAIN, IDCONTINUE}},
        {MB_YESNO, {IDYES, IDNO, 0}},
        {MB_RETRYCANCEL, {IDRETRY, IDCANCEL, 0}},
        {MB_OKCANCEL, {IDOK, IDCANCEL, 0}},
    };
    uint32_t style = MB_OK;
    for (const ButtonSet& set : kSets) {
        bool all = true;
        for (int id : set.ids) all = all && (id == 0 || HasButton(box, id));
        if (all) {
            style = set.style;
            break;
        }
    }
    struct Icon {
        uint32_t style;
        LPCSTR name;
    };
    static const Icon kIcons[] = {{MB_ICONERROR, IDI_HAND},
                                  {MB_ICONQUESTION, IDI_QUESTION},
                                  {MB_ICONWARNING, IDI_EXCLAMATION},
                                  {MB_ICONINFORMATION, IDI_ASTERISK}};
    HWND iconControl = GetDlgItem(box, kMessageBoxIconId);
    if (iconControl != nullptr && IsWindowVisible(iconControl)) {
        const auto shown = reinterpret_cast<HICON>(SendMessageA(iconControl, STM_GETICON, 0, 0));
        for (const Icon& icon : kIcons) {
            if (shown != nullptr && shown == LoadIconA(nullptr, icon.name)) style |= icon.style;
        }
    }
    return style;
}

std::string TextOf(HWND window) {
    char text[2048] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

void AnswerMessageBox(HWND box) {
    scenario::UiRecord record;
    record.kind = scenario::UiRecord::MessageBox;
    record.owner = WindowName(GetWindow(box, GW_OWNER));
    record.caption = TextOf(box);
    record.text = TextOf(GetDlgItem(box, kMessageBoxTextId));
    record.style = StyleOf(box);
    std::optional<int> answer;
    if (W().invocation != nullptr) answer = scenario::TakeMessageBoxStep(W().cursor);
    if (!answer) {
        record.unscripted = true;
        answer = model::ClosingAnswer(record.style);
    }
    if (!HasButton(box, *answer)) {
        model::Breach(W().ledger, model::NoButtonBreach(record.caption, *answer));
        answer = model::ClosingAnswer(record.style);
    }
    record.screenshot = Picture(box, "message-box");
    UiList().push_back(record);
    answeredBoxes.insert(box);
    HWND button = GetDlgItem(box, *answer);
    Click(button, ClientCentre(button));
}

// ---------------------------------------------------------------- dialog actions

enum class Move { Done, Again, Refused, Unfit };

Move Unfit(const std::string& why, std::string* problem) {
    *problem = why;
    return Move::Unfit;
}

// One key press of a keyboard action: the presses of a key, or the
// characters of a text, one a move. Alt with a letter that no control
// underlines fits no user; one that only disabled controls underline is
// refused, as an action on a disabled control is.
Move PressKeys(DialogFrame& frame, const scenario::DialogAction& action, int phase, std::string* problem) {
    const bool key = action.kind == scenario::DialogAction::Key;
    const size_t presses = key ? static_cast<size_t>(action.times) : action.text.size();
    if (presses == 0) return Move::Done;
    if (key && action.key.alt && !model::OpensSystemMenu(action.key)) {
        const char letter = static_cast<char>(action.key.key);
        switch (model::ReachByMnemonic(MnemonicHolders(frame.window), letter)) {
            case model::MnemonicReach::None:
                return Unfit(model::Format("no control of dialog %d underlines the letter %c",
                                           frame.templateId, letter),
                             problem);
            case model::MnemonicReach::OnlyDisabled: return Move::Refused;
            case model::MnemonicReach::Enabled: break;
        }
    }
    if (key) {
        PressKey(action.key);
    } else {
        TypeCharacter(action.text[static_cast<size_t>(phase)]);
    }
    return static_cast<size_t>(phase) + 1 < presses ? Move::Again : Move::Done;
}

// One move of an action in an open dialog. Selecting a combo entry takes two:
// a click that opens its list, then a click on the entry.
Move Perform(DialogFrame& frame, const scenario::DialogAction& action, int phase, std::string* problem) {
    if (action.kind == scenario::DialogAction::Key || action.kind == scenario::DialogAction::Keys)
        return PressKeys(frame, action, phase, problem);
    HWND control = GetDlgItem(frame.window, action.control);
    if (control == nullptr) {
        return Unfit(model::Format("dialog %d has no control %d", frame.templateId, action.control), problem);
    }
    // A hidden control is as out of the user's reach as a disabled one.
    if (!IsWindowEnabled(control) || !IsShown(control)) return Move::Refused;
    const Kind::Kind kind = KindOfControl(control);
    switch (action.kind) {
        case scenario::DialogAction::Click:
            if (kind != Kind::PushButton && kind != Kind::CheckBox && kind != Kind::RadioButton) {
                return Unfit(model::Format("control %d is not a button, a check box or a radio button",
                                           action.control),
                             problem);
            }
            Click(control, ClientCentre(control));
            return Move::Done;
        case scenario::DialogAction::Select: {
            if (kind != Kind::ListBox && kind != Kind::ComboBox) {
                return Unfit(model::Format("control %d is not a list or a combo box", action.control),
                             problem);
            }
            const bool list = kind == Kind::ListBox;
            const auto count =
                static_cast<int>(SendMessageA(control, list ? LB_GETCOUNT : CB_GETCOUNT, 0, 0));
            if (action.index < 0 || action.index >= count) {
                return Unfit(model::Format("control %d has no entry %d (it has %d)", action.control,
                                           action.index, count),
                             problem);
            }
            if (list) {
                Click(control, ListEntry(control, action.index));
                return Move::Done;
            }
            if (phase == 0) {
                Click(control, ClientCentre(control));
                return Move::Again;
            }
            COMBOBOXINFO info = {};
            info.cbSize = sizeof info;
            GetComboBoxInfo(control, &info);
            Click(info.hwndList, ListEntry(info.hwndList, action.index));
            return Move::Done;
        }
        case scenario::DialogAction::Type:
            if (kind != Kind::Edit) {
                return Unfit(model::Format("control %d is not an edit field", action.control), problem);
            }
            // Into the field, all of its text selected and erased, then each
            // character as the keyboard gives it.
            Click(control, ClientCentre(control));
            PostMessageA(control, EM_SETSEL, 0, -1);
            PostMessageA(control, WM_CHAR, VK_BACK, 0);
            for (char c : action.text) PostMessageA(control, WM_CHAR, static_cast<unsigned char>(c), 0);
            return Move::Done;
        case scenario::DialogAction::Spin: {
            if (kind != Kind::UpDown) {
                return Unfit(model::Format("control %d is not an up-down control", action.control), problem);
            }
            RECT rect = {};
            GetClientRect(control, &rect);
            const LONG height = rect.bottom - rect.top;
            Click(control, POINT{(rect.left + rect.right) / 2, action.up ? height / 4 : height * 3 / 4});
            return Move::Done;
        }
        case scenario::DialogAction::Key:
        case scenario::DialogAction::Keys: break;
    }
    return Move::Done;
}

scenario::UiRecord& RecordOf(const DialogFrame& frame) { return UiList().at(frame.uiIndex); }

bool OpensTheSystemMenu(const scenario::DialogAction& action) {
    return action.kind == scenario::DialogAction::Key && model::OpensSystemMenu(action.key);
}

// Where the keyboard focus is in the dialog, and whether all of that edit
// field's text is selected.
scenario::FocusLeft FocusIn(HWND dialog) {
    scenario::FocusLeft left;
    HWND focus = GetFocus();
    while (focus != nullptr && GetParent(focus) != dialog && IsChild(dialog, focus)) focus = GetParent(focus);
    if (focus == nullptr || GetParent(focus) != dialog) return left;
    left.control = GetDlgCtrlID(focus);
    if (KindOfControl(focus) == Kind::Edit) {
        DWORD start = 0;
        DWORD end = 0;
        SendMessageA(focus, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        const auto length = static_cast<DWORD>(GetWindowTextLengthA(focus));
        left.allTextSelected = start == 0 && end >= length && length > 0;
    }
    return left;
}

void MoveIn(DialogFrame& frame) {
    if (frame.closing) {
        if (++frame.ticksSinceClosing > kTicksToClose) {
            model::Breach(W().ledger,
                          model::Format("HostRunDialog: dialog %d still open after a click on its button %d",
                                        frame.templateId, model::ClosingCommand(frame.templateId)));
            frame.open = false;
            EndDialog(frame.window, 0);
        }
        return;
    }
    scenario::UiRecord& record = RecordOf(frame);
    if (!frame.pictured) {
        frame.pictured = true;
        record.screenshot = Picture(frame.window, model::Format("dialog-%d", frame.templateId).c_str());
    }
    const std::vector<scenario::DialogAction>* actions = frame.step ? &frame.step->actions : nullptr;
    // The dialog with its system menu open, once: at the tick after the
    // Alt+Space that opened it, which comes inside the menu's own loop.
    if (actions != nullptr && frame.nextAction > 0 && frame.nextAction < actions->size() &&
        frame.phase == 0 && !frame.picturedMenu && !W().run.actionProblem &&
        OpensTheSystemMenu((*actions)[frame.nextAction - 1])) {
        frame.picturedMenu = true;
        record.screenshotMenu =
            Picture(frame.window, model::Format("dialog-%d-menu", frame.templateId).c_str());
    }
    // The dialog as the user set it, before the last action (the click that
    // closes it, as a rule), when there was anything to set.
    if (actions != nullptr && actions->size() > 1 && frame.nextAction + 1 == actions->size() &&
        frame.phase == 0 && !frame.picturedSet && !W().run.actionProblem) {
        frame.picturedSet = true;
        record.screenshotSet =
            Picture(frame.window, model::Format("dialog-%d-set", frame.templateId).c_str());
    }
    if (actions != nullptr && frame.nextAction < actions->size() && !W().run.actionProblem) {
        const scenario::DialogAction& action = (*actions)[frame.nextAction];
        std::string problem;
        switch (Perform(frame, action, frame.phase, &problem)) {
            case Move::Again: ++frame.phase; return;
            case Move::Refused: record.refused.at(frame.nextAction) = true; break;
            case Move::Unfit:
                W().run.actionProblem = scenario::ActionProblem{action.path, problem};
                frame.nextAction = actions->size();
                return;
            case Move::Done: break;
        }
        frame.phase = 0;
        ++frame.nextAction;
        return;
    }
    if (frame.step != nullptr && !record.focus) record.focus = FocusIn(frame.window);
    record.leftOpen = true;
    frame.closing = true;
    HWND button = GetDlgItem(frame.window, model::ClosingCommand(frame.templateId));
    if (button != nullptr) Click(button, ClientCentre(button));
}

void TickOnce() {
    ReleaseKeys();
    for (auto it = answeredBoxes.begin(); it != answeredBoxes.end();) {
        it = IsWindow(*it) ? std::next(it) : answeredBoxes.erase(it);
    }
    if (HWND box = NewMessageBox()) {
        AnswerMessageBox(box);
        return;
    }
    if (!answeredBoxes.empty()) return;
    std::vector<DialogFrame*>& frames = OpenDialogs();
    if (frames.empty() && MenuPickPending()) {
        MoveInMenu();
        return;
    }
    if (frames.empty() || !frames.back()->open) return;
    MoveIn(*frames.back());
}

void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    static bool ticking = false;
    if (ticking) return;
    ticking = true;
    TickOnce();
    ticking = false;
}

void SetKey(BYTE* keys, int key, bool down) { keys[key] = down ? 0x80 : 0; }

}  // namespace

namespace host {

std::string Picture(HWND window, const char* what) {
    const std::string& folder = W().options.screenshots;
    if (folder.empty()) return "";
    const std::string name = model::Format("%02d-%s.png", ++W().screenshots, what);
    return TakeScreenshot(window, folder, name) ? name : "";
}

void StartUserDriver() {
    if (timer == kNoTimer) timer = SetTimer(nullptr, 0, kTickMilliseconds, Tick);
    if (timer == kNoTimer) Fail("the user driver's timer could not be set");
}

void StopUserDriver() {
    if (timer != kNoTimer) KillTimer(nullptr, timer);
    timer = kNoTimer;
}

void DialogOpened(DialogFrame& frame) {
    scenario::UiRecord& record = RecordOf(frame);
    record.parent = WindowName(GetWindow(frame.window, GW_OWNER));
    record.opened = ViewDialog(frame.window);
    if (W().invocation != nullptr) frame.step = scenario::TakeDialogStep(W().cursor, frame.templateId);
    if (frame.step == nullptr) {
        record.unscripted = true;
        return;
    }
    record.actions = frame.step->actions;
    record.refused.assign(record.actions.size(), false);
}

void DialogClosed(DialogFrame& frame) {
    if (frame.step == nullptr) return;
    // Actions the user had not come to when the dialog closed could not be
    // performed.
    scenario::UiRecord& record = RecordOf(frame);
    if (W().run.actionProblem) return;
    for (size_t i = frame.nextAction; i < record.refused.size(); ++i) record.refused[i] = true;
}

void HoldKeys(bool ctrl, bool shift) {
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    SetKey(keys, VK_CONTROL, ctrl);
    SetKey(keys, VK_LCONTROL, ctrl);
    SetKey(keys, VK_SHIFT, shift);
    SetKey(keys, VK_LSHIFT, shift);
    SetKeyboardState(keys);
    keysHeld = ctrl || shift;
}

void ReleaseKeys() {
    if (!keysHeld) return;
    HoldKeys(false, false);
}

}  // namespace host

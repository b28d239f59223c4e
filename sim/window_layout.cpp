// Where a dialog and its controls lie, in pixels, and which of its controls
// are shown: what the module reads and changes when it makes room in a
// dialog (ShowWindow, GetWindowRect, SetWindowPos, MapDialogRect,
// MapWindowPoints), and the keyboard focus (GetFocus).
//
// The templates' font, 8-point MS Sans Serif, gives Wine's dialogs base
// units of 6 pixels across and 12 down at 96 dots an inch, so that a dialog
// unit is 1.5 pixels either way, rounded as MulDiv rounds. Every dialog's
// client area lies at the same place on the screen, inside a frame of 3
// pixels and a caption of 19, as Wine draws one.
#include "sim/dialog_internals.h"

using namespace sim;
using namespace sim::detail;

namespace {

constexpr int32_t kBaseAcross = 6;  // pixels in 4 dialog units across
constexpr int32_t kBaseDown = 12;   // pixels in 8 dialog units down
constexpr int32_t kClientLeft = 300;
constexpr int32_t kClientTop = 200;
constexpr int32_t kFrame = 3;
constexpr int32_t kCaption = 19;

// a * b / c rounded half away from zero, as MulDiv.
int32_t MulDivRounded(int32_t a, int32_t b, int32_t c) {
    const int64_t product = static_cast<int64_t>(a) * b;
    const int64_t half = c / 2;
    return static_cast<int32_t>(product >= 0 ? (product + half) / c : (product - half) / c);
}

// The top left corner of a window's client area on the screen: a dialog's,
// or a control's own; nothing for a window that is neither.
bool ClientOrigin(HWND window, POINT* origin) {
    if (window == nullptr) {
        *origin = POINT{0, 0};
        return true;
    }
    if (const DialogWindow* dialog = FindDialog(window)) {
        *origin = POINT{dialog->clientLeft, dialog->clientTop};
        return true;
    }
    if (const Control* control = detail::FindControl(window)) {
        const DialogWindow& dialog = W().dialogs.at(control->dialog);
        *origin = POINT{dialog.clientLeft + control->left, dialog.clientTop + control->top};
        return true;
    }
    return false;
}

void Unknown(const char* function, HWND window) {
    Breach(Format("%s: '%s' is neither a dialog nor a control", function,
                  window == nullptr ? "null" : WindowName(window).c_str()));
}

}  // namespace

namespace sim::detail {

int32_t PixelsAcross(int32_t dialogUnits) { return MulDivRounded(dialogUnits, kBaseAcross, 4); }

int32_t PixelsDown(int32_t dialogUnits) { return MulDivRounded(dialogUnits, kBaseDown, 8); }

void PlaceDialog(DialogWindow& dialog, const DialogTemplate& dialogTemplate) {
    dialog.style = dialogTemplate.style;
    dialog.clientLeft = kClientLeft;
    dialog.clientTop = kClientTop;
    dialog.clientWidth = PixelsAcross(dialogTemplate.width);
    dialog.clientHeight = PixelsDown(dialogTemplate.height);
}

}  // namespace sim::detail

BOOL WINAPI ShowWindow(HWND window, int command) {
    CountWin32("ShowWindow");
    Control* control = detail::FindControl(window);
    if (control == nullptr) {
        Unknown("ShowWindow", window);
        return FALSE;
    }
    const bool wasVisible = control->visible;
    control->visible = command != SW_HIDE;
    // A hidden control loses the focus to its dialog, as in Wine.
    DialogWindow& dialog = W().dialogs.at(control->dialog);
    if (!control->visible && dialog.focus == control->id) dialog.focus = 0;
    return wasVisible ? TRUE : FALSE;
}

HWND WINAPI GetFocus() {
    CountWin32("GetFocus");
    // The innermost open dialog holds the focus: on a control, or on itself.
    for (auto event = W().ui.rbegin(); event != W().ui.rend(); ++event) {
        if (event->kind != UiEvent::Dialog) continue;
        const DialogWindow* dialog = FindDialog(event->window);
        if (dialog == nullptr || !dialog->open) continue;
        const Control* focused = FindControl(dialog->window, dialog->focus);
        return focused != nullptr ? focused->window : dialog->window;
    }
    return nullptr;
}

BOOL WINAPI GetWindowRect(HWND window, LPRECT rect) {
    CountWin32("GetWindowRect");
    if (rect == nullptr) return FALSE;
    if (const DialogWindow* dialog = FindDialog(window)) {
        *rect = RECT{dialog->clientLeft - kFrame, dialog->clientTop - kFrame - kCaption,
                     dialog->clientLeft + dialog->clientWidth + kFrame,
                     dialog->clientTop + dialog->clientHeight + kFrame};
        return TRUE;
    }
    const Control* control = detail::FindControl(window);
    POINT origin = {};
    if (control == nullptr || !ClientOrigin(window, &origin)) {
        Unknown("GetWindowRect", window);
        return FALSE;
    }
    *rect = RECT{origin.x, origin.y, origin.x + control->width, origin.y + control->height};
    return TRUE;
}

// x and y are a control's place in its dialog's client area, a dialog's on
// the screen; width and height its whole window's.
BOOL WINAPI SetWindowPos(HWND window, HWND, int x, int y, int width, int height, UINT flags) {
    CountWin32("SetWindowPos");
    const bool move = (flags & SWP_NOMOVE) == 0;
    const bool size = (flags & SWP_NOSIZE) == 0;
    if (DialogWindow* dialog = FindDialog(window)) {
        if (move) {
            dialog->clientLeft = x + kFrame;
            dialog->clientTop = y + kFrame + kCaption;
        }
        if (size) {
            dialog->clientWidth = width - 2 * kFrame;
            dialog->clientHeight = height - 2 * kFrame - kCaption;
        }
        return TRUE;
    }
    Control* control = detail::FindControl(window);
    if (control == nullptr) {
        Unknown("SetWindowPos", window);
        return FALSE;
    }
    if (move) {
        control->left = x;
        control->top = y;
    }
    if (size) {
        control->width = width;
        control->height = height;
    }
    return TRUE;
}

BOOL WINAPI MapDialogRect(HWND dialog, LPRECT rect) {
    CountWin32("MapDialogRect");
    if (FindDialog(dialog) == nullptr || rect == nullptr) {
        Breach(Format("MapDialogRect: '%s' is not a dialog", WindowName(dialog).c_str()));
        return FALSE;
    }
    *rect = RECT{PixelsAcross(rect->left), PixelsDown(rect->top), PixelsAcross(rect->right),
                 PixelsDown(rect->bottom)};
    return TRUE;
}

// Answers the offsets added, across in the low word and down in the high,
// as Windows does.
int WINAPI MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
    CountWin32("MapWindowPoints");
    POINT fromOrigin = {};
    POINT toOrigin = {};
    if (!ClientOrigin(from, &fromOrigin) || !ClientOrigin(to, &toOrigin)) {
        Unknown("MapWindowPoints", ClientOrigin(from, &fromOrigin) ? to : from);
        return 0;
    }
    const LONG across = fromOrigin.x - toOrigin.x;
    const LONG down = fromOrigin.y - toOrigin.y;
    for (UINT i = 0; i < count; ++i) {
        points[i].x += across;
        points[i].y += down;
    }
    return MAKELONG(across, down);
}

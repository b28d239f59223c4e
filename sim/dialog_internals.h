// What the simulated dialog manager's files share. Only sim/ includes this.
#pragma once

#include <optional>
#include <string>

#include "sim/world_internals.h"

namespace sim::detail {

// The window and control styles the dialog manager acts on.
namespace style {
constexpr uint32_t kVisible = 0x10000000;         // WS_VISIBLE
constexpr uint32_t kDisabled = 0x08000000;        // WS_DISABLED
constexpr uint32_t kSysMenu = 0x00080000;         // WS_SYSMENU
constexpr uint32_t kThickFrame = 0x00040000;      // WS_THICKFRAME
constexpr uint32_t kMinimizeBox = 0x00020000;     // WS_MINIMIZEBOX
constexpr uint32_t kMaximizeBox = 0x00010000;     // WS_MAXIMIZEBOX
constexpr uint32_t kGroup = 0x00020000;           // WS_GROUP
constexpr uint32_t kTabStop = 0x00010000;         // WS_TABSTOP
constexpr uint32_t kButtonTypeMask = 0x0000000F;  // BS_PUSHBUTTON .. BS_AUTORADIOBUTTON
constexpr uint32_t kAutoCheckBox = 0x3;           // BS_AUTOCHECKBOX
constexpr uint32_t kAuto3State = 0x6;             // BS_AUTO3STATE
constexpr uint32_t kAutoRadioButton = 0x9;        // BS_AUTORADIOBUTTON
constexpr uint32_t kNumber = 0x00002000;          // ES_NUMBER
constexpr uint32_t kSetBuddyInt = 0x00000002;     // UDS_SETBUDDYINT
constexpr uint32_t kAutoBuddy = 0x00000010;       // UDS_AUTOBUDDY
constexpr uint32_t kArrowKeys = 0x00000020;       // UDS_ARROWKEYS
constexpr uint32_t kPushButton = 0x0;             // BS_PUSHBUTTON
constexpr uint32_t kDefPushButton = 0x1;          // BS_DEFPUSHBUTTON
}  // namespace style

// The notification codes a user's actions make a control send its dialog.
constexpr int32_t kClicked = 0;          // BN_CLICKED
constexpr int32_t kSelChange = 1;        // LBN_SELCHANGE, CBN_SELCHANGE
constexpr int32_t kSelEndOk = 9;         // CBN_SELENDOK
constexpr int32_t kEditChange = 0x0300;  // EN_CHANGE

// Creates the template's controls as children of the dialog, in order,
// each visible as its WS_VISIBLE says and placed as the template says.
void MakeControls(DialogWindow& dialog, const DialogTemplate& dialogTemplate);
// Dialog units into pixels, across and down, as Wine lays out the
// templates' font (window_layout.cpp).
int32_t PixelsAcross(int32_t dialogUnits);
int32_t PixelsDown(int32_t dialogUnits);
// Places a new dialog's client area on the screen, sized as its template.
void PlaceDialog(DialogWindow& dialog, const DialogTemplate& dialogTemplate);
// Whether the user can see a control and reach it: shown, and enabled.
inline bool Reachable(const Control& control) { return control.visible && control.enabled; }

// The dialog's system menu and the keyboard (system_menu.cpp). Alt+Space
// asks the procedure (WM_SYSCOMMAND, SC_KEYMENU) and, when it leaves the
// key to the system, opens the menu at its first item. While the menu is
// open the keys go to it: the answer is what became of the key, or nothing
// when the menu did not take it (none open, or Alt, which closes it).
void OpenSystemMenu(DialogWindow& dialog);
std::optional<UserOutcome> SystemMenuKey(DialogWindow& dialog, const model::KeyPress& press);
std::optional<UserOutcome> SystemMenuCharacter(DialogWindow& dialog, char typed);
// A click elsewhere closes the menu.
void CloseSystemMenu(DialogWindow& dialog);
// The control behind a window handle, or null.
Control* FindControl(HWND window);
// Checks or unchecks a check box or radio button, as BM_SETCHECK does: a
// radio button also takes WS_TABSTOP when checked and gives it up when
// unchecked, so that Tab reaches a group of radio buttons at its checked one.
void SetCheck(Control& control, bool checked);
// Replaces an edit field's text as SetWindowText does: no text selected.
void SetEditText(Control& control, const std::string& text);
// An edit field's text as a signed integer, as the host reads it.
using model::ReadEditInteger;
// Sends WM_COMMAND from a control to its open dialog's procedure.
int32_t NotifyCommand(const Control& control, int32_t notification);
// One step of an up-down control, as a click on an arrow or an arrow key
// on its buddy makes it: the buddy's number read first (UDS_SETBUDDYINT),
// UDN_DELTAPOS, the position moved within the range and written into the
// buddy (UDS_SETBUDDYINT), then WM_VSCROLL.
void StepUpDown(Control& updown, bool up);

}  // namespace sim::detail

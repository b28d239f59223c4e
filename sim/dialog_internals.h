// What the simulated dialog manager's files share. Only sim/ includes this.
#pragma once

#include <string>

#include "sim/world_internals.h"

namespace sim::detail {

// The window and control styles the dialog manager acts on.
namespace style {
constexpr uint32_t kDisabled = 0x08000000;        // WS_DISABLED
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

// Creates the template's controls as children of the dialog, in order.
void MakeControls(DialogWindow& dialog, const DialogTemplate& dialogTemplate);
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

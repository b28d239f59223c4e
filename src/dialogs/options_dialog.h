// The options dialog, template 20128: font size, vertical method, page range,
// adjustments and margin origin, with OK, Cancel and Remove; and, once "More
// choices" in its system menu shows them, whether to replace the dividers
// already there and whether to put them at both margins.
#pragma once

#include <cstdint>

#include "platform/win32.h"
#include "settings/divider_settings.h"

constexpr int32_t kOptionsDialogId = 20128;

// Runs the dialog over the record and the extra choices of dividerChoices,
// which an accepted OK stores too; returns the record's dialogAccepted once
// closed.
int32_t RunOptionsDialog(HWND ownerWindow, DividerSettings* record);
int32_t WINAPI OptionsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, int32_t unused);

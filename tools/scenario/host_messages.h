// The other messages a host sends on its UI thread before it opens its first
// document window: both runners send the same ones, in the same turn.
#pragma once

#include "platform/win32.h"

namespace scenario {

struct HostMessage {
    bool toMdiClient;  // else to the host's main window
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// The i-th (from 0) of them, in turn: WM_MDIACTIVATE and WM_MDIGETACTIVE
// to the MDI client, WM_SETTEXT with the title "Finale" and WM_SIZE to the
// main window; wParam and the other lParams 0.
HostMessage OtherHostMessage(int i);

}  // namespace scenario

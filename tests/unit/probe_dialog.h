// One of the module's dialog templates run over a probe procedure in place
// of the module's: the probe fills the list and the combo box, adds a
// separator and "M&ore choices" (0x0120) to the system menu of a dialog that
// has one, answers TRUE to WM_INITDIALOG, notes every WM_COMMAND, WM_NOTIFY
// and WM_SYSCOMMAND that reaches it (answering 0 to the last, as a
// procedure that leaves it to the system), and ends the dialog on the
// command a user's closing sends (Cancel, or No in the confirmation).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "model/closing.h"
#include "platform/host_services.h"
#include "sim/sim.h"

constexpr int32_t kOptionsDialog = 20128;
constexpr int32_t kConfirmDialog = 20129;

constexpr int32_t kClicked = 0;           // BN_CLICKED
constexpr int32_t kSelChange = 1;         // LBN_SELCHANGE, CBN_SELCHANGE
constexpr int32_t kEditChange = 0x300;    // EN_CHANGE
constexpr UINT kComboSetCurSel = 0x014E;  // CB_SETCURSEL, which the module does not send

// What reached the probe procedure: WM_COMMAND with its id and notification
// code, or WM_NOTIFY with the sender's id, the code, iPos and iDelta.
struct Notice {
    UINT message;
    int32_t id;
    int32_t code;
    int32_t position = 0;
    int32_t delta = 0;
    friend bool operator==(const Notice&, const Notice&) = default;
};

inline std::vector<Notice> notices;

inline std::string Describe(const std::vector<Notice>& list) {
    std::string text;
    for (const Notice& n : list) {
        const char* name = n.message == WM_COMMAND  ? "WM_COMMAND"
                           : n.message == WM_NOTIFY ? "WM_NOTIFY"
                                                    : "WM_SYSCOMMAND";
        text += "\n  " + std::string(name) + " id " + std::to_string(n.id) + " code " +
                std::to_string(n.code) + " iPos " + std::to_string(n.position) + " iDelta " +
                std::to_string(n.delta);
    }
    return text;
}

// What the probe puts into the options dialog's list (103) and combo box
// (120) as it opens, and the entries it selects (-1: none).
struct ProbeEntries {
    std::vector<std::string> list = {"a", "b", "c"};
    std::vector<std::string> combo = {"a", "b", "c"};
    int32_t listSelection = -1;
    int32_t comboSelection = -1;
};
inline ProbeEntries probeEntries;

inline int32_t WINAPI ProbeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, int32_t) {
    switch (message) {
        case WM_INITDIALOG: {
            if (HMENU menu = GetSystemMenu(dialog, FALSE)) {
                AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
                AppendMenuA(menu, MF_STRING, 0x0120, "M&ore choices");
            }
            HWND list = GetDlgItem(dialog, 103);
            HWND combo = GetDlgItem(dialog, 120);
            if (list == nullptr || combo == nullptr) return TRUE;
            for (const std::string& item : probeEntries.list)
                SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
            for (const std::string& item : probeEntries.combo)
                SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
            if (probeEntries.listSelection >= 0)
                SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(probeEntries.listSelection), 0);
            if (probeEntries.comboSelection >= 0)
                SendMessageA(combo, kComboSetCurSel, static_cast<WPARAM>(probeEntries.comboSelection), 0);
            return TRUE;
        }
        case WM_COMMAND:
            notices.push_back({WM_COMMAND, LOWORD(wParam), HIWORD(wParam)});
            if (LOWORD(wParam) == model::ClosingCommand(sim::FindDialog(dialog)->templateId))
                HostEndDialog(dialog, HostInterfaceVersion);
            return FALSE;
        case WM_SYSCOMMAND: notices.push_back({WM_SYSCOMMAND, static_cast<int32_t>(wParam), 0}); return FALSE;
        case WM_NOTIFY: {
            const auto* change = reinterpret_cast<const NMUPDOWN*>(lParam);
            notices.push_back({WM_NOTIFY, static_cast<int32_t>(wParam),
                               static_cast<int32_t>(change->hdr.code), change->iPos, change->iDelta});
            return TRUE;
        }
        default: return FALSE;
    }
}

// Runs the template over the probe with the user acting inside; what the
// probe noted while opening is forgotten first.
inline void InDialog(const std::function<void(HWND)>& act, int32_t templateId = kOptionsDialog) {
    sim::W().driveDialog = [&act](sim::UiEvent& dialog) {
        notices.clear();
        act(dialog.window);
    };
    HostRunDialog(templateId, ProbeProc, sim::W().ownerWindow, 1, 0, HostInterfaceVersion);
    sim::W().driveDialog = nullptr;  // it refers to the caller's actions
}

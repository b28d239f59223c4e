// setup-driver.exe STEP...
//
// Plays the user of a setup program (or its uninstaller) running beside it
// in the same Wine prefix, on its real windows, and prints what it saw, one
// JSON object a line, in UTF-8:
//
//   window:CAPTION  waits for a visible top-level window of that caption (the
//                   spaces around it aside) that no window owns (the setup's
//                   own window) and prints the
//                   class, id and text of each of its visible controls
//   click:ID        a mouse click on the button ID of that window
//   text:ID:TEXT    sets the text of its control ID (the folder field), as a
//                   user's typing ends, with WM_SETTEXT
//   box:ANSWER      waits for a message box (an owned dialog with the static
//                   0xFFFF) and prints its caption, text, buttons and which
//                   button is the default (BS_DEFPUSHBUTTON); then answers: "enter" presses
//                   Enter in it, as the dialog manager takes the key, a
//                   button's text ("Yes", "No", "OK") clicks that button
//   gone:CAPTION    waits until no window of that caption is left
//
// Each wait lasts at most 30 s; a step that times out prints {"timeout":
// STEP} and ends the run with exit code 1. Usage errors end it with 2.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "wide_text.h"

namespace {

constexpr int kMessageBoxTextId = 0xFFFF;
constexpr DWORD kWaitMilliseconds = 30000;

// A caption without the spaces around it (NSIS ends its own with one).
std::wstring Trimmed(std::wstring text) {
    while (!text.empty() && text.back() == L' ') text.pop_back();
    while (!text.empty() && text.front() == L' ') text.erase(0, 1);
    return text;
}

std::string Json(const std::wstring& text) {
    std::string out = "\"";
    for (const char c : host::Utf8FromWide(text)) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

void Print(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

std::wstring Text(HWND window) {
    wchar_t buffer[4096] = {};
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(window, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG, 5000,
                        &copied);
    return buffer;
}

std::wstring ClassOf(HWND window) {
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

struct Search {
    std::wstring caption;
    bool wantBox = false;
    HWND found = nullptr;
};

bool IsBox(HWND window) {
    return ClassOf(window) == L"#32770" && GetWindow(window, GW_OWNER) != nullptr &&
           GetDlgItem(window, kMessageBoxTextId) != nullptr;
}

BOOL CALLBACK FindTopLevel(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<Search*>(parameter);
    if (!IsWindowVisible(window)) return TRUE;
    if (search->wantBox) {
        if (IsBox(window)) {
            search->found = window;
            return FALSE;
        }
        return TRUE;
    }
    if (GetWindow(window, GW_OWNER) == nullptr && Trimmed(Text(window)) == search->caption) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

HWND Find(const std::wstring& caption, bool box) {
    Search search{caption, box, nullptr};
    EnumWindows(FindTopLevel, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND WaitFor(const std::wstring& caption, bool box) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < kWaitMilliseconds) {
        if (HWND found = Find(caption, box)) {
            // Shown, and its dialog procedure has had its first messages.
            Sleep(300);
            return found;
        }
        Sleep(50);
    }
    return nullptr;
}

BOOL CALLBACK CollectControl(HWND window, LPARAM parameter) {
    if (IsWindowVisible(window)) reinterpret_cast<std::vector<HWND>*>(parameter)->push_back(window);
    return TRUE;
}

std::vector<HWND> Controls(HWND window) {
    std::vector<HWND> controls;
    EnumChildWindows(window, CollectControl, reinterpret_cast<LPARAM>(&controls));
    return controls;
}

void PrintWindowControls(HWND window) {
    std::string line = "{\"window\": " + Json(Text(window)) + ", \"controls\": [";
    bool first = true;
    for (HWND control : Controls(window)) {
        if (!first) line += ", ";
        first = false;
        line += "{\"id\": " + std::to_string(GetDlgCtrlID(control)) +
                ", \"class\": " + Json(ClassOf(control)) + ", \"text\": " + Json(Text(control)) + "}";
    }
    Print(line + "]}");
}

// The control of that id among the window's own and its pages' controls.
HWND ControlById(HWND window, int id) {
    for (HWND control : Controls(window)) {
        if (GetDlgCtrlID(control) == id) return control;
    }
    return nullptr;
}

void ClickOn(HWND control) {
    RECT rect = {};
    GetClientRect(control, &rect);
    const LPARAM point = MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    PostMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, point);
    PostMessageW(control, WM_LBUTTONUP, 0, point);
}

// Prints the box; answers it. False when the answer names no button of it.
bool AnswerBox(HWND box, const std::wstring& answer) {
    std::string buttons;
    std::wstring defaultText;
    HWND chosen = nullptr;
    for (HWND control : Controls(box)) {
        if (ClassOf(control) != L"Button") continue;
        std::wstring text = Text(control);
        std::wstring plain;
        for (wchar_t c : text) {
            if (c != L'&') plain += c;
        }
        if (!buttons.empty()) buttons += ", ";
        buttons += Json(plain);
        // The default button, which Enter presses, is drawn as such by its style.
        if ((GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON) defaultText = plain;
        if (plain == answer) chosen = control;
    }
    Print("{\"box\": " + Json(Text(box)) + ", \"text\": " + Json(Text(GetDlgItem(box, kMessageBoxTextId))) +
          ", \"buttons\": [" + buttons + "], \"default\": " + Json(defaultText) +
          ", \"answer\": " + Json(answer) + "}");
    if (answer == L"enter") {
        // Where the key goes: the box's focus, as its thread has it.
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        GetGUIThreadInfo(GetWindowThreadProcessId(box, nullptr), &info);
        HWND target = info.hwndFocus != nullptr ? info.hwndFocus : box;
        PostMessageW(target, WM_KEYDOWN, VK_RETURN, 0x001C0001);
        PostMessageW(target, WM_KEYUP, VK_RETURN, 0xC01C0001);
        return true;
    }
    if (chosen == nullptr) return false;
    ClickOn(chosen);
    return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    _wsetlocale(LC_ALL, L"C");
    HWND window = nullptr;
    std::wstring caption;
    for (int i = 1; i < argc; ++i) {
        const std::wstring step = argv[i];
        const size_t colon = step.find(L':');
        if (colon == std::wstring::npos) {
            std::fprintf(stderr, "setup-driver.exe: a step is KIND:VALUE\n");
            return 2;
        }
        const std::wstring kind = step.substr(0, colon);
        const std::wstring value = step.substr(colon + 1);
        if (kind == L"window") {
            caption = value;
            window = WaitFor(value, false);
            if (window == nullptr) {
                Print("{\"timeout\": " + Json(step) + "}");
                return 1;
            }
            PrintWindowControls(window);
        } else if (kind == L"click") {
            HWND button = window != nullptr ? GetDlgItem(window, _wtoi(value.c_str())) : nullptr;
            if (button == nullptr) {
                Print("{\"missing\": " + Json(step) + "}");
                return 1;
            }
            ClickOn(button);
            Print("{\"clicked\": " + Json(Text(button)) + "}");
        } else if (kind == L"text") {
            const size_t second = value.find(L':');
            HWND field = window != nullptr && second != std::wstring::npos
                             ? ControlById(window, _wtoi(value.substr(0, second).c_str()))
                             : nullptr;
            if (field == nullptr) {
                Print("{\"missing\": " + Json(step) + "}");
                return 1;
            }
            const std::wstring text = value.substr(second + 1);
            DWORD_PTR done = 0;
            SendMessageTimeoutW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()),
                                SMTO_ABORTIFHUNG, 5000, &done);
            Print("{\"typed\": " + Json(Text(field)) + "}");
        } else if (kind == L"box") {
            HWND box = WaitFor(L"", true);
            if (box == nullptr) {
                Print("{\"timeout\": " + Json(step) + "}");
                return 1;
            }
            if (!AnswerBox(box, value)) {
                Print("{\"missing\": " + Json(step) + "}");
                return 1;
            }
            // Answered once it has gone.
            const DWORD start = GetTickCount();
            while (IsWindow(box) && IsWindowVisible(box) && GetTickCount() - start < kWaitMilliseconds)
                Sleep(50);
        } else if (kind == L"gone") {
            const DWORD start = GetTickCount();
            while (Find(value, false) != nullptr) {
                if (GetTickCount() - start > kWaitMilliseconds) {
                    Print("{\"timeout\": " + Json(step) + "}");
                    return 1;
                }
                Sleep(50);
            }
            Print("{\"gone\": " + Json(value) + "}");
        } else {
            std::fprintf(stderr, "setup-driver.exe: no step %ls\n", kind.c_str());
            return 2;
        }
    }
    return 0;
}

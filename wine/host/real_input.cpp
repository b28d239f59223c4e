/*
 * Turns the scenario's key presses, typed characters and clicks into batches for SendInput, each
 * batch given in a single call so no other input falls between its events. A batch the system does
 * not take in full ends the process through host::Fail. MnemonicHolders reads back a dialog's
 * visible child controls: their kind, text and whether they are enabled.
 */
#include "real_input.h"

#include "host.h"

namespace {

// The keys Windows sends with the extended flag: the arrows and the keys
// of the block above them.
bool Extended(uint8_t key) {
    switch (key) {
        case model::vk::kPrior:
        case model::vk::kNext:
        case model::vk::kEnd:
        case model::vk::kHome:
        case model::vk::kLeft:
        case model::vk::kUp:
        case model::vk::kRight:
        case model::vk::kDown:
        case model::vk::kDelete: return true;
        default: return false;
    }
}

INPUT Key(WORD key, bool up) {
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags =
        (up ? KEYEVENTF_KEYUP : 0) | (Extended(static_cast<uint8_t>(key)) ? KEYEVENTF_EXTENDEDKEY : 0);
    return input;
}

void Send(std::vector<INPUT>& inputs) {
    // SendInput returns how many events it inserted; any count short of the whole batch is treated
    // as failure.
    const UINT sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    if (sent != inputs.size())
        host::Fail(model::Format("the input was not taken (error %lu)", GetLastError()));
}

void Press(WORD key, bool shift, bool alt) {
    std::vector<INPUT> inputs;
    // Modifiers go down first and come up in reverse order, so the key sees them held. For
    // Shift+Alt+X the order is: Shift down, Alt down, X down, X up, Alt up, Shift up.
    if (shift) inputs.push_back(Key(VK_SHIFT, false));
    if (alt) inputs.push_back(Key(VK_MENU, false));
    inputs.push_back(Key(key, false));
    inputs.push_back(Key(key, true));
    if (alt) inputs.push_back(Key(VK_MENU, true));
    if (shift) inputs.push_back(Key(VK_SHIFT, true));
    Send(inputs);
}

}  // namespace

namespace host {

void PressKey(const model::KeyPress& press) { Press(press.key, press.shift, press.alt); }

void TypeCharacter(char character) {
    // The low byte is the virtual key; in the high byte, bit 1 is Shift, 2 is Ctrl and 4 is Alt,
    // and the whole value is -1 when no key types the character. Example: 0x0141 gives key 0x41
    // pressed with Shift. A character that needs Ctrl or Alt goes the Unicode way below.
    const SHORT scan = VkKeyScanA(character);
    const BYTE modifiers = HIBYTE(scan);
    if (scan != -1 && (modifiers & ~1u) == 0) {
        Press(LOBYTE(scan), (modifiers & 1u) != 0, false);
        return;
    }
    // No key types it on this keyboard: the character itself, as an input
    // method gives it.
    std::vector<INPUT> inputs(2);
    for (size_t i = 0; i < inputs.size(); ++i) {
        inputs[i].type = INPUT_KEYBOARD;
        // With KEYEVENTF_UNICODE, wScan carries the UTF-16 unit; going through unsigned char turns
        // the Latin-1 byte 0xE9 into U+00E9, not a negative value.
        inputs[i].ki.wScan = static_cast<unsigned char>(character);
        inputs[i].ki.dwFlags = KEYEVENTF_UNICODE | (i == 1 ? KEYEVENTF_KEYUP : 0);
    }
    Send(inputs);
}

void ClickOnScreen(POINT point) {
    // Absolute positions run from 0 to 65535 across the screen.
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    std::vector<INPUT> inputs(3);
    const DWORD flags[] = {MOUSEEVENTF_MOVE, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP};
    for (size_t i = 0; i < inputs.size(); ++i) {
        inputs[i].type = INPUT_MOUSE;
        // Maps pixel 0 to 0 and pixel width-1 to 65535. Example: a width of 1920 maps x = 960 to
        // MulDiv(960, 65535, 1919) = 32785. All three events carry the same point, so the button
        // goes down and up where the mouse moved.
        inputs[i].mi.dx = MulDiv(point.x, 65535, width - 1);
        inputs[i].mi.dy = MulDiv(point.y, 65535, height - 1);
        inputs[i].mi.dwFlags = flags[i] | MOUSEEVENTF_ABSOLUTE;
    }
    Send(inputs);
}

std::vector<model::MnemonicHolder> MnemonicHolders(HWND dialog) {
    std::vector<model::MnemonicHolder> holders;
    // Walks only the dialog's direct children, in z-order; controls nested inside a child are not
    // visited.
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsShown(child)) continue;  // the dialog manager looks at no hidden control
        char text[256] = {};
        // Zero-filled first, so a control whose text cannot be read gives an empty string; longer
        // text is cut to 255 characters.
        GetWindowTextA(child, text, sizeof text);
        holders.push_back({KindOfControl(child), text, IsWindowEnabled(child) != FALSE});
    }
    return holders;
}

}  // namespace host

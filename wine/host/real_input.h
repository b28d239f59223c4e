// The scenario's user as real input: key presses that the system queues
// for the window with the focus, and mouse clicks at a point of the screen,
// which the modal loop of a dialog or a menu takes as it takes a person's.
#pragma once

#include <windows.h>

#include <vector>

#include "model/keyboard.h"

namespace host {

// Presses and releases a key, with Shift or Alt held around it.
void PressKey(const model::KeyPress& press);
// Types one printable ASCII character: its key, with Shift when the
// keyboard needs it, or the character itself when no key types it.
void TypeCharacter(char character);

// Moves the mouse to a point of the screen and clicks the left button.
void ClickOnScreen(POINT point);

// What a dialog's controls underline, read from the real controls, for
// telling an Alt chord that no control takes from one that only disabled
// ones take.
std::vector<model::MnemonicHolder> MnemonicHolders(HWND dialog);

}  // namespace host

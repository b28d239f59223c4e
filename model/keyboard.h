// The keys a keyboard user presses in a dialog, and the underlined letters
// (mnemonics) of the dialog's controls: what both test worlds share of the
// keyboard.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/control_view.h"

namespace model {

// Win32's virtual-key codes of the keys a scenario's user presses. Letters
// and digits are their own codes ('A' to 'Z', '0' to '9').
namespace vk {
constexpr uint8_t kBack = 0x08;
constexpr uint8_t kTab = 0x09;
constexpr uint8_t kReturn = 0x0D;
constexpr uint8_t kShift = 0x10;
constexpr uint8_t kMenu = 0x12;  // Alt
constexpr uint8_t kEscape = 0x1B;
constexpr uint8_t kSpace = 0x20;
constexpr uint8_t kPrior = 0x21;  // Page Up
constexpr uint8_t kNext = 0x22;   // Page Down
constexpr uint8_t kEnd = 0x23;
constexpr uint8_t kHome = 0x24;
constexpr uint8_t kLeft = 0x25;
constexpr uint8_t kUp = 0x26;
constexpr uint8_t kRight = 0x27;
constexpr uint8_t kDown = 0x28;
constexpr uint8_t kDelete = 0x2E;
}  // namespace vk

// One press of a key, with Shift or Alt held down around it.
struct KeyPress {
    uint8_t key = 0;
    bool shift = false;
    bool alt = false;
    friend bool operator==(const KeyPress&, const KeyPress&) = default;
};

// Alt+Space, which opens a dialog's system menu whatever its controls
// underline; every other Alt chord is a letter for the controls.
inline bool OpensSystemMenu(const KeyPress& press) { return press.alt && press.key == vk::kSpace; }

// The letter a control's text underlines: the character after its first
// '&' that is not one of a pair "&&" (which shows one ampersand). None for
// a text without one, or one ending in '&'.
std::optional<char> Mnemonic(const std::string& text);

// Whether the mnemonic matches a typed character, whatever the letter case
// of either.
bool MnemonicMatches(const std::string& text, char typed);

// What a dialog offers a letter typed with Alt: a control that takes it
// (an enabled button, static text or group box whose mnemonic it is), only
// disabled ones, or none.
enum class MnemonicReach { Enabled, OnlyDisabled, None };
struct MnemonicHolder {
    ControlClass::Kind kind = ControlClass::Other;
    std::string text;
    bool enabled = true;
};
MnemonicReach ReachByMnemonic(const std::vector<MnemonicHolder>& controls, char letter);

}  // namespace model

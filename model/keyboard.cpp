#include "model/keyboard.h"

namespace model {

namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Only the texts of buttons and static controls carry a mnemonic that the
// dialog manager looks at; an edit field's or a list's text does not.
bool CarriesMnemonic(ControlClass::Kind kind) {
    switch (kind) {
        case ControlClass::Static:
        case ControlClass::PushButton:
        case ControlClass::CheckBox:
        case ControlClass::RadioButton:
        case ControlClass::GroupBox: return true;
        default: return false;
    }
}

}  // namespace

std::optional<char> Mnemonic(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (i + 1 >= text.size()) return std::nullopt;
        if (text[i + 1] != '&') return text[i + 1];
        ++i;  // "&&" shows one ampersand
    }
    return std::nullopt;
}

bool MnemonicMatches(const std::string& text, char typed) {
    const std::optional<char> letter = Mnemonic(text);
    return letter && Upper(*letter) == Upper(typed);
}

MnemonicReach ReachByMnemonic(const std::vector<MnemonicHolder>& controls, char letter) {
    MnemonicReach reach = MnemonicReach::None;
    for (const MnemonicHolder& control : controls) {
        if (!CarriesMnemonic(control.kind) || !MnemonicMatches(control.text, letter)) continue;
        if (control.enabled) return MnemonicReach::Enabled;
        reach = MnemonicReach::OnlyDisabled;
    }
    return reach;
}

}  // namespace model

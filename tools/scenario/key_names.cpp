/*
 * Maps a scenario's key names to key presses. Two chords are checked first, then a fixed table of
 * plain keys, then "Alt+" followed by one letter or digit. KeyNamesList gives the same set as text
 * for messages.
 */
#include "key_names.h"

namespace scenario {

namespace {

struct NamedKey {
    const char* name;
    uint8_t key;
};

// Each entry gives a press with neither Shift nor Alt, and names must match in exact case.
constexpr NamedKey kNamedKeys[] = {
    {"Tab", model::vk::kTab},        {"Enter", model::vk::kReturn},  {"Esc", model::vk::kEscape},
    {"Space", model::vk::kSpace},    {"Up", model::vk::kUp},         {"Down", model::vk::kDown},
    {"Left", model::vk::kLeft},      {"Right", model::vk::kRight},   {"Home", model::vk::kHome},
    {"End", model::vk::kEnd},        {"PageUp", model::vk::kPrior},  {"PageDown", model::vk::kNext},
    {"Backspace", model::vk::kBack}, {"Delete", model::vk::kDelete},
};

constexpr char kAlt[] = "Alt+";

}  // namespace

std::optional<model::KeyPress> KeyFromName(const std::string& name) {
    if (name == "Shift+Tab") return model::KeyPress{model::vk::kTab, true, false};
    if (name == "Alt+Space") return model::KeyPress{model::vk::kSpace, false, true};
    for (const NamedKey& named : kNamedKeys) {
        if (name == named.name) return model::KeyPress{named.key, false, false};
    }
    // sizeof kAlt counts the terminating zero, so it equals the length of "Alt+" plus one
    // character. "Alt+h" passes this test, while "Alt+" and "Alt+Hm" do not.
    if (name.size() == sizeof kAlt && name.compare(0, sizeof kAlt - 1, kAlt) == 0) {
        char c = name.back();
        // The key value used is the uppercase character itself, so "Alt+h" and "Alt+H" both give
        // 'H' with Alt. A digit passes as its own character code.
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            return model::KeyPress{static_cast<uint8_t>(c), false, true};
    }
    return std::nullopt;
}

const char* KeyNamesList() {
    return "Tab, Shift+Tab, Enter, Esc, Space, Up, Down, Left, Right, Home, End, PageUp, PageDown, "
           "Backspace, Delete, Alt+Space, or Alt+ with a letter or a digit";
}

}  // namespace scenario

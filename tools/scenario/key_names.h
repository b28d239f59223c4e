// The names a scenario gives the keys its user presses: "Tab", "Enter",
// "Esc", "Space", the arrows "Up", "Down", "Left" and "Right", "Home",
// "End", "PageUp", "PageDown", "Backspace" and "Delete", the chord
// "Shift+Tab", and "Alt+" with a letter or a digit ("Alt+H").
#pragma once

#include <optional>
#include <string>

#include "model/keyboard.h"

namespace scenario {

// The key press a name stands for; nothing for a name that is not one of
// these (letter case counts, except in the letter after "Alt+").
std::optional<model::KeyPress> KeyFromName(const std::string& name);

// The names, for messages.
const char* KeyNamesList();

}  // namespace scenario

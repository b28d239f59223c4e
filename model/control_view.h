// What a user saw of one control of a dialog.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace model {

// An edit field's contents and a list or combo box's selected entry as
// text; a check box's or radio button's check; whether it was enabled; a
// list or combo box's selection (0-based, -1 none).
struct ControlView {
    std::optional<std::string> text;
    std::optional<bool> checked;
    bool enabled = true;
    std::optional<int32_t> selection;
};

}  // namespace model

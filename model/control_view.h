// What a user saw of one control of a dialog.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace model {

// The kinds of control the test hosts tell apart, by window class and
// button style.
struct ControlClass {
    enum Kind { Static, PushButton, CheckBox, RadioButton, GroupBox, ListBox, ComboBox, Edit, UpDown, Other };
};

// A control's kind from its class name (any case; "msctls_updown32" for an
// up-down control) and its style.
ControlClass::Kind ClassifyControl(const std::string& className, uint32_t style);

// Whether a host control service's ControlKind fits a control: ComboIndex a
// combo box, CheckState a check box (also read from radio buttons),
// RadioState a radio button, EditInteger an edit field.
bool KindFitsControl(int32_t kind, ControlClass::Kind control, bool reading);
// "ComboIndex", "CheckState", ... for messages; "an unknown kind" else.
const char* ControlKindName(int32_t kind);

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

/*
 * Sorts a dialog control into a ControlClass kind: by its class name compared lower-cased, and for
 * "button" by the type bits of its style. KindFitsControl then checks whether a host control
 * service's ControlKind may act on a control of that kind, and is looser when reading than when
 * writing. ControlKindName gives each kind's name for messages.
 */
#include "model/control_view.h"

#include "model/text.h"
#include "platform/host_services.h"

namespace model {

namespace {

// Only the low four bits of a button's style choose its type; the higher bits are ignored here.
constexpr uint32_t kButtonTypeMask = 0x0000000F;  // BS_PUSHBUTTON .. BS_AUTORADIOBUTTON

}  // namespace

ControlClass::Kind ClassifyControl(const std::string& className, uint32_t style) {
    const std::string name = Lower(className);
    if (name == "static") return ControlClass::Static;
    if (name == "listbox") return ControlClass::ListBox;
    if (name == "combobox") return ControlClass::ComboBox;
    if (name == "edit") return ControlClass::Edit;
    if (name == "msctls_updown32") return ControlClass::UpDown;
    if (name != "button") return ControlClass::Other;
    // For example, style 0x50010003 masks to 3 and is a CheckBox; 0x8 and any value above 9 fall
    // through to Other.
    switch (style & kButtonTypeMask) {
        case 0x0:
        case 0x1: return ControlClass::PushButton;
        case 0x2:
        case 0x3:
        case 0x5:
        case 0x6: return ControlClass::CheckBox;
        case 0x4:
        case 0x9: return ControlClass::RadioButton;
        case 0x7: return ControlClass::GroupBox;
        default: return ControlClass::Other;
    }
}

// Any kind other than the four named ones fits no control, so it is always refused.
bool KindFitsControl(int32_t kind, ControlClass::Kind control, bool reading) {
    switch (kind) {
        case ComboIndex: return control == ControlClass::ComboBox;
        case CheckState:
            // A CheckState read may report a radio button's check, but a CheckState write is
            // accepted only on a check box.
            return control == ControlClass::CheckBox || (reading && control == ControlClass::RadioButton);
        case RadioState: return control == ControlClass::RadioButton;
        case EditInteger: return control == ControlClass::Edit;
        default: return false;
    }
}

const char* ControlKindName(int32_t kind) {
    switch (kind) {
        case ComboIndex: return "ComboIndex";
        case CheckState: return "CheckState";
        case RadioState: return "RadioState";
        case EditInteger: return "EditInteger";
        default: return "an unknown kind";
    }
}

}  // namespace model

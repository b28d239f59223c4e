// The message boxes the options dialog shows, as the user must read them:
// written out here, not taken from the module, for the unit tests and the
// fuzz harness alike.
#pragma once

#include <cstdint>
#include <string>

namespace options_boxes {

// Message box styles: MB_ICONERROR, MB_YESNO | MB_ICONQUESTION, MB_ICONINFORMATION.
constexpr uint32_t kErrorStyle = 0x10;
constexpr uint32_t kQuestionStyle = 0x04 | 0x20;
constexpr uint32_t kInformationStyle = 0x40;

struct Box {
    std::string text;
    std::string caption;
    uint32_t style;
};

inline const Box kPageRangeBox = {"Page range is non-valid", "Page Range Error", kErrorStyle};
inline const Box kAdjustmentBox = {"Adjustment values must be between -1000 and 1000 EVPUs.", "Range Error",
                                   kErrorStyle};
inline const Box kQuestionBox = {
    "This will erase all divider symbols with the specified font size within the selected page range. Are "
    "you sure?",
    "Delete dividers?", kQuestionStyle};
inline const Box kNoneFoundBox = {"No divider symbols were found within the selected page range.",
                                  "No dividers found", kInformationStyle};

}  // namespace options_boxes

// How a user closes what the plug-in shows without answering it.
#pragma once

#include <cstdint>
#include <string>

namespace model {

// The answer a user gives by closing a message box of this style: Cancel
// where there is one, else No, else the only (OK) button; Abort for
// Abort/Retry/Ignore.
int ClosingAnswer(uint32_t style);
// Whether a message box of this style has the button of this answer (IDOK,
// IDCANCEL, ...): a user can give no other.
bool HasAnswerButton(uint32_t style, int answer);
// What the test worlds record when a scenario answers a message box with a
// button it does not have (it is then closed as a user would).
std::string NoButtonBreach(const std::string& caption, int answer);
// The command a user's closing sends to one of the module's dialogs:
// Cancel (2) for the options dialog, No (7) for the final-layout
// confirmation 20129.
int32_t ClosingCommand(int32_t templateId);

}  // namespace model

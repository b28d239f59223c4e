// What one run of a scenario left behind, as either runner observed it: the
// entry points' answers, every dialog and message box the user met, the
// document's records, the plug-in's registry key, the published block and
// the calls the host and the helper answered. The result is built from
// this alone, so both runners print it the same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/control_view.h"
#include "model/records.h"
#include "scenario.h"
#include "shell/entry_points.h"

namespace scenario {

// The block as another process that knows its name reads it.
struct PublishedBlock {
    std::string name;
    std::optional<int32_t> menuId;  // the int32 at offset 0; unset for a block under 4 bytes
};

// Where the keyboard focus was when a step's actions were done in a dialog
// still open then, and whether that field's whole text was selected.
struct FocusLeft {
    int32_t control = 0;  // 0: no control has the focus
    bool allTextSelected = false;
};

// One dialog or message box, in the order shown. Windows appear by name:
// "host", "owner", "active", "dialog:<template id>".
struct UiRecord {
    enum Kind { MessageBox, Dialog } kind = MessageBox;
    // Message box.
    std::string owner;
    std::string text;  // Latin-1
    std::string caption;
    uint32_t style = 0;  // its buttons and icon
    // Dialog.
    int32_t templateId = 0;
    std::string parent;
    std::map<int32_t, model::ControlView> opened;  // its controls once initialised
    std::vector<DialogAction> actions;             // what the step that foresaw it asked for
    std::vector<bool> refused;                     // per action: the user could not
    std::optional<FocusLeft> focus;
    bool leftOpen = false;  // still open after the actions; closed as a user would
    // Either.
    bool unscripted = false;     // no step foresaw it
    std::string screenshot;      // the picture taken of it as it appeared; empty: none
    std::string screenshotSet;   // a dialog's picture before its last action; empty: none
    std::string screenshotMenu;  // a dialog's picture with its system menu open; empty: none
};

// The document's records by tag and key.
using Records = std::map<uint32_t, std::map<model::Key, model::Bytes>>;

// What another program that starts the command found: the identifier the
// published block held (unset: no block, or one under 4 bytes), and whether
// it posted WM_COMMAND with it to the host's frame (not for 0).
struct OtherProgramRecord {
    std::optional<int32_t> menuId;
    bool posted = false;
};

struct InvocationRecord {
    std::string name;
    Start start = Start::Call;
    std::optional<OtherProgramRecord> otherProgram;
    bool ran = true;  // the host called FinaleExtensionInvoke; else there is no result
    int16_t result = 0;
    std::vector<UiRecord> ui;
    size_t unusedSteps = 0;
    std::optional<Records> recordsAfter;  // the document once it ended, when the run keeps it
};

struct RunRecord {
    std::optional<int32_t> versionResult;  // unset: not called
    int16_t initResult = 0;
    int16_t enumerateResult = 0;
    // The command record's three texts up to their first zero (Latin-1).
    std::string menuText;
    std::string description;
    std::string title;
    std::vector<InvocationRecord> invocations;
    std::vector<UiRecord> uiOutsideInvocations;
    // The document after the run.
    Records records;
    // The plug-in's key after the run, values in the order of their
    // lower-cased names; unset when there is no key.
    std::optional<std::vector<RegistryValue>> registry;
    std::optional<int32_t> terminateResult;  // unset: not called
    std::optional<PublishedBlock> published;
    std::optional<bool> publishedAfterTerminate;  // unset: not terminated
    // Per planted library, in the scenario's order: its place and whether
    // the loader ever loaded it (its DllMain ran).
    std::vector<std::pair<PlantedPlace, bool>> planted;
    // The block as another process reads it once the host, after unloading
    // the module, has sent what the scenario's afterUnload says; unset
    // without afterUnload, or when there is no such block.
    bool afterUnload = false;
    std::optional<PublishedBlock> publishedAfterUnload;
    std::map<std::string, int> hostCalls;
    std::map<std::string, int> helperCalls;
    std::vector<std::string> violations;
    // An action no user of its control could perform: the run's result
    // means nothing.
    std::optional<ActionProblem> actionProblem;
};

// Keeps the command record's three texts, each up to its first zero byte
// or all of its field.
void RecordCommand(const ExtensionCommandInfo& command, RunRecord& run);

// What a run keeps beyond the result's fixed members.
struct RunOptions {
    bool documentAfterEach = false;  // the document after each invocation
    std::string screenshots;         // the folder for pictures of each dialog and box; empty: none
};

// Hands an invocation's user-interface steps, in order, to the dialogs and
// message boxes as they appear. A dialog consumes the next step when it is a
// dialog step of its template; a message box, when it is a message-box step.
struct StepCursor {
    const std::vector<UiStep>* steps = nullptr;
    size_t next = 0;
};

// The answer the next step gives a message box, consuming it; nothing when
// the next step is not a message-box step (the box is unscripted).
std::optional<int> TakeMessageBoxStep(StepCursor& cursor);
// The next step when it is a dialog step of this template, consuming it;
// null when it is not (the dialog is unscripted).
const UiStep* TakeDialogStep(StepCursor& cursor, int32_t templateId);
size_t UnusedSteps(const StepCursor& cursor);

}  // namespace scenario

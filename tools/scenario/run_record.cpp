/*
 * Fills parts of a RunRecord and hands scripted UI steps out in order. The step functions share a
 * StepCursor and look only at the step at cursor.next. They advance it only on a match, so a step
 * of the wrong kind stays for later and the window that appeared counts as unscripted.
 */
#include "run_record.h"

#include <cstring>

namespace scenario {

namespace {

const UiStep* NextStep(const StepCursor& cursor, UiStep::Kind kind) {
    // A null step list or a used-up cursor gives no step.
    if (cursor.steps == nullptr || cursor.next >= cursor.steps->size()) return nullptr;
    const UiStep& step = (*cursor.steps)[cursor.next];
    return step.kind == kind ? &step : nullptr;
}

// strnlen stops at the field's size, so a field with no zero byte is taken whole and is not read
// past its end.
std::string FieldText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

}  // namespace

void RecordCommand(const ExtensionCommandInfo& command, RunRecord& run) {
    run.menuText = FieldText(command.menuText, sizeof command.menuText);
    run.description = FieldText(command.description, sizeof command.description);
    run.title = FieldText(command.title, sizeof command.title);
}

std::optional<int> TakeMessageBoxStep(StepCursor& cursor) {
    const UiStep* step = NextStep(cursor, UiStep::MessageBox);
    if (step == nullptr) return std::nullopt;
    ++cursor.next;
    return step->answer;
}

const UiStep* TakeDialogStep(StepCursor& cursor, int32_t templateId) {
    const UiStep* step = NextStep(cursor, UiStep::Dialog);
    // The kind matches but the template differs, so the step is left in place for the dialog it
    // foresaw.
    if (step == nullptr || step->dialog != templateId) return nullptr;
    ++cursor.next;
    return step;
}

size_t UnusedSteps(const StepCursor& cursor) {
    if (cursor.steps == nullptr) return 0;
    // The subtraction never wraps, since next only moves past a step that exists.
    return cursor.steps->size() - cursor.next;
}

}  // namespace scenario

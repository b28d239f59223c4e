/*
 * Runs a scenario step's dialog actions one by one against the simulated dialog window and
 * records, per action, whether the user was refused. Perform hands each action kind to its sim
 * call, and Key and Keys go through PerformKeys. An Unfit outcome ends all the actions as an
 * ActionProblem, while any other outcome that is not Performed only marks that action refused and
 * the loop goes on.
 */
#include "dialog_actions.h"

namespace scenario {

namespace {

// Presses a key as often as the action says, or types its keys one by one;
// the first press the user cannot make answers for the action.
sim::UserOutcome PerformKeys(const DialogAction& action, HWND dialog) {
    // Key repeats action.key action.times times, and Keys types each character of action.text. An
    // empty text makes no presses and returns a default outcome.
    const size_t presses =
        action.kind == DialogAction::Key ? static_cast<size_t>(action.times) : action.text.size();
    for (size_t i = 0; i < presses; ++i) {
        const sim::UserOutcome outcome = action.kind == DialogAction::Key
                                             ? sim::PressKey(dialog, action.key)
                                             : sim::TypeKey(dialog, action.text[i]);
        // The first press that is not performed answers for the whole action. If the second of
        // three Tab presses closes the dialog, that outcome is returned and the third press is
        // never sent.
        if (outcome.action != sim::UserAction::Performed) return outcome;
    }
    return {};
}

sim::UserOutcome Perform(const DialogAction& action, HWND dialog) {
    switch (action.kind) {
        case DialogAction::Click: return sim::ClickControl(dialog, action.control);
        case DialogAction::Select: return sim::SelectItem(dialog, action.control, action.index);
        case DialogAction::Type: return sim::TypeText(dialog, action.control, action.text);
        case DialogAction::Spin: return sim::SpinUpDown(dialog, action.control, action.up);
        case DialogAction::Key:
        case DialogAction::Keys: return PerformKeys(action, dialog);
    }
    // The switch names every kind, so this line is reached only for a kind value outside the enum.
    return {};
}

}  // namespace

std::optional<ActionProblem> PerformDialogActions(const std::vector<DialogAction>& actions,
                                                  sim::UiEvent& dialog) {
    // Sized and cleared first so refused always has one entry per action, even when an Unfit
    // action returns early and leaves the later entries false.
    dialog.refused.assign(actions.size(), false);
    for (size_t i = 0; i < actions.size(); ++i) {
        const sim::UserOutcome outcome = Perform(actions[i], dialog.window);
        // Unfit is a scenario problem, not a user refusal. It returns at once with the action's
        // path and leaves refused false for this action and the ones after it.
        if (outcome.action == sim::UserAction::Unfit) return ActionProblem{actions[i].path, outcome.why};
        dialog.refused[i] = outcome.action != sim::UserAction::Performed;
    }
    return std::nullopt;
}

}  // namespace scenario

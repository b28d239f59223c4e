#include "scenario_driver.h"

#include <cstring>

#include "dialog_actions.h"
#include "menu_command.h"
#include "model/closing.h"
#include "model/ledger.h"
#include "model/text.h"
#include "platform/wrap.h"
#include "publisher_driver.h"
#include "settings/divider_settings.h"
#include "shell/entry_points.h"
#include "world_setup.h"

namespace scenario {

namespace {

void SetUpRegistry(const Scenario& scenario) {
    if (!scenario.registry) return;
    if (scenario.registryLocked) {
        sim::W().openKeyError = ERROR_ACCESS_DENIED;
        sim::W().createKeyError = ERROR_ACCESS_DENIED;
    }
    // The key exists even when it holds no value.
    sim::RegistryKey& key = sim::W().registry[model::Lower(kSettingsKey)];
    key.path = kSettingsKey;
    for (const RegistryValue& value : *scenario.registry) {
        sim::PutRegistryValue(kSettingsKey, value.name, value.type, value.data);
    }
}

void SetUpWorld(const Scenario& scenario) {
    sim::Reset();
    SetUpRegistry(scenario);
    SetUpDocument(scenario, sim::W());
    SetUpHelper(scenario, sim::W().helper);
    SetUpPublisher(scenario.publisher);
    sim::W().pluginFolder = std::string(sim::kHostFolder) + scenario.pluginFolder + "\\";
    if (scenario.codePage) sim::W().codePage = *scenario.codePage;
    for (const PlantedPlace& place : scenario.planted) {
        switch (place.kind) {
            case PlantedPlace::CurrentFolder: sim::W().planted.push_back({sim::W().currentFolder}); break;
            case PlantedPlace::Path: sim::W().planted.push_back({sim::W().pathFolders.back()}); break;
            case PlantedPlace::Folder:
                sim::W().planted.push_back({std::string(sim::kHostFolder) + place.folder + "\\"});
                break;
        }
    }
}

// What the run showed beyond the world: the actions performed in each
// dialog a step foresaw, where the focus was left, and a first action that
// fitted no user of its control.
struct RunNotes {
    std::map<HWND, const std::vector<DialogAction>*> dialogActions;
    std::map<HWND, FocusLeft> focusLeft;
    std::optional<ActionProblem> actionProblem;
    std::string invocationPath;  // the running invocation's, for a command the user cannot pick
};

// What starting the command needs to know: the scenario's menu bar and
// published block's name, and the command's menu text.
struct CommandStarts {
    const Scenario* scenario = nullptr;
    std::string menuText;
};

// Runs the command the way the invocation starts it. From the menu, the
// user picks the command's item: its WM_COMMAND reaches the frame, which
// runs the command with the frame the active window. From another program,
// the block is read and the identifier it holds posted to the frame, which
// runs the command only for its item's identifier.
void StartCommand(const Invocation& invocation, const CommandStarts& starts, InvocationRecord& record,
                  std::optional<ActionProblem>& problem, const std::string& path) {
    sim::World& world = sim::W();
    record.start = invocation.start;
    const PublisherSetup& setup = starts.scenario->publisher;
    switch (invocation.start) {
        case Start::Call: record.result = Low16(FinaleExtensionInvoke(world.ownerWindow, 0, 0, 0)); return;
        case Start::MenuKeyboard:
        case Start::MenuMouse: {
            if (std::optional<std::string> why = MenuPickProblem(setup, starts.menuText)) {
                if (!problem) problem = ActionProblem{path + ".start", *why};
                record.ran = false;
                return;
            }
            HWND active = world.activeWindow;
            world.activeWindow = world.hostWindow;
            record.result = Low16(FinaleExtensionInvoke(world.ownerWindow, 0, 0, 0));
            world.activeWindow = active;
            return;
        }
        case Start::OtherProgram: {
            record.otherProgram = OtherProgramReads(ReadPublishedBlock(starts.scenario->versionValue));
            record.ran =
                record.otherProgram->posted &&
                FrameRunsCommand(setup, starts.menuText, static_cast<uint32_t>(*record.otherProgram->menuId));
            if (record.ran) record.result = Low16(FinaleExtensionInvoke(world.ownerWindow, 0, 0, 0));
            return;
        }
    }
}

// Hands the invocation's steps to the dialogs and message boxes as they
// appear. Whatever the steps do not foresee is closed as a user would and
// marked unscripted.
class StepScript {
  public:
    StepScript(const std::vector<UiStep>& steps, RunNotes& notes) : notes_(notes) { cursor_.steps = &steps; }

    void Install() {
        sim::World& world = sim::W();
        world.answerMessageBox = [this](sim::UiEvent& box) { return AnswerMessageBox(box); };
        world.driveDialog = [this](sim::UiEvent& dialog) { DriveDialog(dialog); };
    }

    static void Uninstall() {
        sim::W().answerMessageBox = nullptr;
        sim::W().driveDialog = nullptr;
    }

    size_t Unused() const { return UnusedSteps(cursor_); }

  private:
    int AnswerMessageBox(sim::UiEvent& box) {
        const std::optional<int> answer = TakeMessageBoxStep(cursor_);
        if (!answer) {
            box.unscripted = true;
            return sim::ClosingAnswer(box.style);
        }
        // A box without the scripted answer's button is closed as a user
        // would, and the script's mistake noted, as the Wine runner does.
        if (!model::HasAnswerButton(box.style, *answer)) {
            model::Breach(sim::W(), model::NoButtonBreach(box.caption, *answer));
            return sim::ClosingAnswer(box.style);
        }
        return *answer;
    }

    void DriveDialog(sim::UiEvent& dialog) {
        const UiStep* step = TakeDialogStep(cursor_, dialog.templateId);
        if (step == nullptr) {
            dialog.unscripted = true;
            return;
        }
        notes_.dialogActions[dialog.window] = &step->actions;
        std::optional<ActionProblem> problem = PerformDialogActions(step->actions, dialog);
        if (problem && !notes_.actionProblem) notes_.actionProblem = problem;
        const sim::DialogWindow* window = sim::FindDialog(dialog.window);
        if (window != nullptr && window->open) {
            FocusLeft& focus = notes_.focusLeft[dialog.window];
            focus.control = window->focus;
            const sim::Control* control = sim::FindControl(dialog.window, window->focus);
            focus.allTextSelected =
                control != nullptr && control->kind == sim::Control::Edit && control->AllTextSelected();
        }
    }

    StepCursor cursor_;
    RunNotes& notes_;
};

UiRecord RecordUiEvent(const sim::UiEvent& event, const RunNotes& notes) {
    UiRecord record;
    record.unscripted = event.unscripted;
    if (event.kind == sim::UiEvent::MessageBox) {
        record.kind = UiRecord::MessageBox;
        record.owner = sim::WindowName(event.owner);
        record.text = event.text;
        record.caption = event.caption;
        record.style = event.style;
        return record;
    }
    record.kind = UiRecord::Dialog;
    record.templateId = event.templateId;
    record.parent = sim::WindowName(event.parent);
    record.opened = event.opened;
    const auto actions = notes.dialogActions.find(event.window);
    if (actions != notes.dialogActions.end()) record.actions = *actions->second;
    record.refused = event.refused;
    const auto focus = notes.focusLeft.find(event.window);
    if (focus != notes.focusLeft.end()) record.focus = focus->second;
    record.leftOpen = event.leftOpen;
    return record;
}

InvocationRecord Invoke(const Invocation& invocation, const CommandStarts& starts, const RunOptions& options,
                        RunNotes& notes) {
    sim::World& world = sim::W();
    if (invocation.score) ChangeScore(*invocation.score, world, world.helper);
    world.ctrlDown = invocation.ctrl;
    world.shiftDown = invocation.shift;
    StepScript script(invocation.ui, notes);
    script.Install();
    InvocationRecord record;
    record.name = invocation.name;
    const size_t uiBegin = world.ui.size();
    StartCommand(invocation, starts, record, notes.actionProblem, notes.invocationPath);
    for (size_t i = uiBegin; i < world.ui.size(); ++i) record.ui.push_back(RecordUiEvent(world.ui[i], notes));
    record.unusedSteps = script.Unused();
    StepScript::Uninstall();
    if (options.documentAfterEach) record.recordsAfter = world.records;
    return record;
}

std::optional<std::vector<RegistryValue>> RegistryAfter() {
    const sim::RegistryKey* key = sim::FindRegistryKey(kSettingsKey);
    if (key == nullptr) return std::nullopt;
    std::vector<RegistryValue> values;
    for (const auto& [folded, value] : key->values) values.push_back({value.name, value.type, value.data});
    return values;
}

}  // namespace

RunRecord RunScenario(const Scenario& scenario, const RunOptions& options) {
    SetUpWorld(scenario);
    sim::World& world = sim::W();
    RunRecord run;
    RunNotes notes;

    DllMain(sim::ModuleInstance(), DLL_PROCESS_ATTACH, nullptr);
    if (scenario.versionValue) run.versionResult = FinaleExtensionVersion(*scenario.versionValue);
    for (int i = 0; i < scenario.initCount; ++i)
        run.initResult = Low16(FinaleExtensionInit(world.hostWindow, 0));
    ExtensionCommandInfo command{};
    run.enumerateResult = Low16(FinaleExtensionEnumerate(0, 0, &command));
    RecordCommand(command, run);
    SendHostMessages(scenario.publisher.messagesBefore, scenario.publisher.documentWindows);
    const size_t uiBefore = world.ui.size();
    const CommandStarts starts{&scenario, run.menuText};
    for (size_t i = 0; i < scenario.invocations.size(); ++i) {
        notes.invocationPath = "invocations[" + std::to_string(i) + "]";
        run.invocations.push_back(Invoke(scenario.invocations[i], starts, options, notes));
    }
    const size_t uiAfter = world.ui.size();
    run.published = ReadPublishedBlock(scenario.versionValue);
    if (scenario.terminate) run.terminateResult = FinaleExtensionTerminate(0);
    if (scenario.terminate)
        run.publishedAfterTerminate = ReadPublishedBlock(scenario.versionValue).has_value();
    // The host frees the module, and may run on without it.
    DllMain(sim::ModuleInstance(), DLL_PROCESS_DETACH, nullptr);
    world.moduleLoaded = false;
    if (scenario.afterUnload) {
        SendHostMessages(scenario.afterUnload->messages, scenario.afterUnload->documentWindows);
        run.afterUnload = true;
        run.publishedAfterUnload = ReadPublishedBlock(scenario.versionValue);
    }
    for (size_t i = 0; i < scenario.planted.size(); ++i) {
        run.planted.emplace_back(scenario.planted[i], world.planted[i].loaded);
    }

    // Dialogs and message boxes shown outside every invocation (at load,
    // initialisation or termination); the module is not expected to show any.
    for (size_t i = 0; i < world.ui.size(); ++i) {
        if (i < uiBefore || i >= uiAfter)
            run.uiOutsideInvocations.push_back(RecordUiEvent(world.ui[i], notes));
    }
    run.records = world.records;
    run.registry = RegistryAfter();
    run.hostCalls = world.hostCalls;
    run.helperCalls = world.helperCalls;
    run.violations = world.violations;
    run.actionProblem = notes.actionProblem;
    return run;
}

}  // namespace scenario

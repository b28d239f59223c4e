// The Wine test host, FINALE.EXE: what its parts share.
//
// The host loads the test helper and the real plug-in from its plug-in
// folder, exports the thirteen host services by ordinal, runs the plug-in's
// dialogs as real modal dialogs, and plays the scenario's user on the real
// windows. Everything it observes goes into one RunRecord, from which the
// same result as the simulation's is printed.
#pragma once

#include <windows.h>
// commctrl.h needs the types of windows.h first.
#include <commctrl.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "model/document.h"
#include "model/helper_answers.h"
#include "model/ledger.h"
#include "platform/host_services.h"
#include "run_record.h"
#include "scenario.h"

namespace host {

// ---------------------------------------------------------------- the host's state
// The host's document, the helper's model and the ledger of every call the
// host and the helper answered.
struct World {
    model::Document document;
    model::HelperModel helper;
    model::Ledger ledger;
    scenario::RunRecord run;
    // The invocation running now, whose user-interface steps the driver
    // hands out; null outside invocations.
    scenario::InvocationRecord* invocation = nullptr;
    scenario::StepCursor cursor;
    HINSTANCE module = nullptr;  // the plug-in, as loaded
    scenario::RunOptions options;
    int screenshots = 0;  // pictures taken so far
};

World& W();

// The ui list dialogs and message boxes are recorded into: the running
// invocation's, or the run's list of those shown outside invocations.
std::vector<scenario::UiRecord>& UiList();

// ---------------------------------------------------------------- windows
// The host's windows by their names in results: "host" (the MDI frame, given
// to FinaleExtensionInit), "owner" (given to FinaleExtensionInvoke),
// "active" (activated before each invocation), "mdiclient", dialogs
// "dialog:<template id>" and document windows "document:N".
struct Windows {
    HWND host = nullptr;       // what FinaleExtensionInit is given
    HWND frame = nullptr;      // the MDI frame with the menu bar
    HWND mdiClient = nullptr;  // gets WM_MDICREATE
    HWND owner = nullptr;
    HWND active = nullptr;
    int documents = 0;
};

Windows& Wins();
void NameWindow(HWND window, const std::string& name);
std::string WindowName(HWND window);  // "" for a window without a name
// Registers the classes and makes the frame (with the scenario's menu bar,
// when it has one), its MDI client and the owner and active windows.
bool MakeHostWindows(const scenario::PublisherSetup& setup);
// On the host's UI thread: that many other messages, then one WM_MDICREATE
// per document window (after initialisation, the scenario's messagesBefore
// and documentWindows; after the unload, its afterUnload). With refuseView
// the first document window meets an address space without room for a view.
void SendHostMessages(int messages, int documentWindows, bool refuseView);
// Makes "active" the active window, as when the user picks the command.
void ActivateForInvocation();

// ---------------------------------------------------------------- dialogs
// One of the plug-in's dialogs while HostRunDialog runs it.
struct DialogFrame {
    int32_t templateId = 0;
    HostDialogProc procedure = nullptr;
    HWND window = nullptr;
    bool open = false;
    size_t uiIndex = 0;                      // its record in UiList()
    const scenario::UiStep* step = nullptr;  // what the user does in it; null: unscripted
    size_t nextAction = 0;
    int phase = 0;              // moves made of the next action
    bool closing = false;       // the closing click was made
    bool pictured = false;      // its picture was taken
    bool picturedSet = false;   // its picture before the last action was taken
    bool picturedMenu = false;  // its picture with its system menu open was taken
    int ticksSinceClosing = 0;
};

// Open dialogs, innermost last.
std::vector<DialogFrame*>& OpenDialogs();
DialogFrame* FindDialog(HWND window);
// What a user sees of each control of a dialog, by id.
std::map<int32_t, model::ControlView> ViewDialog(HWND dialog);
model::ControlClass::Kind KindOfControl(HWND control);
// Whether a control of a dialog is shown (WS_VISIBLE), also while its dialog
// is not on the screen yet, as during WM_INITDIALOG.
bool IsShown(HWND control);

// ---------------------------------------------------------------- the user
// Starts the driver's timer: from then on, inside every modal loop, the
// driver answers message boxes and performs each open dialog's actions.
void StartUserDriver();
void StopUserDriver();
// What HostRunDialog tells the driver when a dialog has initialised and
// when it has closed.
void DialogOpened(DialogFrame& frame);
void DialogClosed(DialogFrame& frame);
// Keys held as the command starts; the user lets go once something shows.
void HoldKeys(bool ctrl, bool shift);
void ReleaseKeys();

// ---------------------------------------------------------------- refusals made real
// Takes all of the process's free address space, so that no view of a block
// can be mapped, and gives it back.
void ExhaustAddressSpace();
void ReleaseAddressSpace();
// Gives the host's UI thread a desktop handle without the right to install
// hooks. Only before the thread has made any window.
bool DropHookRight();

// Takes the picture of a dialog or message box, when the run keeps
// pictures; its file name, or empty when none was taken.
std::string Picture(HWND window, const char* what);

// The folder FINALE.EXE runs from, with its trailing backslash.
std::string ExeFolder();

// Stops the run with a message and exit code 3 when it cannot go on.
[[noreturn]] void Fail(const std::string& why);

}  // namespace host

// The simulated world the native build runs the module in: the Finale host's
// document and services, the helper plug-in "Tamber2000.fxt", and the Win32
// subset the module calls (registry, message boxes, key state, libraries,
// windows).
//
// Everything lives in one World that tests and the scenario runner set up
// before they call the module's entry points, and read back afterwards.
// Reset() gives a fresh world. None of this is part of the module.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/closing.h"
#include "model/control_view.h"
#include "model/document.h"
#include "model/field_text.h"
#include "model/helper_answers.h"
#include "model/keyboard.h"
#include "model/ledger.h"
#include "model/menu_item.h"
#include "platform/helper_api.h"
#include "platform/host_services.h"
#include "platform/win32.h"

namespace sim {

using model::Bytes;
using model::Key;

// ---------------------------------------------------------------- score and helper
using model::HelperModel;
using model::kEntryNames;
using model::PageModel;
using model::SystemModel;

// ---------------------------------------------------------------- dialog templates
// The module's dialog templates as its resource script declares them; the
// simulated host runs its dialogs from these.
struct ControlTemplate {
    int32_t id = 0;
    std::string className;  // a predefined class in capitals ("BUTTON", "EDIT", ...) or the name written
    std::string text;
    int16_t x = 0, y = 0, width = 0, height = 0;
    uint32_t style = 0;
};

struct DialogTemplate {
    int32_t id = 0;
    int16_t x = 0, y = 0, width = 0, height = 0;
    uint32_t style = 0;
    std::string caption;
    int16_t fontSize = 0;
    std::string fontName;
    std::vector<ControlTemplate> controls;  // in template order, the tab order
};

// Every template of the resource script, in the order it declares them.
const std::vector<DialogTemplate>& DialogTemplates();
const DialogTemplate* FindDialogTemplate(int32_t id);

// ---------------------------------------------------------------- dialogs
// A message sent to a control window, kept in order.
struct SentMessage {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// One control of an open (or closed) dialog, behaving as the Win32 control
// of its class does for what the module uses.
struct Control : model::ControlClass {
    HWND window = nullptr;
    HWND dialog = nullptr;
    int32_t id = 0;
    Kind kind = Other;
    uint32_t style = 0;
    std::string text;  // a caption, or an edit field's contents
    bool enabled = true;
    bool visible = true;  // WS_VISIBLE, then ShowWindow
    // Where it lies in its dialog's client area, in pixels (window_layout.cpp).
    int32_t left = 0, top = 0, width = 0, height = 0;
    bool checked = false;            // check boxes and radio buttons
    std::vector<std::string> items;  // list and combo boxes
    int32_t selection = -1;          // list and combo boxes; -1 none
    int32_t caret = 0;               // list and combo boxes: the entry the keyboard moves from
    int32_t textLimit = 32767;       // edit fields (EM_LIMITTEXT)
    int32_t selectionStart = 0;      // edit fields: the selected text (EM_SETSEL)
    int32_t selectionEnd = 0;
    int32_t lower = 100, upper = 0;     // up-down range; Win32's default runs from 100 down to 0
    int32_t position = 0;               // up-down position
    HWND buddy = nullptr;               // up-down: the control before it (UDS_AUTOBUDDY)
    std::vector<SentMessage> messages;  // every message sent to the control

    bool AllTextSelected() const {
        return selectionStart == 0 && selectionEnd >= static_cast<int32_t>(text.size()) && !text.empty();
    }
};

// Where a dialog's system menu is, for the keyboard: closed; open, with
// one item highlighted; or closed again by Esc, its title still selected
// (the menu loop goes on until a second Esc).
enum class SystemMenuState { Closed, Open, TitleOnly };

// A dialog HostRunDialog created. It stays here after it closes, so that
// tests can read what it showed last.
struct DialogWindow {
    HWND window = nullptr;
    int32_t templateId = 0;
    HWND parent = nullptr;
    uint32_t style = 0;          // the template's
    std::vector<HWND> controls;  // in template order
    int32_t focus = 0;           // id of the control with the keyboard focus; 0 none
    int32_t defaultId = 0;       // the default push button of the template (DM_GETDEFID); 0 none
    bool open = false;
    // The client area on the screen and its size, in pixels (window_layout.cpp).
    int32_t clientLeft = 0, clientTop = 0, clientWidth = 0, clientHeight = 0;
    // The system menu (system_menu.cpp): made at the first GetSystemMenu.
    HMENU systemMenu = nullptr;
    SystemMenuState menuState = SystemMenuState::Closed;
    int32_t menuHighlight = 0;  // the item highlighted while open
};

// One item of a dialog's system menu, as a test reads it.
struct SystemMenuItem {
    std::string text;  // empty for a separator
    uint32_t id = 0;
    bool separator = false;
    bool grayed = false;
    bool checked = false;
};

// What a user saw of one control when a dialog opened.
using model::ControlView;

// ---------------------------------------------------------------- user interface
struct UiEvent {
    enum Kind { MessageBox, Dialog } kind = MessageBox;
    // Message box.
    HWND owner = nullptr;
    std::string text;
    std::string caption;
    uint32_t style = 0;
    int answer = 0;
    // Dialog.
    int32_t templateId = 0;
    HWND parent = nullptr;
    HWND window = nullptr;
    bool leftOpen = false;                  // the driver left it open; closed as a user would
    std::map<int32_t, ControlView> opened;  // its controls once WM_INITDIALOG was handled
    std::vector<bool> refused;              // per action the driver tried: the user could not
    // Either.
    bool unscripted = false;  // the script did not foresee it
};

// How a user closes a message box or one of the module's dialogs.
using model::ClosingAnswer;
using model::ClosingCommand;

// ---------------------------------------------------------------- registry
struct RegValue {
    std::string name;   // as written
    uint32_t type = 3;  // REG_BINARY
    Bytes data;
};

struct RegistryKey {
    std::string path;                        // as created
    std::map<std::string, RegValue> values;  // by lower-cased name
};

// ---------------------------------------------------------------- threads, hooks, menus, shared memory
// The host's process and its user-interface thread, which owns every window
// the simulation makes.
constexpr DWORD kHostProcessId = 0x0F10;
constexpr DWORD kHostThreadId = 0x0A2C;

using model::MenuItem;

// An installed hook.
struct HookModel {
    HHOOK handle = nullptr;
    int type = 0;
    HOOKPROC procedure = nullptr;
    HINSTANCE module = nullptr;
    DWORD thread = 0;
};

// A message that reached its window after the hooks of the window's thread.
struct DeliveredMessage {
    HWND window = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// ---------------------------------------------------------------- libraries
// The folders the simulated loader knows, each with its trailing backslash:
// the host's own folder (FINALE.EXE) and the system folder, searched for a
// bare library name before the current folder and the folders on PATH; the
// plug-in folder, where the module and the helper lie, is searched for none.
constexpr char kHostFolder[] = "C:\\Program Files\\Finale\\";
constexpr char kSystemFolder[] = "C:\\windows\\system32\\";

// A library of the helper's file name that is not the helper: a file left
// in a folder of the search path, such as the folder of a downloaded score.
// It exports none of the helper's entries. Its DllMain leaves a mark.
struct PlantedLibrary {
    std::string folder;   // with its trailing backslash
    bool loaded = false;  // its DllMain ran: the loader loaded it at least once
    int references = 0;   // loads and GetModuleHandleExA minus FreeLibrary
};

// A library asked for by LoadLibraryA or LoadLibraryExW: the name as the
// loader read it (UTF-8, after the ANSI code page for LoadLibraryA) and the
// flags (0 for LoadLibraryA).
struct LibraryLoad {
    std::string function;
    std::string name;
    DWORD flags = 0;
    bool operator==(const LibraryLoad&) const = default;
};

// ---------------------------------------------------------------- world
// The host's document and the ledger of calls come from the model both
// test hosts share: records, creations, refuseCreate, prePlacements, the
// scan knobs and deletions (model::Document); hostCalls, helperCalls,
// callLog, violations and junkHighBits (model::Ledger).
struct World : model::Document, model::Ledger {
    std::map<std::string, int> win32Calls;  // every Win32 function by its name

    HelperModel helper;

    // Libraries. The module lies in pluginFolder, and so does the helper
    // when helper.present; the host has loaded the helper itself when
    // helper.loadedByHost too. Folders and paths are UTF-8: the wide
    // functions see them as they are, the A functions through the ANSI code
    // page.
    std::string pluginFolder = std::string(kHostFolder) + "Plug-ins\\";
    std::string currentFolder = "C:\\Users\\Engraver\\Downloads\\";
    std::vector<std::string> pathFolders = {kSystemFolder, "C:\\windows\\", "C:\\Tools\\"};
    std::vector<PlantedLibrary> planted;
    std::vector<LibraryLoad> libraryLoads;  // in call order
    // LoadLibraryExW knows the LOAD_LIBRARY_SEARCH_* flags, as Windows 8 on
    // (and Windows 7 with its loader update) does; false: an older system,
    // which refuses them with ERROR_INVALID_PARAMETER.
    bool loaderSearchFlags = true;
    // The system's ANSI code page, through which the A functions convert
    // text: 1252 (Western) or 1251 (Cyrillic).
    uint32_t codePage = 1252;
    // False once the host has unloaded the module (FreeLibrary): a hook
    // whose procedure is the module's is then a breach when called, as it
    // would crash the host.
    bool moduleLoaded = true;
    bool hookCalledAfterUnload = false;  // the breach above was recorded

    // Registry under HKEY_CURRENT_USER, by lower-cased path.
    std::map<std::string, RegistryKey> registry;
    int32_t openKeyError = 0;    // nonzero: RegOpenKeyExA fails with it
    int32_t createKeyError = 0;  // nonzero: RegCreateKeyExA fails with it
    int openKeys = 0;            // handles opened and not yet closed

    // User interface.
    std::vector<UiEvent> ui;
    // Answers a message box (IDOK, IDYES, ...); unset: ClosingAnswer.
    std::function<int(UiEvent&)> answerMessageBox;
    // Performs the user's actions in an open dialog; unset: nothing. The
    // dialog is then closed as a user would if it is still open.
    std::function<void(UiEvent&)> driveDialog;
    bool ctrlDown = false;
    bool shiftDown = false;
    std::vector<int> keyStateQueries;  // virtual keys asked, in order

    // Windows, named for results free of handles.
    HWND hostWindow = nullptr;    // given to FinaleExtensionInit
    HWND ownerWindow = nullptr;   // given to FinaleExtensionInvoke
    HWND activeWindow = nullptr;  // what GetActiveWindow answers

    // Dialogs by window, open or closed, and their controls by window.
    std::map<HWND, DialogWindow> dialogs;
    std::map<HWND, Control> controls;

    // Threads and processes: the thread that owns each window (a window
    // absent here has none, as for a destroyed one) and the process of each
    // thread. MakeWindow gives every window to the host's UI thread.
    std::map<HWND, DWORD> windowThreads;
    std::map<DWORD, DWORD> threadProcesses = {{kHostThreadId, kHostProcessId}};
    HWND mdiClient = nullptr;  // the host's MDI client, which gets WM_MDICREATE
    int documentWindows = 0;   // made by OpenDocumentWindow
    std::vector<DeliveredMessage> delivered;
    std::vector<HookModel> hooks;       // installed, oldest first
    std::map<HWND, HMENU> windowMenus;  // what GetMenu answers; absent: no menu bar
    DWORD lastError = 0;                // what GetLastError answers, set by the functions that fail
    bool refuseOpenProcess = false;     // OpenProcess fails with ERROR_ACCESS_DENIED
    bool refuseHook = false;            // SetWindowsHookExA fails with ERROR_ACCESS_DENIED
    bool refuseMapping = false;         // CreateFileMappingA fails with ERROR_ACCESS_DENIED
    bool refuseView = false;            // MapViewOfFile fails with ERROR_NOT_ENOUGH_MEMORY

    // Dialogs: templates the host cannot show. HostRunDialog answers 0 for
    // these ids at once, as when the host cannot make the dialog: no dialog
    // window, no WM_INITDIALOG, no driver, no UiEvent.
    std::set<int32_t> unshowableDialogs;

    // Dialogs: answers the control services give in place of the controls,
    // as a host of another build may answer anything. When set, each answers
    // every call of its service on a control that fits it (the contract is
    // checked first), and the control is left as it was.
    // answerGetControl gives HostGetControl's result; answerReadMeasurement
    // gives HostReadMeasurement's result and writes *evpus or leaves it as
    // the caller had it.
    std::function<int32_t(int32_t controlId, int32_t kind)> answerGetControl;
    std::function<int32_t(int32_t controlId, int32_t unit, double* evpus)> answerReadMeasurement;
};

World& W();
void Reset();

HWND MakeWindow(const std::string& name);
std::string WindowName(HWND window);  // "" for an unknown handle
HINSTANCE ModuleInstance();           // the handle the loader gives the module

// Whether the helper is in memory: the host loaded it, or the module holds a
// reference to it.
bool HelperLoaded();

// The ANSI code pages: whether one is simulated, a UTF-8 text as the A
// functions give it under W().codePage (a character outside the page as its
// best fit, else "?"), and ANSI bytes as the text they stand for.
bool SimulatesCodePage(uint32_t codePage);
std::string AnsiFromText(const std::string& utf8);
std::string TextFromAnsi(const std::string& ansi);

// Document set-up.
void PutRecord(uint32_t tag, Key key, const Bytes& bytes);
std::optional<Bytes> GetRecord(uint32_t tag, Key key);
// The score: a PageSpecRecord per page and the helper's page model.
void SetScore(const std::vector<PageModel>& pages);
void SetUnit(int16_t code);      // UnitPrefsRecord with the code at offset 30
void SetPartMode(int16_t mode);  // PartModeRecord (-2, 0) with the mode at offset 8
void PutTextBlock(int16_t number, const std::string& latin1Text);  // text and its zero
void PutTextLayout(Key key, int16_t textBlock);
void PutPageText(Key key, int16_t textLayout);

// Dialogs and their controls. FindControl answers null for a control the
// dialog does not have. SendToDialog delivers a message to an open dialog's
// procedure as the host's modal loop would and answers the procedure's
// result; SendCommand sends WM_COMMAND from a control with the notification
// code in the high word.
DialogWindow* FindDialog(HWND dialog);
Control* FindControl(HWND dialog, int32_t controlId);
int32_t SendToDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
int32_t SendCommand(HWND dialog, int32_t controlId, int32_t notification = 0);
// The controls of a dialog as a user sees them, by id: the hidden ones left
// out.
std::map<int32_t, ControlView> ViewDialog(HWND dialog);
// The items of a dialog's system menu; none before the first GetSystemMenu.
std::vector<SystemMenuItem> SystemMenuItems(HWND dialog);

// What a user does in an open dialog, with the messages a user's mouse and
// keyboard would make the controls send. Each answers Performed, or why the
// user could not: the dialog is closed, the control is disabled or hidden,
// or the action does not fit the control (the text then says why). A mouse
// action closes an open system menu first, as the click does.
enum class UserAction { Performed, DialogClosed, Disabled, Hidden, Unfit };
struct UserOutcome {
    UserAction action = UserAction::Performed;
    std::string why;  // for Unfit
};
UserOutcome ClickControl(HWND dialog, int32_t controlId);
UserOutcome SelectItem(HWND dialog, int32_t controlId, int32_t index);
UserOutcome TypeText(HWND dialog, int32_t controlId, const std::string& text);
UserOutcome SpinUpDown(HWND dialog, int32_t controlId, bool up);
// A key pressed (with Shift or Alt held) or a printable character typed on
// the keyboard, to the control that has the focus, with what the dialog
// manager makes of it (keyboard.cpp), or to the dialog's system menu while
// it is open (system_menu.cpp). Alt with a letter that no shown control of
// the dialog underlines does not fit; one that only disabled controls
// underline is refused as Disabled.
UserOutcome PressKey(HWND dialog, const model::KeyPress& press);
UserOutcome TypeKey(HWND dialog, char character);

// How a measurement field shows EVPUs in a unit, and how its text reads.
using model::MeasurementText;
using model::ReadMeasurementText;

// Registry set-up and read-back for the plug-in's key.
void PutRegistryValue(const std::string& keyPath, const std::string& name, uint32_t type, const Bytes& data);
const RegistryKey* FindRegistryKey(const std::string& keyPath);

// ---------------------------------------------------------------- threads, hooks, menus, shared memory

// Menus: a menu (with its submenus) made from items, and a window's menu bar.
HMENU MakeMenu(const std::vector<MenuItem>& items);
HMENU SetMenuBar(HWND window, const std::vector<MenuItem>& items);

// The host sending a message on its UI thread: the WH_CALLWNDPROC hooks of
// the window's thread see it first, newest first, then the window gets it
// (World::delivered) and answers 0.
LRESULT SendWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The host opening a document window: WM_MDICREATE to mdiClient, then a new
// window named "document:N" (N from 1) on the host's UI thread.
HWND OpenDocumentWindow();
// Runs the WH_CALLWNDPROC chain of a thread with any hook code and answers
// what the newest hook answered (0 when there is none).
LRESULT CallHooks(DWORD thread, int code, WPARAM wParam, LPARAM lParam);

// Named shared memory as another process sees it. HoldSharedBlock opens the
// block of that name for another process, creating it with the bytes (at
// least one) when there is none; ReleaseSharedBlock closes that process's
// handle again. ReadSharedBlock answers a block's bytes, or nothing when no
// block of that name exists (names are case-sensitive).
void HoldSharedBlock(const std::string& name, const Bytes& bytes);
void ReleaseSharedBlock(const std::string& name);
std::optional<Bytes> ReadSharedBlock(const std::string& name);
std::vector<std::string> SharedBlockNames();  // sorted
// What the module holds: its open kernel handles ("process 3856",
// "mapping stavenor0") in the order opened, and its mapped views.
std::vector<std::string> OpenKernelHandles();
size_t MappedViews();

}  // namespace sim

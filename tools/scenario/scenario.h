// A scenario as the runner reads it: the world to set up before the module
// is loaded, and what the host and the user do with it.
//
// Everything here is already validated: scenario_input.cpp turns the JSON
// file into this form or reports the first offending path.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/helper_answers.h"
#include "model/keyboard.h"
#include "model/menu_item.h"
#include "model/records.h"
#include "platform/win32.h"

namespace scenario {

// The plug-in's registry key under HKEY_CURRENT_USER, which a scenario's
// registry describes and a result shows.
constexpr char kPluginKey[] = "Software\\KelmoorPlugins\\Stavenor";

// A stored registry value under the plug-in's key.
struct RegistryValue {
    std::string name;  // Latin-1
    uint32_t type = REG_BINARY;
    model::Bytes data;
};

// How a page is drawn, in EVPUs: its size and its four margins. The
// runners do not use it; pictures of a run do.
struct PageGeometry {
    int32_t width = 0;
    int32_t height = 0;
    int32_t left = 0;
    int32_t right = 0;
    int32_t top = 0;
    int32_t bottom = 0;
};

struct ScoreSetup {
    std::vector<model::PageModel> pages;
    std::optional<PageGeometry> page;
    // The staves each system is drawn with, by page then system (1 when the
    // scenario does not say); only pictures use it.
    std::vector<std::vector<int>> staves;
    std::optional<int16_t> unit;         // UnitPrefsRecord code; unset: no record
    std::optional<int16_t> partMode;     // PartModeRecord value; unset: no record
    std::optional<int32_t> hostVersion;  // pFTX_FinaleVersion's answer
};

struct TextBlockSetup {
    int16_t number = 0;
    std::string text;  // Latin-1, without its terminating zero
};

struct TextLayoutSetup {
    int16_t number = 0;
    int16_t sub = 0;
    int16_t textBlock = 0;
};

struct PageTextSetup {
    int16_t page = 0;
    int16_t sub = 0;
    int16_t textLayout = 0;
    std::optional<int16_t> hOffset;
    std::optional<int16_t> vPosition;
    std::optional<int16_t> flags;
};

// One record already in the document, in the order the scenario lists them.
struct RecordSetup {
    enum Kind { TextBlock, TextLayout, PageText } kind = TextBlock;
    TextBlockSetup textBlock;
    TextLayoutSetup textLayout;
    PageTextSetup pageText;
};

// The helper's answers; every field left unset keeps the simulation's default.
struct HelperSetup {
    std::optional<bool> present;
    std::optional<bool> loadedByHost;
    std::optional<int32_t> initByFinale;
    std::optional<int32_t> version;
    std::optional<int32_t> handshake;
    std::set<std::string> missing;
    std::set<int> failSystemRangeOnPage;
    std::set<int> failLayoutInfo;
};

// A host refusal: the nth creation (1-based) of a record of this tag fails.
struct CreateRefusal {
    uint32_t tag = 0;
    int nth = 0;
};

// What the user does inside one dialog, as the scenario writes it:
// ["click", ID], ["select", ID, INDEX], ["type", ID, TEXT],
// ["spin", ID, "up"|"down"], and on the keyboard, to the control that has
// the focus, ["key", NAME] or ["key", NAME, TIMES], and ["keys", TEXT].
struct DialogAction {
    enum Kind { Click, Select, Type, Spin, Key, Keys } kind = Click;
    int32_t control = 0;
    int32_t index = 0;    // Select: 0-based entry
    std::string text;     // Type: Latin-1; Keys: printable ASCII, a key press each
    bool up = true;       // Spin: the up arrow, else the down arrow
    model::KeyPress key;  // Key: the key, with Shift or Alt
    std::string keyName;  // Key: as the scenario names it ("Shift+Tab")
    int32_t times = 1;    // Key: how many presses
    std::string path;     // where the scenario gave it, for messages
};

// An action the scenario asked for that no user could perform on that control.
struct ActionProblem {
    std::string path;
    std::string what;
};

// One expected piece of user interface: a dialog of the given template, in
// which the actions are performed, or a message box with the answer given.
struct UiStep {
    enum Kind { Dialog, MessageBox } kind = Dialog;
    int32_t dialog = 0;
    std::vector<DialogAction> actions;
    int answer = 0;  // IDOK, IDYES, IDNO or IDCANCEL
};

// How the command is started: called by the host straight away (the
// default); picked from the host's menu by the user, with the keyboard or
// the mouse, so that the item's WM_COMMAND reaches the host's frame, which
// runs the command; or by another program that reads the published block
// and posts WM_COMMAND with the identifier it holds to the frame.
enum class Start { Call, MenuKeyboard, MenuMouse, OtherProgram };

struct Invocation {
    std::string name;  // what this run of the command shows; echoed in the result
    bool ctrl = false;
    bool shift = false;
    std::vector<UiStep> ui;
    Start start = Start::Call;
    // The score laid out anew since the run before (a reflow): from this run
    // on it replaces the scenario's score. Unset: the layout is unchanged.
    std::optional<ScoreSetup> score;
};

// ---------------------------------------------------------------- menu command publisher

// A named shared-memory block that another process created before the run
// and holds open throughout it.
struct ExistingBlock {
    std::string name;    // Latin-1
    model::Bytes bytes;  // at least one
};

// What the menu command publisher meets: the host window's menu bar, the
// messages and document windows the host sends on its UI thread after
// initialisation, blocks held elsewhere, and what the system refuses.
struct PublisherSetup {
    std::optional<std::vector<model::MenuItem>> menuBar;  // unset: no menu bar
    int documentWindows = 0;
    int messagesBefore = 0;
    std::vector<ExistingBlock> existingBlocks;
    bool noWindowThread = false;  // the host window's thread is not found
    bool refuseOpenProcess = false;
    bool refuseHook = false;
    bool refuseMapping = false;
    bool refuseView = false;
};

// ---------------------------------------------------------------- the host's life

// Where a library of the helper's file name that is not the helper lies:
// someone's file left in a folder the system searches for a bare name (the
// current folder, a folder on PATH), or in a folder the scenario names
// beside the host's plug-in folder (such as the one whose name the plug-in
// folder's turns into through the ANSI code page).
struct PlantedPlace {
    enum Kind { CurrentFolder, Path, Folder } kind = CurrentFolder;
    std::string folder;  // Folder: under the host's folder, as pluginFolder
    bool operator==(const PlantedPlace&) const = default;
};
// "currentFolder", "path", or the folder as the scenario names it.
std::string PlantedPlaceName(const PlantedPlace& place);

// The plug-in folder the host has unless the scenario names another.
constexpr char kDefaultPluginFolder[] = "Plug-ins";

// What the host sends on its UI thread after it has unloaded the module.
struct AfterUnload {
    int messages = 0;  // other messages, in OtherHostMessage's turn
    int documentWindows = 0;
};

struct Scenario {
    std::string description;  // what the scenario shows; not part of the run
    std::optional<int32_t> versionValue;
    int initCount = 1;                  // FinaleExtensionInit calls before anything else
    std::vector<PlantedPlace> planted;  // each place once, in the scenario's order
    // The host's plug-in folder, where the module and the helper lie: under
    // the host's own folder, UTF-8, its parts joined by backslashes.
    std::string pluginFolder = kDefaultPluginFolder;
    // The system's ANSI code page, through which its A functions convert
    // text; unset: 1252 in the simulation, the one of the Unix locale
    // under Wine.
    std::optional<uint32_t> codePage;
    std::optional<AfterUnload> afterUnload;
    // Unset: no key. Set, possibly empty: the key exists with these values.
    std::optional<std::vector<RegistryValue>> registry;
    // The key's access list refuses this user everything: opening it to read
    // and opening or creating it to write fail with ERROR_ACCESS_DENIED.
    bool registryLocked = false;
    ScoreSetup score;
    std::vector<RecordSetup> records;
    HelperSetup helper;
    std::vector<CreateRefusal> refuseCreate;
    std::vector<Invocation> invocations;
    bool terminate = true;
    PublisherSetup publisher;
};

}  // namespace scenario

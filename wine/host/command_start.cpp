#include "command_start.h"

#include <optional>
#include <vector>

#include "host.h"
#include "menu_command.h"
#include "peer.h"
#include "platform/wrap.h"
#include "real_input.h"

namespace host {

namespace {

// The host posts this to its frame after the other program has posted its
// command: when it arrives, everything posted before has been handled.
constexpr UINT kAllHandled = WM_APP + 1;
// A pick that has not reached the command's item in this many moves will
// not.
constexpr int kMostMenuMoves = 100;

// The invocation the host's message loop runs for.
struct Waiting {
    bool active = false;
    bool fromMenu = false;
    std::optional<uint32_t> commandId;  // the command's item's identifier
    std::function<void()> run;
    bool done = false;
};
Waiting waiting;

struct MenuPick {
    std::vector<int> path;  // the bar's position, then one in each submenu
    bool keyboard = true;
    int moves = 0;
};
std::optional<MenuPick> pick;

void RunLoop() {
    MSG message;
    while (!waiting.done) {
        if (GetMessageA(&message, nullptr, 0, 0) <= 0) Fail("the host's message loop ended");
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

void ActivateFrame() {
    SetForegroundWindow(Wins().frame);
    SetActiveWindow(Wins().frame);
    SetFocus(Wins().frame);
}

// ---------------------------------------------------------------- picking from the menu

// The bar and each submenu on the way to the command's item.
std::vector<HMENU> MenusOnTheWay(const MenuPick& way) {
    std::vector<HMENU> menus{GetMenu(Wins().frame)};
    for (size_t i = 0; i + 1 < way.path.size(); ++i) menus.push_back(GetSubMenu(menus.back(), way.path[i]));
    return menus;
}

int Highlighted(HMENU menu) {
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        if ((GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_HILITE) != 0) return i;
    }
    return -1;
}

void Press(uint8_t key) { PressKey(model::KeyPress{key, false, false}); }

// Alt enters the menu bar at its first item; Right moves along the bar and
// Down opens a menu at its first item, Down moves down a menu and Right
// opens a submenu; Enter picks the item.
void KeyboardMove(const MenuPick& way) {
    const std::vector<HMENU> menus = MenusOnTheWay(way);
    int level = -1;
    int lit = -1;
    for (size_t i = 0; i < menus.size(); ++i) {
        const int highlighted = Highlighted(menus[i]);
        if (highlighted < 0) break;
        level = static_cast<int>(i);
        lit = highlighted;
        if (highlighted != way.path[i]) break;
    }
    if (level < 0) {
        Press(model::vk::kMenu);
        return;
    }
    const bool bar = level == 0;
    if (lit != way.path[static_cast<size_t>(level)]) {
        Press(bar ? model::vk::kRight : model::vk::kDown);
    } else if (static_cast<size_t>(level) + 1 == way.path.size()) {
        Press(model::vk::kReturn);
    } else {
        Press(bar ? model::vk::kDown : model::vk::kRight);
    }
}

POINT Centre(const RECT& rect) { return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}; }

// A click on the bar's item opens its menu; a click on an item of a menu
// on the screen opens its submenu or picks it.
void MouseMove(const MenuPick& way) {
    const std::vector<HMENU> menus = MenusOnTheWay(way);
    size_t depth = 0;
    RECT rect = {};
    for (size_t i = 1; i < menus.size() && GetMenuItemRect(nullptr, menus[i], 0, &rect); ++i) depth = i;
    HWND owner = depth == 0 ? Wins().frame : nullptr;
    if (!GetMenuItemRect(owner, menus[depth], static_cast<UINT>(way.path[depth]), &rect))
        Fail(model::Format("the menu item at level %d is not on the screen", static_cast<int>(depth)));
    // A menu just opened may not be under the pointer yet: the user waits.
    char className[16] = {};
    GetClassNameA(WindowFromPoint(Centre(rect)), className, sizeof className);
    if (depth > 0 && std::string(className) != "#32768") return;
    ClickOnScreen(Centre(rect));
}

}  // namespace

bool FrameMessage(UINT message, WPARAM wParam) {
    if (!waiting.active) return false;
    if (message == kAllHandled) {
        waiting.done = true;
        return true;
    }
    if (message != WM_COMMAND) return false;
    const auto id = static_cast<uint32_t>(wParam);
    if (waiting.commandId && id == *waiting.commandId) {
        pick.reset();
        waiting.run();
        if (waiting.fromMenu) waiting.done = true;
        return true;
    }
    if (waiting.fromMenu) {
        Fail(model::Format("the menu gave the frame the command %u, not the plug-in's",
                           static_cast<unsigned>(id)));
    }
    return false;
}

bool MenuPickPending() { return pick.has_value(); }

void MoveInMenu() {
    if (!pick) return;
    if (++pick->moves > kMostMenuMoves) Fail("the command's menu item was not reached");
    if (pick->keyboard) {
        KeyboardMove(*pick);
    } else {
        MouseMove(*pick);
    }
}

void StartCommand(const scenario::Scenario& scenario, const scenario::Invocation& invocation,
                  const std::string& menuText, const std::string& path, const InvokeCommand& invoke,
                  scenario::InvocationRecord& record) {
    record.start = invocation.start;
    auto run = [&invoke, &invocation, &record]() {
        record.ran = true;
        HoldKeys(invocation.ctrl, invocation.shift);
        record.result = Low16(invoke());
        ReleaseKeys();
    };
    if (invocation.start == scenario::Start::Call) {
        ActivateForInvocation();
        run();
        return;
    }
    record.ran = false;
    const scenario::PublisherSetup& setup = scenario.publisher;
    std::optional<scenario::CommandItem> item;
    if (setup.menuBar) item = scenario::FindCommandItem(*setup.menuBar, menuText);
    waiting = Waiting{true, invocation.start != scenario::Start::OtherProgram, std::nullopt, run, false};
    if (item) waiting.commandId = item->id;

    if (invocation.start == scenario::Start::OtherProgram) {
        ActivateForInvocation();
        bool posted = false;
        record.otherProgram = scenario::OtherProgramReads(PeerPostsCommand(
            "stavenor" + std::to_string(scenario.versionValue.value_or(0)), kFrameClass, &posted));
        if (posted != record.otherProgram->posted) Fail("the other program did not post what it read");
        PostMessageA(Wins().frame, kAllHandled, 0, 0);
    } else if (std::optional<std::string> why = scenario::MenuPickProblem(setup, menuText)) {
        if (!W().run.actionProblem) W().run.actionProblem = scenario::ActionProblem{path + ".start", *why};
        waiting = Waiting{};
        return;
    } else {
        ActivateFrame();
        pick = MenuPick{item->path, invocation.start == scenario::Start::MenuKeyboard, 0};
    }
    RunLoop();
    pick.reset();
    waiting = Waiting{};
}

}  // namespace host

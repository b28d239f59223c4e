// The menu command publisher: the hook on the host's UI thread, the search of
// the menu bar, the named block and its lifetime, and every way it can fail.
#include "publisher/menu_publisher.h"

#include <climits>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "publisher/menu_search.h"
#include "publisher/published_block.h"
#include "publisher/publisher_state.h"
#include "sim_fixture.h"

namespace {

// The menu text searched for. An item matches when its text begins with all of this, ampersand and
// letter case included; text after it is allowed, but text before it or a shorter part of it is
// not, as the search table shows.
const char kCommand[] = "Kelmoor &Stavenor [v 1.07]...";
const char kProgram[] = "stavenor";
// The block name is the program name followed by the signed decimal version, so these two give
// "stavenor7"; any test that changes either must also change kBlockName.
constexpr int32_t kVersion = 7;
const char kBlockName[] = "stavenor7";

// SetUp and NextRow put the published identifier here, so a test can tell a hook that never
// searched from one that searched and found nothing, which writes 0.
constexpr UINT kSentinelId = 0xDEADBEEFu;
// Expected when the matching text belongs to an item that opens a submenu with no match inside:
// the search then returns that item's own identifier.
constexpr UINT kSubmenuItemId = 0xFFFFFFFFu;  // what Windows reports for an item that opens a submenu
// ForeignHook returns this, so a test can tell whether the module's hook handed back the next
// hook's answer rather than one of its own.
constexpr LRESULT kForeignResult = 0x5A17;
// Messages other than WM_MDICREATE, used to show that the hook passes them on without acting.
constexpr UINT kWmMdiActivate = 0x0222;
constexpr UINT kWmMdiDestroy = 0x0221;
constexpr UINT kWmSetText = 0x000C;

using Items = std::vector<sim::MenuItem>;

// A plain item with a text and an identifier and no submenu.
sim::MenuItem Item(const std::string& text, uint32_t id) {
    sim::MenuItem item;
    item.text = text;
    item.id = id;
    return item;
}

// An item with no text at all, as opposed to an empty one; its identifier defaults to 0.
sim::MenuItem NoText(uint32_t id = 0) {
    sim::MenuItem item;
    item.id = id;
    return item;
}

// An item that opens a submenu. Its identifier is left at the model's default, so the search can
// only report it through the submenu case.
sim::MenuItem Sub(const std::string& text, const Items& items) {
    sim::MenuItem item;
    item.text = text;
    item.opensSubmenu = true;
    item.items = items;
    return item;
}

// A submenu item without text; the search skips it together with everything inside it.
sim::MenuItem NoTextSub(const Items& items) {
    sim::MenuItem item;
    item.opensSubmenu = true;
    item.items = items;
    return item;
}

// The command text with characters appended, for example Command("\tCtrl+K"), to show that a match
// needs only the start of an item's text.
std::string Command(const std::string& suffix = "") { return kCommand + suffix; }

// A menu bar with the given first item, four menus that never hold the
// command, and the given menus at positions 5 and 6.
Items Bar(const sim::MenuItem& first, const Items& fifth, const Items& sixth) {
    // Positions count from 0: the given first item is 0, Plug-ins is 5 and Window is 6. The
    // publisher searches 5 or 6 depending on the first item's text, so tests put the command in
    // one, the other, or both.
    return Items{first,
                 Sub("&Edit", {Item("&Undo", 201)}),
                 Sub("&View", {Item("&Page View", 301)}),
                 Sub("&Tools", {}),
                 Sub("&Options", {Item("Program &Options...", 401)}),
                 Sub("&Plug-ins", fifth),
                 Sub("&Window", sixth)};
}

// The 4-byte little-endian image of an identifier.
sim::Bytes IdBytes(UINT id) {
    // Low byte first: 505 is 0x1F9 and gives f9 01 00 00, the "f9010000" several tests compare
    // against.
    return sim::Bytes{static_cast<uint8_t>(id & 0xFF), static_cast<uint8_t>((id >> 8) & 0xFF),
                      static_cast<uint8_t>((id >> 16) & 0xFF), static_cast<uint8_t>((id >> 24) & 0xFF)};
}

std::string BlockHex(const std::string& name) {
    // A missing block gives "(no block)", which differs from any hex image, so a check for a block
    // that was never made fails instead of passing on an empty string.
    const std::optional<sim::Bytes> block = sim::ReadSharedBlock(name);
    return block ? Hex(*block) : std::string("(no block)");
}

// Counts both the module's hook and ForeignHook. With both installed and the module still waiting,
// the count is 2; once the module unhooks itself it drops to 1.
size_t HooksOnHostThread() {
    size_t count = 0;
    for (const sim::HookModel& hook : sim::W().hooks) count += hook.thread == sim::kHostThreadId ? 1 : 0;
    return count;
}

// Another hook of the host's thread, installed before the module's and so
// called after it: it records what reaches it and answers kForeignResult.
struct SeenCall {
    // Hook code, wParam and lParam as the chain delivered them; the message is read from the
    // CWPSTRUCT that lParam points to, or 0 when lParam is null.
    int code;
    WPARAM wParam;
    LPARAM lParam;
    UINT message;
    size_t deliveredBefore;  // messages the windows had got when this hook saw it
};
// Cleared in SetUp and NextRow, so each row sees only the calls that row caused.
std::vector<SeenCall> foreignSeen;

// Installed before the module's hook, so the module's hook runs first and this one runs when it is
// passed on. It never calls the next hook; it returns kForeignResult, the value the module's hook
// must hand back.
LRESULT CALLBACK ForeignHook(int code, WPARAM wParam, LPARAM lParam) {
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
    // The number of messages the windows had received at this moment. Comparing it with the count
    // sent so far shows that the hooks run before the window gets the message.
    foreignSeen.push_back(
        SeenCall{code, wParam, lParam, call ? call->message : 0, sim::W().delivered.size()});
    return kForeignResult;
}

class MenuPublisherTest : public SimTest {
  protected:
    // The handles of a module loaded afresh, also when the whole binary runs
    // in one process; the identifier is a sentinel that only the hook sets.
    void SetUp() override {
        // Clears the module's globals as well as the world. The module may stay loaded across
        // tests in one process, so a previous test's hook, mapping or published identifier would
        // otherwise show up here.
        SimTest::SetUp();
        foreignSeen.clear();
        publisherHook = nullptr;
        publisherMapping = nullptr;
        publishedMenuId = kSentinelId;
    }

    static void Start(int32_t version = kVersion) {
        // Passes the module instance, the host window, the version, the command text and the
        // program name; only the version varies between tests.
        StartMenuPublisher(sim::ModuleInstance(), sim::W().hostWindow, version, kCommand, kProgram);
    }

    static void InstallForeignHook() {
        // Hooks the host's thread with no module, like a second program's hook on the same thread.
        // Because it is installed first, the module's hook is called before it.
        ASSERT_NE(SetWindowsHookExA(WH_CALLWNDPROC, ForeignHook, nullptr, sim::kHostThreadId), nullptr);
    }

    // A fresh world for one row of a table; the module's handles from the
    // row before are given back first.
    static void NextRow() {
        // Stops the publisher before Reset, so the row's hook and mapping are released while the
        // world that owns them still exists, and the violation check covers them.
        StopMenuPublisher();
        ExpectNoViolations();
        sim::Reset();
        foreignSeen.clear();
        publishedMenuId = kSentinelId;
    }
};

// ---------------------------------------------------------------- the search

TEST_F(MenuPublisherTest, FindMenuCommandSearchesDepthFirstForTheWholeText) {
    struct Case {
        const char* name;
        Items menu;
        UINT expected;
    };
    // The search is depth first and the first match in order wins: a submenu is searched before
    // its own item's text is compared, so an earlier submenu beats a later item. An item with no
    // text, or with an empty text, is skipped along with its submenu. A text longer than 99
    // characters still matches because the command lies within the part that is read.
    const Case cases[] = {
        {"the command on its own", {Item(Command(), 1001)}, 1001},
        {"after other items", {Item("Other", 1), NoText(2), Item("More...", 3), Item(Command(), 1004)}, 1004},
        {"followed by further characters", {Item(Command("\tCtrl+K"), 1005)}, 1005},
        {"a shorter part of it", {Item("Kelmoor &Stavenor [v 1.07]..", 1006)}, 0},
        {"only the start of it", {Item("Kelmoor", 1007)}, 0},
        {"other letter case", {Item("kelmoor &stavenor [v 1.07]...", 1008)}, 0},
        {"without the ampersand", {Item("Kelmoor Stavenor [v 1.07]...", 1009)}, 0},
        {"the text inside a longer one", {Item("x" + Command(), 1010)}, 0},
        {"nested two menus deep",
         {Item("Other", 1), Sub("Kelmoor", {Item("Tamber", 2), Sub("More", {Item(Command(), 1011)})})},
         1011},
        {"a match in an earlier submenu beats a later item",
         {Sub("Kelmoor", {Item(Command(), 1012)}), Item(Command(), 1013)},
         1012},
        {"of two items the first wins", {Item(Command(), 1014), Item(Command("!"), 1015)}, 1014},
        {"the submenu is searched before its own text is compared",
         {Sub(Command(), {Item(Command(), 1016)})},
         1016},
        {"a matching item that opens a submenu without a match",
         {Sub(Command(), {Item("Other", 1)}), Item(Command(), 1017)},
         kSubmenuItemId},
        {"an item without text is skipped with its submenu",
         {NoTextSub({Item(Command(), 1018)}), Item("Other", 1)},
         0},
        {"an item without text is skipped, a later match is found",
         {NoTextSub({Item(Command(), 1019)}), Item(Command(), 1020)},
         1020},
        {"an empty text counts as none, with its submenu", {Sub("", {Item(Command(), 1021)})}, 0},
        {"an empty submenu", {Sub("Empty", {})}, 0},
        {"no items", {}, 0},
        {"the text read is cut at 99 characters, after the command",
         {Item(Command(std::string(150, '-')), 1023)},
         1023},
        {"all 32 bits of the identifier", {Item(Command(), 0x12345678u)}, 0x12345678u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindMenuCommand(sim::MakeMenu(c.menu), kCommand), c.expected);
    }
    // A null menu gives 0, the same as an empty one.
    EXPECT_EQ(FindMenuCommand(nullptr, kCommand), 0u) << "no menu counts as empty";
}

TEST_F(MenuPublisherTest, TheMenuSearchedIsAtPositionFiveOrSixByTheFirstItemsText) {
    // Position 5 answers 505 and position 6 answers 606, so the published identifier shows which
    // menu was searched.
    const Items withCommand = {Item("Tamber", 1), Item(Command(), 505)};
    const Items alsoWithCommand = {Item(Command(), 606)};
    struct Case {
        const char* name;
        std::optional<Items> bar;  // unset: the host window has no menu bar
        UINT expected;
    };
    // Position 5 is searched when the first item has a non-empty text, even one longer than the
    // buffer; otherwise position 6 is searched. Only that menu is searched, and a position-5 item
    // without a submenu yields 0 even when its own text is the command.
    const Case cases[] = {
        {"first item with text: position 5", Bar(Sub("&File", {}), withCommand, alsoWithCommand), 505},
        {"first item without text: position 6", Bar(NoTextSub({}), withCommand, alsoWithCommand), 606},
        {"first item without text nor submenu: position 6", Bar(NoText(9), withCommand, alsoWithCommand),
         606},
        {"first item with an empty text: position 6", Bar(Sub("", {}), withCommand, alsoWithCommand), 606},
        {"first item with a text longer than its buffer: position 5",
         Bar(Sub(std::string(80, 'F'), {}), withCommand, alsoWithCommand), 505},
        {"first item with text, command only at 6",
         Bar(Sub("&File", {}), {Item("Tamber", 1)}, alsoWithCommand), 0},
        {"first item without text, command only at 5", Bar(NoTextSub({}), withCommand, {Item("Help", 1)}), 0},
        {"command only in an earlier menu",
         Items{Sub("&File", {Item(Command(), 100)}), Sub("&Edit", {}), Sub("a", {}), Sub("b", {}),
               Sub("c", {}), Sub("&Plug-ins", {})},
         0},
        {"no menu at position 5", Items{Sub("&File", {}), Sub("&Edit", {}), Sub("&View", {})}, 0},
        {"position 5 is the command itself but opens no submenu",
         Items{Sub("&File", {}), Item("a", 1), Item("b", 2), Item("c", 3), Item("d", 4), Item(Command(), 505),
               Sub("&Window", alsoWithCommand)},
         0},
        {"an empty menu bar", Items{}, 0},
        {"no menu bar", std::nullopt, 0},
    };
    // The first row uses the world from SetUp; each later row calls NextRow first to get a fresh
    // one.
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!first) NextRow();
        first = false;
        // An unset bar skips SetMenuBar, so the host window has no menu at all.
        if (c.bar) sim::SetMenuBar(sim::W().hostWindow, *c.bar);
        Start();
        // Opening a document window sends WM_MDICREATE on the host's thread, which is what makes
        // the waiting hook search and publish.
        sim::OpenDocumentWindow();
        EXPECT_EQ(publishedMenuId, c.expected);
        // A search that finds nothing still publishes, writing 0 into the block.
        EXPECT_EQ(BlockHex(kBlockName), Hex(IdBytes(c.expected))) << "published, 0 when not found";
        EXPECT_EQ(sim::SharedBlockNames(), std::vector<std::string>{kBlockName});
    }
}

// ---------------------------------------------------------------- the hook

TEST_F(MenuPublisherTest, StartInstallsOneHookForTheHostWindowsThreadAndClosesTheProcessHandle) {
    // The host window on a thread and in a process of their own, so that
    // only the lookup can give them.
    constexpr DWORD kThread = 0x1D0C;
    // Ids that differ from the defaults, so the hook can only land on this thread if Start looked
    // them up from the window.
    constexpr DWORD kProcess = 0x2E44;
    sim::W().threadProcesses[kThread] = kProcess;
    sim::W().windowThreads[sim::W().hostWindow] = kThread;

    Start();
    ASSERT_EQ(sim::W().hooks.size(), 1u);
    const sim::HookModel& hook = sim::W().hooks[0];
    EXPECT_EQ(hook.type, WH_CALLWNDPROC);
    EXPECT_EQ(hook.thread, kThread);
    EXPECT_EQ(hook.module, sim::ModuleInstance());
    EXPECT_EQ(hook.procedure, &MenuPublisherHook);
    EXPECT_EQ(publisherHook, hook.handle);

    // Start opens the host process once and closes it again, so no kernel handle stays open until
    // the first document window.
    EXPECT_EQ(Count(sim::W().win32Calls, "OpenProcess"), 1);
    EXPECT_EQ(Count(sim::W().win32Calls, "CloseHandle"), 1);
    EXPECT_TRUE(sim::OpenKernelHandles().empty()) << "left open:" << Joined(sim::OpenKernelHandles());
    EXPECT_TRUE(sim::SharedBlockNames().empty());
    EXPECT_EQ(publishedMenuId, kSentinelId);
    // Start alone makes no block and does not touch the published identifier.
    EXPECT_EQ(publisherMapping, nullptr);
}

TEST_F(MenuPublisherTest, OtherMessagesPassOnUntouchedAndLeaveTheHookWaiting) {
    sim::SetMenuBar(sim::W().hostWindow, Bar(Sub("&File", {}), {Item(Command(), 505)}, {}));
    InstallForeignHook();
    Start();
    struct Case {
        const char* name;
        HWND window;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    const Case cases[] = {
        {"WM_MDIDESTROY", sim::W().mdiClient, kWmMdiDestroy, 0x11, 0x22},
        {"WM_MDIACTIVATE", sim::W().mdiClient, kWmMdiActivate, 0, 0x33},
        {"WM_SETTEXT to the host window", sim::W().hostWindow, kWmSetText, 0, 0x44},
        {"a message whose low 16 bits are WM_MDICREATE", sim::W().mdiClient, 0x00010220u, 0, 0},
    };
    // Each message should reach ForeignHook once and the window once, so sent is the expected
    // length of both records.
    size_t sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::SendWindowMessage(c.window, c.message, c.wParam, c.lParam);
        ++sent;
        ASSERT_EQ(foreignSeen.size(), sent) << "the next hook saw every message";
        const SeenCall& seen = foreignSeen.back();
        EXPECT_EQ(seen.code, HC_ACTION);
        EXPECT_EQ(seen.wParam, 1u) << "sent by the current thread, passed on as it came";
        EXPECT_EQ(seen.message, c.message);
        // Before this message, the window had received only the earlier ones (sent - 1), which
        // shows the hook chain ran first.
        EXPECT_EQ(seen.deliveredBefore, sent - 1) << "the hooks see it before the window";
        ASSERT_EQ(sim::W().delivered.size(), sent);
        EXPECT_EQ(sim::W().delivered.back().message, c.message);
        EXPECT_EQ(sim::W().delivered.back().wParam, c.wParam);
        EXPECT_EQ(sim::W().delivered.back().lParam, c.lParam);
    }
    // Both hooks remain: ForeignHook and the module's hook, which is still waiting for
    // WM_MDICREATE.
    EXPECT_EQ(HooksOnHostThread(), 2u) << "still waiting";
    EXPECT_TRUE(sim::SharedBlockNames().empty());
    EXPECT_EQ(publishedMenuId, kSentinelId);
    // The last case has WM_MDICREATE in its low 16 bits but is not acted on, so the hook compares
    // the whole message value.
    EXPECT_EQ(Count(sim::W().win32Calls, "GetMenu"), 0) << "only WM_MDICREATE is acted on";
}

TEST_F(MenuPublisherTest, ANonzeroHookCodeIsPassedOnAndNothingElse) {
    sim::SetMenuBar(sim::W().hostWindow, Bar(Sub("&File", {}), {Item(Command(), 505)}, {}));
    InstallForeignHook();
    Start();
    // The fields of CWPSTRUCT in order: lParam, wParam, message, hwnd. The message is
    // WM_MDICREATE, so only the hook code keeps the hook from acting.
    CWPSTRUCT call{0, 0, WM_MDICREATE, sim::W().mdiClient};
    const int codes[] = {-1, 1, 3};
    for (int code : codes) {
        SCOPED_TRACE(code);
        foreignSeen.clear();
        // Calls the thread's chain directly with the given code; the returned value is what the
        // first hook, the module's, answers.
        EXPECT_EQ(sim::CallHooks(sim::kHostThreadId, code, 0x77, reinterpret_cast<LPARAM>(&call)),
                  kForeignResult);
        ASSERT_EQ(foreignSeen.size(), 1u);
        EXPECT_EQ(foreignSeen[0].code, code);
        EXPECT_EQ(foreignSeen[0].wParam, 0x77u);
        EXPECT_EQ(foreignSeen[0].lParam, reinterpret_cast<LPARAM>(&call));
    }
    EXPECT_EQ(HooksOnHostThread(), 2u);
    EXPECT_TRUE(sim::SharedBlockNames().empty());
    EXPECT_EQ(publishedMenuId, kSentinelId);
}

TEST_F(MenuPublisherTest, TheFirstMdiCreatePublishesRemovesTheHookAndAnswersTheNextHooksResult) {
    sim::SetMenuBar(sim::W().hostWindow, Bar(Sub("&File", {}), {Item(Command(), 505)}, {}));
    InstallForeignHook();
    Start();
    CWPSTRUCT call{0, 0, WM_MDICREATE, sim::W().mdiClient};
    // The module's hook must return the next hook's answer from the call in which it publishes.
    EXPECT_EQ(sim::CallHooks(sim::kHostThreadId, HC_ACTION, 1, reinterpret_cast<LPARAM>(&call)),
              kForeignResult);

    ASSERT_EQ(foreignSeen.size(), 1u) << "passed on first";
    EXPECT_EQ(foreignSeen[0].message, static_cast<UINT>(WM_MDICREATE));
    // 505 written low byte first.
    EXPECT_EQ(BlockHex(kBlockName), "f9010000");
    EXPECT_EQ(publishedMenuId, 505u);
    EXPECT_EQ(publisherHook, nullptr);
    ASSERT_EQ(sim::W().hooks.size(), 1u) << "only the other hook is left";
    EXPECT_EQ(sim::W().hooks[0].procedure, &ForeignHook);
    // Only the mapping stays open. The named block lasts as long as a handle to it does, so the
    // module holds this one until StopMenuPublisher.
    EXPECT_EQ(sim::OpenKernelHandles(), std::vector<std::string>{"mapping stavenor7"});
    EXPECT_NE(publisherMapping, nullptr);
    EXPECT_EQ(sim::MappedViews(), 0u) << "the view is unmapped at once";
}

// After the first WM_MDICREATE the hook is gone, so later windows cannot search again or
// republish.
TEST_F(MenuPublisherTest, ASecondDocumentWindowChangesNothing) {
    sim::SetMenuBar(sim::W().hostWindow, Bar(Sub("&File", {}), {Item(Command(), 505)}, {}));
    Start();
    sim::OpenDocumentWindow();
    ASSERT_EQ(BlockHex(kBlockName), "f9010000");
    // Kept so the check below can show the module still holds the same mapping handle.
    const HANDLE mapping = publisherMapping;

    // The menu bar changes; a second document window does not look again.
    sim::SetMenuBar(sim::W().hostWindow, Bar(Sub("&File", {}), {Item(Command(), 777)}, {}));
    sim::OpenDocumentWindow();
    EXPECT_EQ(BlockHex(kBlockName), "f9010000");
    EXPECT_EQ(publishedMenuId, 505u);
    EXPECT_EQ(publisherMapping, mapping);
    // Each of these ran once, at the first window only.
    EXPECT_EQ(Count(sim::W().win32Calls, "GetMenu"), 1);
    EXPECT_EQ(Count(sim::W().win32Calls, "CreateFileMappingA"), 1);
    EXPECT_EQ(Count(sim::W().win32Calls, "UnhookWindowsHookEx"), 1);
    // The second window was still created; the module just did not react to it.
    EXPECT_EQ(sim::W().documentWindows, 2);
}

// ---------------------------------------------------------------- the block

TEST_F(MenuPublisherTest, TheNameIsTheProgramNameAndTheSignedDecimalValue) {
    struct Case {
        int32_t version;
        const char* name;
    };
    // Negative and extreme versions are written with their sign, INT_MIN included.
    const Case cases[] = {
        {0, "stavenor0"},     {2000, "stavenor2000"},          {-1, "stavenor-1"},
        {-42, "stavenor-42"}, {INT_MAX, "stavenor2147483647"}, {INT_MIN, "stavenor-2147483648"},
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!first) NextRow();
        first = false;
        sim::SetMenuBar(sim::W().hostWindow, Bar(Sub("&File", {}), {Item(Command(), 505)}, {}));
        Start(c.version);
        sim::OpenDocumentWindow();
        // Exactly one block exists, under the formatted name.
        EXPECT_EQ(sim::SharedBlockNames(), std::vector<std::string>{c.name});
        EXPECT_EQ(BlockHex(c.name), "f9010000");
    }
}

TEST_F(MenuPublisherTest, ANameTooLongForItsBufferIsCutAndEnded) {
    struct Case {
        const char* name;
        std::string program;
        int32_t version;
        std::string expected;
    };
    // Each expected name is at most 51 characters: 40 plus the 11-character "-1234567890" fits
    // whole, 45 keeps only the first 6 characters of "-2147483648", and 60 is cut to 51 before any
    // digit is written.
    const Case cases[] = {
        {"fits exactly", std::string(40, 'p'), -1234567890, std::string(40, 'p') + "-1234567890"},
        {"digits cut", std::string(45, 'p'), INT_MIN, std::string(45, 'p') + "-21474"},
        {"program name cut", std::string(60, 'p'), 5, std::string(51, 'p')},
        {"empty program name", "", -3, "-3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char name[kBlockNameSize];
        // Prefilled with 'Z', so any byte FormatBlockName does not write would show up in the
        // compared string.
        std::memset(name, 'Z', sizeof name);
        // The formatting is called directly here, without starting the publisher.
        FormatBlockName(name, c.program.c_str(), c.version);
        EXPECT_EQ(std::string(name), c.expected);
    }
}

TEST_F(MenuPublisherTest, AnExistingBlockOfTheSameNameIsOverwritten) {
    // Another process holds an 8-byte block of that name; the module opens it
    // and writes its 4 bytes over the start only.
    sim::HoldSharedBlock(kBlockName, FromHex("eeeeeeee eeeeeeee"));
    // 0x01020304 is written low byte first as 04030201 over the first four bytes, and the other
    // process's eeeeeeee after them stays.
    sim::SetMenuBar(sim::W().hostWindow, Bar(Sub("&File", {}), {Item(Command(), 0x01020304u)}, {}));
    Start();
    sim::OpenDocumentWindow();
    EXPECT_EQ(BlockHex(kBlockName), "04030201eeeeeeee");
    // One create call opens the existing block; no second call is made to retry.
    EXPECT_EQ(Count(sim::W().win32Calls, "CreateFileMappingA"), 1);

    // Termination gives up the module's handle; the other process keeps it.
    StopMenuPublisher();
    EXPECT_EQ(BlockHex(kBlockName), "04030201eeeeeeee");
    EXPECT_TRUE(sim::OpenKernelHandles().empty());
    // Dropping the other holder's handle is what finally removes the block.
    sim::ReleaseSharedBlock(kBlockName);
    EXPECT_TRUE(sim::SharedBlockNames().empty());
}

TEST_F(MenuPublisherTest, StopClosesThePublishedBlock) {
    sim::SetMenuBar(sim::W().hostWindow, Bar(Sub("&File", {}), {Item(Command(), 505)}, {}));
    Start();
    sim::OpenDocumentWindow();
    ASSERT_EQ(sim::SharedBlockNames(), std::vector<std::string>{kBlockName});
    StopMenuPublisher();
    // The module's mapping was the block's only handle, so closing it removes the block.
    EXPECT_TRUE(sim::SharedBlockNames().empty()) << "its last handle is closed";
    EXPECT_TRUE(sim::OpenKernelHandles().empty());
    EXPECT_EQ(publisherMapping, nullptr);
    // The count stays at the one call made when the hook removed itself; Stop does not unhook
    // again because the hook handle is already null.
    EXPECT_EQ(Count(sim::W().win32Calls, "UnhookWindowsHookEx"), 1) << "the hook was gone already";
}

TEST_F(MenuPublisherTest, StopBeforeAnyDocumentWindowRemovesTheWaitingHook) {
    sim::SetMenuBar(sim::W().hostWindow, Bar(Sub("&File", {}), {Item(Command(), 505)}, {}));
    InstallForeignHook();
    Start();
    StopMenuPublisher();
    ASSERT_EQ(sim::W().hooks.size(), 1u);
    EXPECT_EQ(sim::W().hooks[0].procedure, &ForeignHook) << "only the module's hook is removed";
    EXPECT_EQ(publisherHook, nullptr);

    // With the hook gone, a document window finds nothing to publish.
    sim::OpenDocumentWindow();
    EXPECT_TRUE(sim::SharedBlockNames().empty()) << "no block was ever made";
    EXPECT_EQ(Count(sim::W().win32Calls, "CreateFileMappingA"), 0);
    // The one handle closed is the process handle from Start.
    EXPECT_EQ(Count(sim::W().win32Calls, "CloseHandle"), 1) << "the process handle only";
    EXPECT_EQ(publishedMenuId, kSentinelId);
}

// ---------------------------------------------------------------- started again

// A host that initialises twice without terminating starts the publisher
// twice. Whether the second start comes while the first hook waits or
// after it published, one hook acts, one block is opened and held, and stop
// leaves no hook and no handle.
TEST_F(MenuPublisherTest, StartingAgainLeavesOneHookAndOneBlock) {
    struct Case {
        const char* name;
        int windowsBetween;  // document windows opened between the two starts
    };
    // The second start comes either while the first hook still waits, or after the first hook
    // published and removed itself.
    const Case cases[] = {{"again while the hook waits", 0}, {"again after the block was published", 1}};
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!first) NextRow();
        first = false;
        sim::SetMenuBar(sim::W().hostWindow, Bar(Sub("&File", {}), {Item(Command(), 505)}, {}));
        Start();
        for (int i = 0; i < c.windowsBetween; ++i) sim::OpenDocumentWindow();
        Start();
        // In both rows exactly one hook waits on the host thread after the second start.
        EXPECT_EQ(HooksOnHostThread(), 1u);

        // Two windows: the first lets the waiting hook act, and the second shows that no hook
        // remains to act again.
        sim::OpenDocumentWindow();
        sim::OpenDocumentWindow();
        EXPECT_EQ(HooksOnHostThread(), 0u);
        // Even in the row where the block already existed before the second start, only one
        // mapping is ever opened.
        EXPECT_EQ(Count(sim::W().win32Calls, "CreateFileMappingA"), 1) << "the block is opened once";
        EXPECT_EQ(BlockHex(kBlockName), Hex(IdBytes(505)));
        EXPECT_EQ(sim::OpenKernelHandles(), std::vector<std::string>{"mapping stavenor7"});

        StopMenuPublisher();
        EXPECT_TRUE(sim::OpenKernelHandles().empty());
        EXPECT_TRUE(sim::SharedBlockNames().empty());
        EXPECT_EQ(HooksOnHostThread(), 0u);
    }
}

// ---------------------------------------------------------------- failures

TEST_F(MenuPublisherTest, EveryFailureIsSilentAndLeavesNothingOpen) {
    // closeHandles follows from how far Start got. With no thread or a refused OpenProcess,
    // nothing was opened (0). With a refused hook, the process handle was closed (1). With a
    // refused mapping, only the process handle was closed (1). With a refused view, the process
    // handle and the mapping were both closed (2).
    struct Case {
        const char* name;
        void (*fail)();
        bool hookInstalled;  // after StartMenuPublisher
        bool searched;       // the first WM_MDICREATE ran the search
        int closeHandles;    // CloseHandle calls by the end
    };
    const Case cases[] = {
        {"the host window has no thread", [] { sim::W().windowThreads.erase(sim::W().hostWindow); }, false,
         false, 0},
        {"the host process cannot be opened", [] { sim::W().refuseOpenProcess = true; }, false, false, 0},
        {"the hook cannot be installed", [] { sim::W().refuseHook = true; }, false, false, 1},
        {"the block cannot be created", [] { sim::W().refuseMapping = true; }, true, true, 1},
        {"no view of the block can be mapped", [] { sim::W().refuseView = true; }, true, true, 2},
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!first) NextRow();
        first = false;
        sim::SetMenuBar(sim::W().hostWindow, Bar(Sub("&File", {}), {Item(Command(), 505)}, {}));
        // Set before Start, so each failure hits either the start or the publishing at the first
        // window.
        c.fail();
        Start();
        EXPECT_EQ(HooksOnHostThread(), c.hookInstalled ? 1u : 0u);
        EXPECT_EQ(publisherHook != nullptr, c.hookInstalled);
        EXPECT_TRUE(sim::OpenKernelHandles().empty()) << "after start:" << Joined(sim::OpenKernelHandles());

        sim::OpenDocumentWindow();
        // Whenever the hook was installed, the search ran and wrote 505, even if making the block
        // then failed.
        EXPECT_EQ(publishedMenuId, c.searched ? 505u : kSentinelId);
        EXPECT_EQ(HooksOnHostThread(), 0u) << "removed whether or not publishing worked";
        EXPECT_EQ(publisherHook, nullptr);
        EXPECT_EQ(publisherMapping, nullptr);
        EXPECT_TRUE(sim::SharedBlockNames().empty());
        EXPECT_TRUE(sim::OpenKernelHandles().empty())
            << "after publishing:" << Joined(sim::OpenKernelHandles());
        EXPECT_EQ(sim::MappedViews(), 0u);

        StopMenuPublisher();
        // The count is taken after Stop, so any handle kept until termination would also show
        // here.
        EXPECT_EQ(Count(sim::W().win32Calls, "CloseHandle"), c.closeHandles);
        // No failure shows a message box or any other UI.
        EXPECT_TRUE(sim::W().ui.empty()) << "nothing is shown";
    }
}

}  // namespace

// The simulated keyboard in the module's dialogs does what Wine's dialog
// manager and controls do with the same keys: each table is a sequence of
// key presses in one dialog, with where the focus went, which push button
// showed as the default, what the focused control held and every
// WM_COMMAND and WM_NOTIFY the procedure got, as a probe program pressing
// the same keys with SendInput saw them under Wine 8.
//
// The dialogs run over the probe procedure of probe_dialog.h, which fills
// the font list and the origin combo box as the options dialog does.
#include <optional>
#include <string>
#include <vector>

#include "probe_dialog.h"
#include "sim_fixture.h"

namespace {

namespace vk = model::vk;

constexpr int32_t kSelEndOk = 9;  // CBN_SELENDOK
const int32_t kDeltaPos = static_cast<int32_t>(UDN_DELTAPOS);

// A key press, or characters typed.
struct Press {
    model::KeyPress key;
    std::string typed;
};
Press Key(uint8_t key) { return Press{{key, false, false}, {}}; }
Press ShiftTab() { return Press{{vk::kTab, true, false}, {}}; }
Press Alt(char letter) { return Press{{static_cast<uint8_t>(letter), false, true}, {}}; }
Press Typed(const char* text) { return Press{{}, text}; }

std::string Name(const Press& press) {
    if (!press.typed.empty()) return "typing \"" + press.typed + "\"";
    std::string name = press.key.alt ? "Alt+" : press.key.shift ? "Shift+" : "";
    return name + "key " + std::to_string(press.key.key);
}

// What one press leaves: the focused control, the notices, and optionally
// the push button shown as default, the focused edit field's text and
// selection, or the focused list's or combo box's selection.
struct Step {
    Press press;
    int32_t focus;
    std::vector<Notice> notices = {};
    int32_t defaultShown = 0;  // 0: not looked at
    const char* text = nullptr;
    int32_t selectionStart = -1, selectionEnd = -1;
    int32_t entry = -2;  // -2: not looked at
};

Notice Command(int32_t id, int32_t code = kClicked) { return Notice{WM_COMMAND, id, code}; }
Notice Delta(int32_t id, int32_t position, int32_t delta) {
    return Notice{WM_NOTIFY, id, kDeltaPos, position, delta};
}
Notice ComboChange() { return Command(120, kSelEndOk); }

int32_t DefaultShown(HWND dialog) {
    for (HWND child : sim::FindDialog(dialog)->controls) {
        const sim::Control& control = sim::W().controls.at(child);
        if (control.kind == sim::Control::PushButton && (control.style & 0xF) == 1) return control.id;
    }
    return 0;
}

void PerformSteps(HWND dialog, const std::vector<Step>& steps) {
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        SCOPED_TRACE("step " + std::to_string(i) + ": " + Name(step.press));
        notices.clear();
        sim::UserOutcome outcome;
        if (step.press.typed.empty()) {
            outcome = sim::PressKey(dialog, step.press.key);
        } else {
            for (char c : step.press.typed) outcome = sim::TypeKey(dialog, c);
        }
        ASSERT_EQ(outcome.action, sim::UserAction::Performed) << outcome.why;
        EXPECT_EQ(notices, step.notices) << Describe(notices);
        // A press that closes the dialog ends the sequence.
        if (!sim::FindDialog(dialog)->open) return;
        EXPECT_EQ(sim::FindDialog(dialog)->focus, step.focus);
        if (step.defaultShown != 0) {
            EXPECT_EQ(DefaultShown(dialog), step.defaultShown);
        }
        const sim::Control* focused = sim::FindControl(dialog, step.focus);
        if (step.text != nullptr) {
            ASSERT_NE(focused, nullptr);
            EXPECT_EQ(focused->text, step.text);
            EXPECT_EQ(focused->selectionStart, step.selectionStart);
            EXPECT_EQ(focused->selectionEnd, step.selectionEnd);
        }
        if (step.entry != -2) {
            ASSERT_NE(focused, nullptr);
            EXPECT_EQ(focused->selection, step.entry);
        }
    }
}

// The options dialog as the probe opens it: the font sizes with 14
// selected, the origin names with Always, page ranges 1 to 3, both first
// radio buttons checked, every control enabled.
void InOptionsDialog(const std::function<void(HWND)>& act) {
    probeEntries =
        ProbeEntries{{"8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "26", "28", "36", "48"},
                     {"Never", "Always", "On Odd Pages", "On Even Pages"},
                     5,
                     1};
    InDialog([&act](HWND dialog) {
        const LPARAM oneToThree = (1 << 16) | 3;
        SendMessageA(GetDlgItem(dialog, 122), UDM_SETRANGE, 0, oneToThree);
        SendMessageA(GetDlgItem(dialog, 123), UDM_SETRANGE, 0, oneToThree);
        HostSetControl(dialog, 110, EditInteger, 1, HostInterfaceVersion);
        HostSetControl(dialog, 112, EditInteger, 3, HostInterfaceVersion);
        HostSetControl(dialog, 115, EditInteger, 0, HostInterfaceVersion);
        HostSetControl(dialog, 117, EditInteger, 72, HostInterfaceVersion);
        HostSetControl(dialog, 105, RadioState, 1, HostInterfaceVersion);
        HostSetControl(dialog, 108, RadioState, 1, HostInterfaceVersion);
        act(dialog);
    });
    probeEntries = ProbeEntries{};
}

}  // namespace

using SimKeyboardTest = SimTest;

// Tab and Shift+Tab follow WS_TABSTOP in template order round the end, from
// the list where the focus opens; an edit field reached has all its text
// selected; a push button reached shows as the default, any other control
// shows OK again. Enter on Cancel, shown as default, is Cancel.
TEST_F(SimKeyboardTest, TabMovesAlongTheTabStopsAndThePushButtonsShowAsDefault) {
    const std::vector<Step> steps = {
        {Key(vk::kTab), 105, {}, 1},
        {Key(vk::kTab), 108, {}, 1},
        {Key(vk::kTab), 110, {}, 1, "1", 0, 1},
        {Key(vk::kTab), 112, {}, 1, "3", 0, 1},
        {Key(vk::kTab), 115, {}, 1, "0", 0, 1},
        {Key(vk::kTab), 117, {}, 1, "72", 0, 2},
        {Key(vk::kTab), 118, {}, 1},
        {Key(vk::kTab), 120, {}, 1},
        {Key(vk::kTab), 1, {}, 1},
        {Key(vk::kTab), 2, {}, 2},
        {Key(vk::kTab), 121, {}, 121},
        {Key(vk::kTab), 103, {}, 1},
        {ShiftTab(), 121, {}, 121},
        {ShiftTab(), 2, {}, 2},
        {Key(vk::kReturn), 2, {Command(IDCANCEL)}},
    };
    InOptionsDialog([&steps](HWND dialog) { PerformSteps(dialog, steps); });
}

// Hidden controls are skipped as Wine's dialog manager skips them: the
// extra choices hidden are no tab stops and their letters reach nothing
// (Alt+E fits no shown control); shown, Tab reaches them between the
// origin's up-down and OK, each letter clicks its box, and Space clicks the
// focused one. A box hidden with the focus leaves the dialog without a
// focused control.
TEST_F(SimKeyboardTest, HiddenControlsAreNoTabStopsAndTheirLettersReachNothing) {
    InOptionsDialog([](HWND dialog) {
        ShowWindow(GetDlgItem(dialog, 127), SW_HIDE);
        ShowWindow(GetDlgItem(dialog, 128), SW_HIDE);
        PerformSteps(dialog, {{Alt('A'), 118, {Command(118)}, 1},
                              {Key(vk::kTab), 120, {}, 1},
                              {Key(vk::kTab), 1, {}, 1},
                              {Typed("e"), 1, {}, 1},
                              {ShiftTab(), 120, {}, 1}});
        const sim::UserOutcome unfit = sim::PressKey(dialog, {'E', false, true});
        EXPECT_EQ(unfit.action, sim::UserAction::Unfit);
        EXPECT_EQ(unfit.why, "no control of dialog 20128 underlines the letter E");

        ShowWindow(GetDlgItem(dialog, 127), SW_SHOW);
        ShowWindow(GetDlgItem(dialog, 128), SW_SHOW);
        PerformSteps(dialog, {{Key(vk::kTab), 127, {}, 1},
                              {Key(vk::kSpace), 127, {Command(127)}, 1},
                              {Key(vk::kTab), 128, {}, 1},
                              {Key(vk::kTab), 1, {}, 1},
                              {ShiftTab(), 128, {}, 1},
                              {Alt('E'), 127, {Command(127)}, 1},
                              {Typed("b"), 128, {Command(128)}, 1},
                              {Alt('B'), 128, {Command(128)}, 1}});
        EXPECT_FALSE(sim::FindControl(dialog, 127)->checked) << "ticked, unticked";
        EXPECT_FALSE(sim::FindControl(dialog, 128)->checked) << "ticked, unticked";

        EXPECT_EQ(ShowWindow(GetDlgItem(dialog, 128), SW_HIDE), TRUE) << "it was shown";
        EXPECT_EQ(sim::FindDialog(dialog)->focus, 0);
    });
}

// The system menu as a probe program under Wine 8 saw it, with its
// "M&ore choices" (0x0120) after a separator: each row a sequence of
// presses in the options dialog from the font list, with every command the
// procedure got and where the menu was left.
TEST_F(SimKeyboardTest, AltSpaceOpensTheSystemMenuWhichTakesTheKeysUntilItCloses) {
    const Notice keyMenu{WM_SYSCOMMAND, 0xF100, 0};
    const Notice more{WM_SYSCOMMAND, 0x0120, 0};
    using State = sim::SystemMenuState;
    struct Row {
        const char* name;
        std::vector<Press> presses;
        std::vector<Notice> notices;
        State state;
        int32_t highlight = 0;  // while open
        int32_t focus = 103;
    };
    const Press altSpace{{vk::kSpace, false, true}, {}};
    const Row rows[] = {
        {"Alt+Space opens it at its first item", {altSpace}, {keyMenu}, State::Open, 0},
        {"its letter picks More choices", {altSpace, Typed("o")}, {keyMenu, more}, State::Closed},
        {"in either case", {altSpace, Typed("O")}, {keyMenu, more}, State::Closed},
        {"Up from the first goes round to the last; Enter picks it",
         {altSpace, Key(vk::kUp), Key(vk::kReturn)},
         {keyMenu, more},
         State::Closed},
        {"Space picks as Enter does",
         {altSpace, Key(vk::kEnd), Key(vk::kSpace)},
         {keyMenu, more},
         State::Closed},
        {"Enter on the grayed Restore closes it, nothing picked",
         {altSpace, Key(vk::kReturn)},
         {keyMenu},
         State::Closed},
        {"so does Restore's letter", {altSpace, Typed("r")}, {keyMenu}, State::Closed},
        {"Down skips the separators and goes round the end",
         {altSpace, Key(vk::kDown), Key(vk::kDown), Key(vk::kDown), Key(vk::kDown), Key(vk::kDown),
          Key(vk::kDown), Key(vk::kDown), Key(vk::kDown)},
         {keyMenu},
         State::Open,
         1},
        {"End and Home", {altSpace, Key(vk::kEnd)}, {keyMenu}, State::Open, 8},
        {"Home", {altSpace, Key(vk::kUp), Key(vk::kHome)}, {keyMenu}, State::Open, 0},
        {"Left and Right open it again at its first item",
         {altSpace, Key(vk::kDown), Key(vk::kRight)},
         {keyMenu},
         State::Open,
         0},
        {"a letter no item underlines, Tab, Page Down, Backspace and Delete do nothing",
         {altSpace, Key(vk::kDown), Typed("z"), Typed("1"), Key(vk::kTab), Key(vk::kNext), Key(vk::kBack),
          Key(vk::kDelete)},
         {keyMenu},
         State::Open,
         1},
        {"Esc closes it but keeps its title", {altSpace, Key(vk::kEscape)}, {keyMenu}, State::TitleOnly},
        {"there Tab and a letter do nothing",
         {altSpace, Key(vk::kEscape), Key(vk::kTab), Typed("o")},
         {keyMenu},
         State::TitleOnly},
        {"a second Esc ends it", {altSpace, Key(vk::kEscape), Key(vk::kEscape)}, {keyMenu}, State::Closed},
        {"Down on the title opens it again",
         {altSpace, Key(vk::kEscape), Key(vk::kDown)},
         {keyMenu},
         State::Open,
         0},
        {"so does Enter", {altSpace, Key(vk::kEscape), Key(vk::kReturn)}, {keyMenu}, State::Open, 0},
        {"Alt with a letter ends it and goes to the dialog",
         {altSpace, Key(vk::kDown), Alt('A')},
         {keyMenu, Command(118)},
         State::Closed,
         0,
         118},
        {"Alt+Space opens it again",
         {altSpace, Key(vk::kDown), altSpace},
         {keyMenu, keyMenu},
         State::Open,
         0},
        {"Close's letter is the dialog's Cancel",
         {altSpace, Typed("c")},
         {keyMenu, {WM_SYSCOMMAND, 0xF060, 0}, Command(2)},
         State::Closed},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        sim::Reset();
        InOptionsDialog([&row](HWND dialog) {
            for (const Press& press : row.presses) {
                SCOPED_TRACE(Name(press));
                sim::UserOutcome outcome;
                if (press.typed.empty()) {
                    outcome = sim::PressKey(dialog, press.key);
                } else {
                    for (char c : press.typed) outcome = sim::TypeKey(dialog, c);
                }
                ASSERT_EQ(outcome.action, sim::UserAction::Performed) << outcome.why;
            }
            EXPECT_EQ(notices, row.notices) << Describe(notices);
            const sim::DialogWindow& window = *sim::FindDialog(dialog);
            if (!window.open) return;
            EXPECT_EQ(window.menuState, row.state);
            if (row.state == State::Open) {
                EXPECT_EQ(window.menuHighlight, row.highlight);
            }
            EXPECT_EQ(window.focus, row.focus);
        });
    }
}

// A click reaches its control and ends the menu; picking Move, which would
// move the dialog with the keyboard, is more than the simulation does.
TEST_F(SimKeyboardTest, TheSystemMenuEndsAtAClickAndMoveIsNotSimulated) {
    InOptionsDialog([](HWND dialog) {
        ASSERT_EQ(sim::PressKey(dialog, {vk::kSpace, false, true}).action, sim::UserAction::Performed);
        ASSERT_EQ(sim::ClickControl(dialog, 118).action, sim::UserAction::Performed);
        EXPECT_EQ(sim::FindDialog(dialog)->menuState, sim::SystemMenuState::Closed);
        EXPECT_EQ(notices.back(), Command(118));

        ASSERT_EQ(sim::PressKey(dialog, {vk::kSpace, false, true}).action, sim::UserAction::Performed);
        const sim::UserOutcome move = sim::TypeKey(dialog, 'm');
        EXPECT_EQ(move.action, sim::UserAction::Unfit);
        EXPECT_EQ(move.why, "moving the dialog from its system menu is not simulated");
    });
}

// Arrow keys on controls that do not take them move within the group, the
// last group running on round the end over the controls before the first
// WS_GROUP; an auto radio button reached unchecked is clicked; a group box,
// a static text or an up-down control just gets the focus.
TEST_F(SimKeyboardTest, ArrowsMoveWithinTheGroupAndClickTheRadioButtonsReached) {
    const std::vector<Step> steps = {
        {ShiftTab(), 121, {}, 121},
        {Key(vk::kRight), 101, {}, 1},
        {Key(vk::kRight), 102, {}, 1},
        {Key(vk::kRight), 103, {}, 1},
        {Alt('T'), 105, {Command(105)}},
        {Key(vk::kLeft), 107},
        {Key(vk::kLeft), 106, {Command(106)}},
        {Key(vk::kRight), 107},
        {Key(vk::kRight), 105, {Command(105)}},
        {Alt('P'), 108, {Command(108)}},
        {Key(vk::kDown), 109, {Command(109)}},
        {Key(vk::kDown), 110, {}, 0, "1", 0, 1},
        {Alt('A'), 118, {Command(118)}},
        {Key(vk::kRight), 119},
        {Key(vk::kLeft), 118},
        {Key(vk::kLeft), 125},
        {Key(vk::kLeft), 117, {}, 0, "72", 0, 2},
        {Key(vk::kLeft), 117, {}, 0, "72", 1, 1},
    };
    InOptionsDialog([&steps](HWND dialog) { PerformSteps(dialog, steps); });
}

// A list box moves with every key, telling LBN_SELCHANGE even where the
// selection stays; its page is the 16 entries its height holds. The combo
// box's Up and Down belong to its up-down (UDS_ARROWKEYS); its other keys
// move its list, a page of 3 entries, with CBN_SELENDOK and CBN_SELCHANGE.
// A typed character goes to the next entry that starts with it.
TEST_F(SimKeyboardTest, ListsMoveWithTheKeysAndTheComboBoxesArrowsAreItsUpDowns) {
    const Notice listChange = Command(103, kSelChange);
    const std::vector<Notice> comboChange = {ComboChange(), Command(120, kSelChange)};
    const std::vector<Step> steps = {
        {Key(vk::kDown), 103, {listChange}, 0, nullptr, -1, -1, 6},
        {Key(vk::kUp), 103, {listChange}, 0, nullptr, -1, -1, 5},
        {Key(vk::kHome), 103, {listChange}, 0, nullptr, -1, -1, 0},
        {Key(vk::kUp), 103, {listChange}, 0, nullptr, -1, -1, 0},
        {Key(vk::kEnd), 103, {listChange}, 0, nullptr, -1, -1, 14},
        {Key(vk::kDown), 103, {listChange}, 0, nullptr, -1, -1, 14},
        {Key(vk::kPrior), 103, {listChange}, 0, nullptr, -1, -1, 0},
        {Key(vk::kNext), 103, {listChange}, 0, nullptr, -1, -1, 14},
        {Key(vk::kLeft), 103, {listChange}, 0, nullptr, -1, -1, 13},
        {Key(vk::kRight), 103, {listChange}, 0, nullptr, -1, -1, 14},
        {Typed("2"), 103, {listChange}, 0, nullptr, -1, -1, 8},
        {Typed("1"), 103, {listChange}, 0, nullptr, -1, -1, 2},
        {Key(vk::kSpace), 103, {}, 0, nullptr, -1, -1, 2},
        {Alt('I'), 120, {}, 0, nullptr, -1, -1, 1},
        {Key(vk::kDown), 120, {Delta(126, 0, 1)}, 0, nullptr, -1, -1, 1},
        {Key(vk::kDown), 120, {Delta(126, 1, 1)}, 0, nullptr, -1, -1, 1},
        {Key(vk::kUp), 120, {Delta(126, 2, -1)}, 0, nullptr, -1, -1, 1},
        {Key(vk::kHome), 120, comboChange, 0, nullptr, -1, -1, 0},
        {Key(vk::kEnd), 120, comboChange, 0, nullptr, -1, -1, 3},
        {Key(vk::kPrior), 120, comboChange, 0, nullptr, -1, -1, 1},
        {Key(vk::kNext), 120, comboChange, 0, nullptr, -1, -1, 3},
        {Key(vk::kLeft), 120, comboChange, 0, nullptr, -1, -1, 2},
        {Key(vk::kRight), 120, comboChange, 0, nullptr, -1, -1, 3},
        {Typed("o"), 120, comboChange, 0, nullptr, -1, -1, 2},
        {Typed("a"), 120, comboChange, 0, nullptr, -1, -1, 1},
        {Key(vk::kSpace), 120, {}, 0, nullptr, -1, -1, 1},
    };
    InOptionsDialog([&steps](HWND dialog) { PerformSteps(dialog, steps); });
}

// An edit field moves its caret and edits where it stands, each change
// with EN_CHANGE; Up and Down are its up-down's, one step of it, the
// page fields' (UDS_SETBUDDYINT, 1 to 3) written into them; a digits-only
// field drops other characters and stops at its text limit. Checking a
// radio button gives it its group's tab stop: Tab reaches Selected pages,
// once checked, and no longer All pages.
TEST_F(SimKeyboardTest, EditFieldsTakeTheCaretKeysAndTheirUpDownsTheArrows) {
    const Notice hChange = Command(115, kEditChange);
    const Notice pageChange = Command(110, kEditChange);
    const std::vector<Step> steps = {
        {Alt('H'), 115, {}, 0, "0", 0, 1},
        {Key(vk::kUp), 115, {Delta(124, 0, -1)}, 0, "0", 0, 1},
        {Key(vk::kDown), 115, {Delta(124, 0, 1)}, 0, "0", 0, 1},
        {Key(vk::kHome), 115, {}, 0, "0", 0, 0},
        {Typed("95"), 115, {hChange, hChange}, 0, "950", 2, 2},
        {Key(vk::kEnd), 115, {}, 0, "950", 3, 3},
        {Key(vk::kLeft), 115, {}, 0, "950", 2, 2},
        {Key(vk::kBack), 115, {hChange}, 0, "90", 1, 1},
        {Typed("x"), 115, {hChange}, 0, "9x0", 2, 2},
        {Key(vk::kDelete), 115, {hChange}, 0, "9x", 2, 2},
        {Key(vk::kDelete), 115, {}, 0, "9x", 2, 2},
        {Alt('S'), 109, {Command(109)}},
        {ShiftTab(), 105, {}},
        {Key(vk::kTab), 109, {}},
        {Key(vk::kTab), 110, {}, 0, "1", 0, 1},
        {Key(vk::kUp), 110, {Delta(122, 1, 1)}, 0, "2", 0, 0},
        {Key(vk::kUp), 110, {Delta(122, 2, 1)}, 0, "3", 0, 0},
        {Key(vk::kUp), 110, {Delta(122, 3, 1)}, 0, "3", 0, 0},
        {Key(vk::kEnd), 110, {}, 0, "3", 1, 1},
        {Typed("a9b7"), 110, {pageChange, pageChange}, 0, "397", 3, 3},
        {Typed("5"), 110, {}, 0, "397", 3, 3},
    };
    InOptionsDialog([&steps](HWND dialog) {
        SendMessageA(GetDlgItem(dialog, 110), EM_LIMITTEXT, 3, 0);
        PerformSteps(dialog, steps);
    });
}

// The confirmation has no Cancel: Esc sends IDCANCEL all the same, which
// the procedure may pass over. Enter presses the focused push button when
// it shows as default, else the template's default, Yes. A letter typed on
// a control that takes no characters is an underlined letter, as with Alt.
TEST_F(SimKeyboardTest, EscEnterAndLettersInTheConfirmation) {
    const std::vector<Step> steps = {
        {Key(vk::kEscape), 6, {Command(IDCANCEL)}, 6},
        {Key(vk::kTab), 7, {}, 7},
        {Key(vk::kTab), 130, {}, 6},
        {Key(vk::kTab), 6, {}, 6},
        {Key(vk::kRight), 7, {}, 7},
        {Key(vk::kRight), 130, {}, 6},
        {Key(vk::kLeft), 7, {}, 7},
        {Key(vk::kDown), 130, {}, 6},
        {Key(vk::kReturn), 130, {Command(6)}, 6},
        {Key(vk::kUp), 7, {}, 7},
        {Typed("d"), 130, {Command(130)}, 7},
        {Key(vk::kSpace), 130, {Command(130)}, 7},
        {Alt('D'), 130, {Command(130)}, 7},
        {Typed("y"), 6, {Command(6)}, 7},
        {Key(vk::kReturn), 6, {Command(6)}, 7},
    };
    InDialog([&steps](HWND dialog) { PerformSteps(dialog, steps); }, kConfirmDialog);
}

// Alt with a letter that no control underlines fits no user; one that only
// disabled controls underline cannot be pressed to any effect; a closed
// dialog takes no keys.
TEST_F(SimKeyboardTest, AltLettersNoControlTakesAndClosedDialogs) {
    HWND closed = nullptr;
    InOptionsDialog([&closed](HWND dialog) {
        closed = dialog;
        const sim::UserOutcome unfit = sim::PressKey(dialog, {'Q', false, true});
        EXPECT_EQ(unfit.action, sim::UserAction::Unfit);
        EXPECT_EQ(unfit.why, "no control of dialog 20128 underlines the letter Q");
        for (int32_t id : {116, 117, 125}) HostEnableControl(dialog, id, 0, HostInterfaceVersion);
        EXPECT_EQ(sim::PressKey(dialog, {'V', false, true}).action, sim::UserAction::Disabled);
        EXPECT_EQ(sim::FindDialog(dialog)->focus, 103) << "the focus stays where it was";
        EXPECT_TRUE(notices.empty()) << Describe(notices);
    });
    EXPECT_EQ(sim::PressKey(closed, {vk::kTab, false, false}).action, sim::UserAction::DialogClosed);
    EXPECT_EQ(sim::TypeKey(closed, 'a').action, sim::UserAction::DialogClosed);
}

// The underlined letter is the one after a lone ampersand; "&&" shows an
// ampersand and underlines nothing.
TEST(MnemonicTest, TheLetterAfterALoneAmpersand) {
    struct Row {
        const char* text;
        std::optional<char> letter;
    };
    const Row rows[] = {
        {"&Yes", 'Y'},
        {"R&ight margin origin", 'i'},
        {"Fish && &Chips", 'C'},
        {"Fish && Chips", std::nullopt},
        {"Trailing&", std::nullopt},
        {"", std::nullopt},
        {"&&&x", 'x'},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(model::Mnemonic(row.text), row.letter);
    }
    EXPECT_TRUE(model::MnemonicMatches("R&ight margin origin", 'I'));
    EXPECT_TRUE(model::MnemonicMatches("&Yes", 'y'));
    EXPECT_FALSE(model::MnemonicMatches("&Yes", 'n'));
}

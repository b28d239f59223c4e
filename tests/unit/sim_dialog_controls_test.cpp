// The simulated dialog controls behave as Win32's do where the module's
// dialogs rely on them: auto radio buttons clear only their own group, auto
// check boxes toggle, edit fields keep digits alone under ES_NUMBER and no
// more than their text limit, up-down controls report an iDelta that follows
// their range and write their buddy only under UDS_SETBUDDYINT, disabled
// controls refuse the user, and measurement fields show and read EVPUs in
// the document's unit.
//
// The controls are those of the options dialog's template, run with a probe
// procedure in place of the module's, which only notes what reaches it
// (probe_dialog.h).
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/host_services.h"
#include "probe_dialog.h"
#include "sim_fixture.h"

namespace {

// Control IDs from the options dialog's template. Each up-down's buddy is listed in
// EachUpDownsBuddyIsTheControlBeforeIt.
constexpr int32_t kFontList = 103;
constexpr int32_t kStaffLines = 105;
constexpr int32_t kSystemBounds = 106;
constexpr int32_t kAllPages = 108;
constexpr int32_t kSelectedPages = 109;
constexpr int32_t kFirstPage = 110;
constexpr int32_t kLastPage = 112;
constexpr int32_t kHField = 115;
constexpr int32_t kVField = 117;
constexpr int32_t kAutoBox = 118;
constexpr int32_t kCombo = 120;
constexpr int32_t kFirstPageSpin = 122;
constexpr int32_t kLastPageSpin = 123;
constexpr int32_t kHSpin = 124;
constexpr int32_t kVSpin = 125;
constexpr int32_t kComboSpin = 126;

// A missing control records a test failure instead of crashing, and hands back one shared default
// Control so the checks that follow still run. Writes to it persist across calls.
sim::Control& ControlOf(HWND dialog, int32_t id) {
    sim::Control* control = sim::FindControl(dialog, id);
    EXPECT_NE(control, nullptr) << "control " << id;
    static sim::Control none;
    return control == nullptr ? none : *control;
}

// Maps the flag to 1 or 0 for the host's enable service and passes the interface version, as Get
// and Set below also do.
void Enable(HWND dialog, int32_t id, bool enabled) {
    HostEnableControl(dialog, id, enabled ? 1 : 0, HostInterfaceVersion);
}

int32_t Get(HWND dialog, int32_t id, ControlKind kind) {
    return HostGetControl(dialog, id, kind, HostInterfaceVersion);
}

void Set(HWND dialog, int32_t id, ControlKind kind, int32_t value) {
    HostSetControl(dialog, id, kind, value, HostInterfaceVersion);
}

// Turns an outcome into its name, so EXPECT_STREQ failures print something readable. Any value
// outside the enum gives "?".
const char* ActionName(sim::UserAction action) {
    switch (action) {
        case sim::UserAction::Performed: return "Performed";
        case sim::UserAction::DialogClosed: return "DialogClosed";
        case sim::UserAction::Disabled: return "Disabled";
        case sim::UserAction::Hidden: return "Hidden";
        case sim::UserAction::Unfit: return "Unfit";
    }
    return "?";
}

}  // namespace

using SimDialogControlsTest = SimTest;

// 105 and 106 form one group, 108 and 109 another that runs on to the end
// of the dialog (no later control starts a group) and holds check box 118,
// which a radio click leaves alone.
TEST_F(SimDialogControlsTest, AutoRadioClickClearsOnlyItsOwnGroup) {
    struct Row {
        const char* name;
        std::vector<int32_t> clicks;
        bool staffLines, systemBounds, allPages, selectedPages;
    };
    const Row rows[] = {
        {"106", {kSystemBounds}, false, true, true, false},
        {"109", {kSelectedPages}, true, false, false, true},
        {"106 then 105", {kSystemBounds, kStaffLines}, true, false, true, false},
        {"109 then 106: each group keeps its own", {kSelectedPages, kSystemBounds}, false, true, false, true},
        {"105, already checked, stays checked", {kStaffLines}, true, false, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string("clicks on ") + row.name);
        sim::Reset();
        InDialog([&row](HWND dialog) {
            // Before any click, 105, 108 and the check box 118 are set. Each radio group thus has
            // one checked button, and 118 lies inside the second group. Tracing "109 then 106":
            // 109 clears 108 in its group, 106 clears 105 in the other, and 109 stays checked.
            Set(dialog, kStaffLines, RadioState, 1);
            Set(dialog, kAllPages, RadioState, 1);
            Set(dialog, kAutoBox, CheckState, 1);
            std::vector<Notice> expected;
            for (int32_t id : row.clicks) {
                EXPECT_EQ(sim::ClickControl(dialog, id).action, sim::UserAction::Performed);
                // Every click sends one WM_COMMAND with kClicked to the probe, even a click on the
                // already checked 105, and the expected notices grow to match.
                EXPECT_EQ(sim::FindDialog(dialog)->focus, id) << "a click gives the button the focus";
                expected.push_back({WM_COMMAND, id, kClicked});
            }
            EXPECT_EQ(ControlOf(dialog, kStaffLines).checked, row.staffLines);
            EXPECT_EQ(ControlOf(dialog, kSystemBounds).checked, row.systemBounds);
            EXPECT_EQ(ControlOf(dialog, kAllPages).checked, row.allPages);
            EXPECT_EQ(ControlOf(dialog, kSelectedPages).checked, row.selectedPages);
            EXPECT_TRUE(ControlOf(dialog, kAutoBox).checked);
            // The host reads a radio button's state with either kind.
            EXPECT_EQ(Get(dialog, kSystemBounds, RadioState), row.systemBounds ? 1 : 0);
            EXPECT_EQ(Get(dialog, kSystemBounds, CheckState), row.systemBounds ? 1 : 0);
            // The probe noted each click and nothing else, so the notices must equal one entry per
            // click in click order.
            EXPECT_EQ(notices, expected) << Describe(notices);
        });
        ExpectNoViolations();
    }
}

TEST_F(SimDialogControlsTest, AutoCheckBoxTogglesOnEachClickAndReadsAsZeroOrOne) {
    InDialog([](HWND dialog) {
        std::vector<int32_t> states;
        // The box starts unticked, so three clicks read 1, 0, 1. Each click also sends its own
        // notice.
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(sim::ClickControl(dialog, kAutoBox).action, sim::UserAction::Performed);
            states.push_back(Get(dialog, kAutoBox, CheckState));
        }
        EXPECT_EQ(states, (std::vector<int32_t>{1, 0, 1}));
        EXPECT_EQ(notices, (std::vector<Notice>(3, Notice{WM_COMMAND, kAutoBox, kClicked})))
            << Describe(notices);

        // Any nonzero value ticks the box; the host then reports 1.
        Set(dialog, kAutoBox, CheckState, 2);
        EXPECT_EQ(Get(dialog, kAutoBox, CheckState), 1);
        Set(dialog, kAutoBox, CheckState, 0);
        EXPECT_EQ(Get(dialog, kAutoBox, CheckState), 0);
    });
}

// Typing replaces the text with what the field takes; EditInteger reads
// the whole text as a signed integer or answers 0.
TEST_F(SimDialogControlsTest, TypingKeepsWhatTheFieldTakes) {
    struct Row {
        const char* name;
        int32_t field;
        int limit;  // sent with EM_LIMITTEXT; -1 sends none
        const char* typed;
        const char* shown;
        int32_t integer;
    };
    // Digits-only fields (110 and 112) drop every non-digit, including '-', before the limit
    // applies. "a1b2c3d4" thus keeps 1234 and the limit of 3 cuts it to 123. Free fields keep any
    // character and only cut at the limit. EditInteger needs the whole text, blanks aside, to be
    // an int32, so "-1000.9", "nan" and overflow read as 0. A limit of 0 leaves the length
    // unlimited.
    const Row rows[] = {
        {"digits field without a limit keeps only digits", kFirstPage, -1, "12a3", "123", 123},
        {"digits field, limit 3", kFirstPage, 3, "1234", "123", 123},
        {"digits field drops the sign", kFirstPage, 3, "-5", "5", 5},
        {"dropped characters do not count against the limit", kFirstPage, 3, "a1b2c3d4", "123", 123},
        {"digits field, limit 3, 999", kLastPage, 3, "999", "999", 999},
        {"empty text reads as 0", kFirstPage, 3, "", "", 0},
        {"free field, limit 7, keeps a decimal", kHField, 7, "-1000.9", "-1000.9", 0},
        {"free field, limit 7, cuts the eighth character", kHField, 7, "12345678", "1234567", 1234567},
        {"free field keeps letters", kVField, 7, "nan", "nan", 0},
        {"blanks around an integer", kHField, -1, " -42 ", " -42 ", -42},
        {"beyond int32 reads as 0", kHField, -1, "99999999999", "99999999999", 0},
        {"limit 0 means no limit", kHField, 0, "123456789012", "123456789012", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        sim::Reset();
        InDialog([&row](HWND dialog) {
            // -1 sends no EM_LIMITTEXT, so the field keeps its own limit.
            if (row.limit >= 0) {
                SendMessageA(GetDlgItem(dialog, row.field), EM_LIMITTEXT, static_cast<WPARAM>(row.limit), 0);
            }
            EXPECT_EQ(sim::TypeText(dialog, row.field, row.typed).action, sim::UserAction::Performed);
            const sim::Control& field = ControlOf(dialog, row.field);
            EXPECT_EQ(field.text, row.shown);
            EXPECT_EQ(Get(dialog, row.field, EditInteger), row.integer);
            EXPECT_EQ(sim::FindDialog(dialog)->focus, row.field);
            EXPECT_FALSE(field.AllTextSelected()) << "the caret ends after the typed text";
            // One notice for the whole typed string, however many characters it holds.
            EXPECT_EQ(notices, (std::vector<Notice>{{WM_COMMAND, row.field, kEditChange}}))
                << Describe(notices);
        });
        ExpectNoViolations();
    }
}

TEST_F(SimDialogControlsTest, EditIntegerWritesDecimalTextAndSelectAllSelectsIt) {
    InDialog([](HWND dialog) {
        // Setting -5 puts the sign into a digits-only field, because the digits filter applies to
        // typing alone.
        Set(dialog, kLastPage, EditInteger, -5);
        EXPECT_EQ(ControlOf(dialog, kLastPage).text, "-5");
        EXPECT_EQ(Get(dialog, kLastPage, EditInteger), -5);
        EXPECT_FALSE(ControlOf(dialog, kLastPage).AllTextSelected()) << "setting the text selects nothing";
        // A start of 0 and an end of -1 select the whole text.
        SendMessageA(GetDlgItem(dialog, kLastPage), EM_SETSEL, 0, -1);
        EXPECT_TRUE(ControlOf(dialog, kLastPage).AllTextSelected());
    });
}

// Win32's default range runs from 100 down to 0, so the up arrow proposes
// -1; a range set with UDM_SETRANGE (upper end in the low word, lower end
// in the high word) that rises makes it +1. Only UDS_SETBUDDYINT controls
// take their position from the buddy and write it back, within the range.
// The click takes the focus to a buddy that is an edit field and leaves all
// of its text selected; a combo box buddy does not take it.
TEST_F(SimDialogControlsTest, UpDownDeltaFollowsTheRangeAndOnlySetBuddyIntWritesTheBuddy) {
    struct Row {
        const char* name;
        int32_t upDown, buddy;
        LPARAM range;  // 0: the default range
        const char* before;
        bool up;
        int32_t position, delta;
        const char* after;
    };
    // Where the focus is when the arrow is clicked.
    static constexpr int32_t kFocusBefore = kFontList;
    // The high word holds the lower end. oneToFive is 1 to 5 and rises, so the up arrow gives +1.
    // fiveToOne runs from 5 down to 1, so the up arrow gives -1, and 3 becomes 2.
    const LPARAM oneToFive = (1 << 16) | 5;
    const LPARAM fiveToOne = (5 << 16) | 1;
    // Up-downs without UDS_SETBUDDYINT report position 0 and leave their buddy's text as typed.
    // Page up-downs read the buddy: with the default range, 50 and up give delta -1 and 49. At an
    // end of the range the delta is still reported, but the text stays at 5 or 1.
    const Row rows[] = {
        {"H up-down, default range, up", kHSpin, kHField, 0, "7", true, 0, -1, "7"},
        {"H up-down, default range, down", kHSpin, kHField, 0, "7", false, 0, 1, "7"},
        {"V up-down, default range, up", kVSpin, kVField, 0, "-3.5", true, 0, -1, "-3.5"},
        {"combo up-down, default range, down", kComboSpin, kCombo, 0, nullptr, false, 0, 1, nullptr},
        {"page up-down, default range, up lowers the number", kFirstPageSpin, kFirstPage, 0, "50", true, 50,
         -1, "49"},
        {"page up-down, 1..5, up", kFirstPageSpin, kFirstPage, oneToFive, "3", true, 3, 1, "4"},
        {"page up-down, 1..5, down", kLastPageSpin, kLastPage, oneToFive, "3", false, 3, -1, "2"},
        {"page up-down, 1..5, up at 5 stays", kLastPageSpin, kLastPage, oneToFive, "5", true, 5, 1, "5"},
        {"page up-down, 1..5, down at 1 stays", kFirstPageSpin, kFirstPage, oneToFive, "1", false, 1, -1,
         "1"},
        {"page up-down, 5 down to 1, up", kFirstPageSpin, kFirstPage, fiveToOne, "3", true, 3, -1, "2"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        sim::Reset();
        InDialog([&row](HWND dialog) {
            if (row.range != 0) SendMessageA(GetDlgItem(dialog, row.upDown), UDM_SETRANGE, 0, row.range);
            if (row.before != nullptr) sim::TypeText(dialog, row.buddy, row.before);
            // The focus is put on the list, so the test can see whether the click moved it.
            sim::FindDialog(dialog)->focus = kFocusBefore;
            // The notices from typing the starting text are dropped, so only the arrow's notice is
            // compared.
            notices.clear();

            EXPECT_EQ(sim::SpinUpDown(dialog, row.upDown, row.up).action, sim::UserAction::Performed);

            // Only an edit buddy takes the focus and has its text selected; a combo buddy leaves
            // the focus on the list.
            const bool editBuddy = ControlOf(dialog, row.buddy).kind == sim::Control::Edit;
            EXPECT_EQ(sim::FindDialog(dialog)->focus, editBuddy ? row.buddy : kFocusBefore);
            if (editBuddy) {
                EXPECT_TRUE(ControlOf(dialog, row.buddy).AllTextSelected());
            }

            // The notice carries the up-down's ID, UDN_DELTAPOS, the position read before the
            // change and the proposed delta.
            const Notice delta{WM_NOTIFY, row.upDown, static_cast<int32_t>(UDN_DELTAPOS), row.position,
                               row.delta};
            EXPECT_EQ(notices, std::vector<Notice>{delta}) << Describe(notices);
            if (row.after != nullptr) {
                EXPECT_EQ(ControlOf(dialog, row.buddy).text, row.after);
            }
        });
        ExpectNoViolations();
    }
}

// UDS_AUTOBUDDY takes the control just before the up-down in template order.
TEST_F(SimDialogControlsTest, EachUpDownsBuddyIsTheControlBeforeIt) {
    const std::map<int32_t, int32_t> buddies = {{kFirstPageSpin, kFirstPage},
                                                {kLastPageSpin, kLastPage},
                                                {kHSpin, kHField},
                                                {kVSpin, kVField},
                                                {kComboSpin, kCombo}};
    InDialog([&buddies](HWND dialog) {
        for (const auto& [upDown, buddy] : buddies) {
            SCOPED_TRACE("up-down " + std::to_string(upDown));
            // Each up-down's buddy must be the very window of the control before it, compared by
            // handle.
            EXPECT_EQ(ControlOf(dialog, upDown).buddy, ControlOf(dialog, buddy).window);
        }
    });
}

// A disabled control refuses every user action, and nothing reaches the
// procedure; enabled again, the same action goes ahead. Once the dialog has
// closed, no action reaches it.
TEST_F(SimDialogControlsTest, DisabledAndHiddenControlsAndClosedDialogsRefuseTheUser) {
    struct Row {
        const char* name;
        int32_t id;
        std::function<sim::UserOutcome(HWND)> act;
    };
    const Row rows[] = {
        {"click on a check box", kAutoBox, [](HWND d) { return sim::ClickControl(d, kAutoBox); }},
        {"click on a radio button", kSystemBounds,
         [](HWND d) { return sim::ClickControl(d, kSystemBounds); }},
        {"click on Cancel", IDCANCEL, [](HWND d) { return sim::ClickControl(d, IDCANCEL); }},
        {"selection in the list", kFontList, [](HWND d) { return sim::SelectItem(d, kFontList, 2); }},
        {"selection in the combo box", kCombo, [](HWND d) { return sim::SelectItem(d, kCombo, 1); }},
        {"typing", kVField, [](HWND d) { return sim::TypeText(d, kVField, "12"); }},
        {"up-down arrow", kVSpin, [](HWND d) { return sim::SpinUpDown(d, kVSpin, true); }},
        {"page up-down arrow", kFirstPageSpin,
         [](HWND d) { return sim::SpinUpDown(d, kFirstPageSpin, true); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        sim::Reset();
        HWND closed = nullptr;
        InDialog([&row, &closed](HWND dialog) {
            closed = dialog;
            // "50" gives the snapshot some text to compare.
            Set(dialog, kFirstPage, EditInteger, 50);
            // A snapshot of text, check state and selection for each visible control, compared
            // after the refused action to show that nothing changed.
            const std::map<int32_t, sim::ControlView> before = sim::ViewDialog(dialog);
            const int32_t focus = sim::FindDialog(dialog)->focus;
            Enable(dialog, row.id, false);
            EXPECT_STREQ(ActionName(row.act(dialog).action), "Disabled");
            EXPECT_TRUE(notices.empty()) << Describe(notices);
            EXPECT_EQ(sim::FindDialog(dialog)->focus, focus) << "a disabled control takes no focus";
            EXPECT_TRUE(sim::FindDialog(dialog)->open);
            std::map<int32_t, sim::ControlView> after = sim::ViewDialog(dialog);
            for (const auto& [id, seen] : before) {
                SCOPED_TRACE("control " + std::to_string(id));
                EXPECT_EQ(after[id].text, seen.text);
                EXPECT_EQ(after[id].checked, seen.checked);
                EXPECT_EQ(after[id].selection, seen.selection);
            }

            Enable(dialog, row.id, true);
            // The control is enabled again before it is hidden, so the refusal that follows comes
            // from hiding alone.
            ShowWindow(GetDlgItem(dialog, row.id), SW_HIDE);
            EXPECT_STREQ(ActionName(row.act(dialog).action), "Hidden");
            EXPECT_TRUE(notices.empty()) << Describe(notices);
            EXPECT_EQ(sim::ViewDialog(dialog).count(row.id), 0u) << "what the user sees leaves it out";
            ShowWindow(GetDlgItem(dialog, row.id), SW_SHOW);
            // Shown and enabled again, the same action goes ahead and reaches the probe. Clicking
            // Cancel this way closes the dialog.
            EXPECT_STREQ(ActionName(row.act(dialog).action), "Performed");
            EXPECT_FALSE(notices.empty());
        });
        // After InDialog returns, the dialog is closed. Its handle still finds the simulated
        // dialog, which now refuses the action as DialogClosed.
        EXPECT_FALSE(sim::FindDialog(closed)->open);
        EXPECT_STREQ(ActionName(row.act(closed).action), "DialogClosed");
        ExpectNoViolations();
    }
}

TEST_F(SimDialogControlsTest, ActionsThatDoNotFitTheControlAreRefused) {
    struct Row {
        const char* name;
        std::function<sim::UserOutcome(HWND)> act;
    };
    // The font list and the combo box each hold three entries (0 to 2), so entry 3 and entry -1
    // fall outside. 999 names no control in the template.
    const Row rows[] = {
        {"click on an edit field", [](HWND d) { return sim::ClickControl(d, kHField); }},
        {"selection in a check box", [](HWND d) { return sim::SelectItem(d, kAutoBox, 0); }},
        {"list entry past the last", [](HWND d) { return sim::SelectItem(d, kFontList, 3); }},
        {"negative list entry", [](HWND d) { return sim::SelectItem(d, kCombo, -1); }},
        {"typing into a list", [](HWND d) { return sim::TypeText(d, kFontList, "1"); }},
        {"arrow of an edit field", [](HWND d) { return sim::SpinUpDown(d, kHField, true); }},
        {"a control the dialog lacks", [](HWND d) { return sim::ClickControl(d, 999); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        sim::Reset();
        InDialog([&row](HWND dialog) {
            const sim::UserOutcome outcome = row.act(dialog);
            EXPECT_STREQ(ActionName(outcome.action), "Unfit");
            // Every refusal carries a reason in why, and no notice reaches the probe.
            EXPECT_FALSE(outcome.why.empty());
            EXPECT_TRUE(notices.empty()) << Describe(notices);
        });
        ExpectNoViolations();
    }
}

// A user's selection notifies the dialog; ComboIndex is the 1-based entry,
// 0 with none, and setting one outside the entries selects none.
TEST_F(SimDialogControlsTest, ListAndComboSelection) {
    InDialog([](HWND dialog) {
        EXPECT_EQ(Get(dialog, kCombo, ComboIndex), 0) << "nothing selected at first";
        EXPECT_EQ(SendMessageA(GetDlgItem(dialog, kFontList), LB_GETCURSEL, 0, 0), -1);

        sim::SelectItem(dialog, kFontList, 2);
        sim::SelectItem(dialog, kCombo, 1);
        EXPECT_EQ(SendMessageA(GetDlgItem(dialog, kFontList), LB_GETCURSEL, 0, 0), 2);
        // ComboIndex counts from 1, so the combo's 0-based selection 1 reads back as 2.
        EXPECT_EQ(Get(dialog, kCombo, ComboIndex), 2);
        EXPECT_EQ(notices, (std::vector<Notice>{{WM_COMMAND, kFontList, kSelChange},
                                                {WM_COMMAND, kCombo, kSelChange}}))
            << Describe(notices);

        // Setting ComboIndex 3 selects 0-based entry 2. Setting 4 is outside the three entries and
        // selects none, so it reads back 0.
        Set(dialog, kCombo, ComboIndex, 3);
        EXPECT_EQ(ControlOf(dialog, kCombo).selection, 2);
        Set(dialog, kCombo, ComboIndex, 4);
        EXPECT_EQ(Get(dialog, kCombo, ComboIndex), 0);
        Set(dialog, kCombo, ComboIndex, 1);
        EXPECT_EQ(Get(dialog, kCombo, ComboIndex), 1);
        Set(dialog, kCombo, ComboIndex, 0);
        EXPECT_EQ(Get(dialog, kCombo, ComboIndex), 0);

        // LB_SETCURSEL past the entries fails and keeps the selection; -1 clears it.
        SendMessageA(GetDlgItem(dialog, kFontList), LB_SETCURSEL, 1, 0);
        EXPECT_EQ(SendMessageA(GetDlgItem(dialog, kFontList), LB_SETCURSEL, 3, 0), -1);
        EXPECT_EQ(SendMessageA(GetDlgItem(dialog, kFontList), LB_GETCURSEL, 0, 0), 1);
        SendMessageA(GetDlgItem(dialog, kFontList), LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        EXPECT_EQ(SendMessageA(GetDlgItem(dialog, kFontList), LB_GETCURSEL, 0, 0), -1);
    });
}

TEST_F(SimDialogControlsTest, MeasurementTextInEachUnit) {
    struct Row {
        const char* name;
        int32_t unit;
        double evpus;
        const char* text;
    };
    // From these rows: an inch is 288 EVPUs, a point 4, a pica 48 and a space 24, and a centimetre
    // is 288 / 2.54. Text keeps up to four decimals with trailing zeros dropped. For example, 289
    // EVPUs is 1.003472 inches, which shows as 1.0035, and 100 EVPUs is 0.88194 cm, which shows as
    // 0.8819. Codes 0 and 7 fall back to EVPUs.
    const Row rows[] = {
        {"EVPUs", 1, 72, "72"},
        {"EVPUs, a fraction", 1, 999.5, "999.5"},
        {"EVPUs, negative", 1, -1000, "-1000"},
        {"inches", 2, 288, "1"},
        {"inches, half", 2, 144, "0.5"},
        {"inches, one EVPU more than one inch", 2, 289, "1.0035"},
        {"centimetres", 3, 288 / 2.54, "1"},
        {"centimetres, 100 EVPUs", 3, 100, "0.8819"},
        {"points", 4, 9, "2.25"},
        {"picas", 5, 96, "2"},
        {"spaces", 6, 36, "1.5"},
        {"an unknown code shows EVPUs", 7, 72, "72"},
        {"code 0 shows EVPUs", 0, -5, "-5"},
        {"a tiny negative shows as 0, not -0", 1, -0.00001, "0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(sim::MeasurementText(row.evpus, row.unit), row.text);
    }
}

TEST_F(SimDialogControlsTest, MeasurementTextReadsInTheUnitOrNotAtAll) {
    constexpr double kUntouched = 123.25;
    struct Row {
        const char* name;
        const char* text;
        int32_t unit;
        bool isNumber;
        double evpus;  // NaN: reads as NaN
    };
    const double nan = std::nan("");
    // The whole text must be one number, with blanks allowed around it. Exponents and "nan" count
    // as numbers. On refusal the output keeps its earlier value, 123.25 here. Unknown code 9 reads
    // EVPUs.
    const Row rows[] = {
        {"EVPUs", "72", 1, true, 72},
        {"inches", "1", 2, true, 288},
        {"inches, a fraction", "0.5", 2, true, 144},
        {"centimetres", "2.54", 3, true, 288},
        {"points", "2.25", 4, true, 9},
        {"picas", "-1", 5, true, -48},
        {"spaces", "1.5", 6, true, 36},
        {"unknown code reads EVPUs", "12", 9, true, 12},
        {"blanks around", " 12 ", 1, true, 12},
        {"exponent", "1e3", 1, true, 1000},
        {"beyond int32", "1e12", 1, true, 1e12},
        {"nan", "nan", 1, true, nan},
        {"empty", "", 1, false, kUntouched},
        {"blanks only", "  ", 1, false, kUntouched},
        {"letters", "abc", 1, false, kUntouched},
        {"a number then letters", "12abc", 1, false, kUntouched},
        {"two numbers", "1 2", 1, false, kUntouched},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The direct parser and the host service reading a typed field must agree on both the
        // answer and the value.
        double direct = kUntouched;
        EXPECT_EQ(sim::ReadMeasurementText(row.text, row.unit, &direct), row.isNumber);

        // The same through the host's service on a field of an open dialog.
        double served = kUntouched;
        // -1 matches neither 1 nor 0, so a service that never answered would fail.
        int32_t answer = -1;
        sim::Reset();
        InDialog([&](HWND dialog) {
            sim::TypeText(dialog, kHField, row.text);
            answer = HostReadMeasurement(dialog, kHField, row.unit, &served, HostInterfaceVersion);
        });
        EXPECT_EQ(answer, row.isNumber ? 1 : 0);
        for (double value : {direct, served}) {
            if (std::isnan(row.evpus)) {
                EXPECT_TRUE(std::isnan(value)) << value;
            } else {
                EXPECT_DOUBLE_EQ(value, row.evpus);
            }
        }
        ExpectNoViolations();
    }
}

// What HostWriteMeasurement shows, HostReadMeasurement reads back in the
// same unit, to the four decimals the field shows.
TEST_F(SimDialogControlsTest, WrittenMeasurementReadsBack) {
    InDialog([](HWND dialog) {
        for (int32_t unit = 1; unit <= 6; ++unit) {
            SCOPED_TRACE("unit " + std::to_string(unit));
            HostWriteMeasurement(dialog, kVField, unit, 250.0, HostInterfaceVersion);
            EXPECT_FALSE(ControlOf(dialog, kVField).AllTextSelected());
            double read = 0.0;
            EXPECT_EQ(HostReadMeasurement(dialog, kVField, unit, &read, HostInterfaceVersion), 1);
            // Four shown decimals cost up to half a unit in the last place. In inches, 250 EVPUs
            // is 0.868055 and shows as 0.8681, which reads back as 250.0128, within the 0.02
            // tolerance.
            EXPECT_NEAR(read, 250.0, 0.02);
        }
    });
}

// Where the dialog and its controls lie: the template's dialog units at 1.5
// pixels each, as Wine's base units for the templates' font make them; a
// control moved with SetWindowPos lies where it was put, read back through
// MapWindowPoints; a dialog resized keeps its place.
TEST_F(SimDialogControlsTest, WindowsLieWhereTheTemplateAndSetWindowPosPutThem) {
    InDialog([](HWND dialog) {
        // At 1.5 pixels per unit, 4, 8, 268 and 187 become 6, 12, 402 and 280.5, and 280.5 rounds
        // to 281.
        RECT units = {4, 8, 268, 187};
        ASSERT_TRUE(MapDialogRect(dialog, &units));
        EXPECT_EQ(units.left, 6);
        EXPECT_EQ(units.top, 12);
        EXPECT_EQ(units.right, 402);
        EXPECT_EQ(units.bottom, 281) << "280.5 rounds half away from zero";

        const sim::DialogTemplate& options = *sim::FindDialogTemplate(kOptionsDialog);
        RECT frame = {};
        ASSERT_TRUE(GetWindowRect(dialog, &frame));
        EXPECT_EQ(frame.right - frame.left, options.width * 3 / 2 + 6)
            << "the client area and a frame of 3 pixels";
        // (height * 3 + 1) / 2 rounds a half pixel up. The 6 covers the 3-pixel frame above and
        // below, and 19 is the caption.
        EXPECT_EQ(frame.bottom - frame.top, (options.height * 3 + 1) / 2 + 6 + 19) << "and a caption of 19";

        // The font list at (7, 44), 41 by 137 units.
        HWND list = GetDlgItem(dialog, kFontList);
        RECT place = {};
        ASSERT_TRUE(GetWindowRect(list, &place));
        // Maps from screen coordinates (nullptr) into the dialog's client area.
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
        EXPECT_EQ(place.left, 11);
        EXPECT_EQ(place.top, 66);
        EXPECT_EQ(place.right - place.left, 62);
        // 7 and 44 units give 10.5 and 66 pixels, with 10.5 rounded to 11. The size of 41 by 137
        // units gives 61.5 by 205.5, rounded to 62 by 206.
        EXPECT_EQ(place.bottom - place.top, 206);

        ASSERT_TRUE(SetWindowPos(list, nullptr, 10, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE));
        ASSERT_TRUE(GetWindowRect(list, &place));
        const int offsets = MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
        EXPECT_EQ(place.left, 10);
        EXPECT_EQ(place.top, 300);
        EXPECT_EQ(place.right - place.left, 62) << "the size stays";
        // The low word of the result is the horizontal shift applied: minus the client origin's
        // screen x, which is the frame's left plus its 3-pixel border. The cast keeps LOWORD's
        // sign.
        EXPECT_EQ(static_cast<int16_t>(LOWORD(offsets)), -(frame.left + 3));

        // SWP_NOMOVE keeps the dialog's left and top while its size changes to 408 by 400.
        ASSERT_TRUE(
            SetWindowPos(dialog, nullptr, 0, 0, 408, 400, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE));
        RECT grown = {};
        ASSERT_TRUE(GetWindowRect(dialog, &grown));
        EXPECT_EQ(grown.left, frame.left);
        EXPECT_EQ(grown.top, frame.top);
        EXPECT_EQ(grown.bottom - grown.top, 400);

        // ShowWindow returns whether the window was visible before the call, so the second hide
        // returns FALSE.
        EXPECT_EQ(ShowWindow(list, SW_HIDE), TRUE) << "it was shown";
        EXPECT_EQ(ShowWindow(list, SW_HIDE), FALSE) << "it was hidden";
    });
    ExpectNoViolations();
}

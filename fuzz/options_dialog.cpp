// The options dialog's OK and Remove, and the up-down steps, the font list,
// the range radio buttons, Auto-adjust V, the extra choices' check boxes and
// "More choices" in the system menu (and any other system command) that
// lead up to them, over a host whose control services answer anything: any
// integer for a radio button, a check box, a page field or the combo box,
// and any double (NaN, infinities, 1e300, subnormals) or no value at all for
// a measurement field; a list selection of any number; a record of any
// bytes and choices of any bits; a document of any number of pages in any
// unit.
//
// For each command the dialog services it calls, the message boxes it
// shows, where the focus goes, what Remove deletes, whether the boxes show
// and what they hold, where OK lies and how tall the dialog is, whether More
// choices is checked, and the choices the process holds, are checked
// against a plain model of the dialog; at the end, what the record holds.
#include "dialogs/options_dialog.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/divider_records.h"
#include "fuzz_support.h"
#include "settings/divider_choices.h"
#include "settings/divider_settings.h"
#include "sim/sim.h"
#include "tests/unit/options_dialog_boxes.h"

namespace {

namespace tags {
constexpr uint32_t PageText = 0x4F027054;
}  // namespace tags

constexpr int32_t kDialogId = 20128;
const int16_t kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48};
constexpr int32_t kSizeCount = 15;

// Controls and the kinds the dialog reads them with.
constexpr int32_t kCombo = 0, kCheck = 1, kRadio = 2, kEdit = 3;
constexpr int32_t kStaffLines = 105, kAllPages = 108, kSelectedPages = 109, kFirstPage = 110, kLastPage = 112;
constexpr int32_t kH = 115, kV = 117, kAutoV = 118, kOrigin = 120, kFontList = 103;
// The extra choices' check boxes, the bit of each in the choices, the bit of
// their showing, and the system command that shows or hides them.
constexpr int32_t kReplaceBox = 127, kBothMarginsBox = 128;
constexpr uint32_t kReplaceBit = 1, kBothMarginsBit = 2, kShownBit = 4;
constexpr WPARAM kMoreChoices = 0x0120;

constexpr UINT kDeltaPos = static_cast<UINT>(-722);

// ---------------------------------------------------------------- the input

struct Measurement {
    int32_t result = 0;
    bool writes = false;
    double value = 0.0;
};

struct Command {
    enum Kind {
        Ok,
        Remove,
        Cancel,
        Notify,
        FontChange,
        AllPages,
        SelectedPages,
        AutoV,
        ReplaceBox,
        BothMarginsBox,
        MoreChoices,   // WM_SYSCOMMAND of the item, the low four bits from delta
        SystemCommand  // WM_SYSCOMMAND with notifier as its wParam
    };
    Kind kind = Ok;
    std::map<std::pair<int32_t, int32_t>, int32_t> answers;  // (control, kind) -> HostGetControl's answer
    Measurement h, v;
    int32_t listSelection = 0;
    int boxAnswer = 0;
    // WM_NOTIFY
    WPARAM notifier = 0;
    UINT code = 0;
    int32_t delta = 0;
};

struct Case {
    int16_t pages = 0;
    int16_t unit = 1;
    uint8_t record[30] = {};
    std::map<std::pair<int32_t, int32_t>, int32_t> openingAnswers;
    std::vector<Command> commands;
    uint32_t choicesBefore = 0;  // dividerChoices as the dialog opens
};

Measurement ReadMeasurement(fuzz::Input& in) {
    Measurement m;
    m.result = in.I32();
    m.writes = in.Bool();
    m.value = in.Double();
    return m;
}

Case ReadCase(fuzz::Input& in) {
    Case c;
    // Up to seven pages, now and then 999. (A document of 32767 pages takes
    // the simulated host a tenth of a second to count; the unit tests have it.)
    const uint8_t pages = in.Byte();
    c.pages = pages == 0xFF ? 999 : static_cast<int16_t>(pages % 8);
    c.unit = in.I16();
    const std::vector<uint8_t> record = in.Bytes(sizeof c.record);
    if (!record.empty()) std::memcpy(c.record, record.data(), record.size());
    c.openingAnswers[{kAllPages, kRadio}] = in.I32();
    c.openingAnswers[{kAutoV, kCheck}] = in.I32();
    for (size_t n = 1 + in.Below(6); n > 0; --n) {
        Command command;
        const uint8_t kind = in.Byte();
        command.kind = static_cast<Command::Kind>((kind & 0x0F) % 12);
        for (auto read : {std::make_pair(kSelectedPages, kRadio), std::make_pair(kFirstPage, kEdit),
                          std::make_pair(kLastPage, kEdit), std::make_pair(kOrigin, kCombo),
                          std::make_pair(kStaffLines, kCheck), std::make_pair(kAllPages, kCheck),
                          std::make_pair(kAutoV, kCheck), std::make_pair(kAllPages, kRadio)}) {
            // Small answers most of the time: they reach the page checks.
            command.answers[read] = (kind & 0x80) != 0 ? in.I32() : static_cast<int8_t>(in.Byte());
        }
        command.h = ReadMeasurement(in);
        command.v = ReadMeasurement(in);
        command.listSelection = (kind & 0x40) != 0 ? in.I32() : in.Byte() % 16;
        command.boxAnswer = in.Bool() ? IDYES : in.I32();
        const int32_t notifiers[] = {124, 125, 126};
        const uint8_t notifier = in.Byte();
        command.notifier = notifier % 4 < 3 ? static_cast<WPARAM>(notifiers[notifier % 4]) : in.U32();
        command.code = in.Bool() ? kDeltaPos : in.U32();
        command.delta = in.I32();
        c.commands.push_back(command);
    }
    c.choicesBefore = in.U32();
    return c;
}

// ---------------------------------------------------------------- the document

// Dividers of sizes 8, 14 and 48 on pages of both signs, each with its own
// text block, layout and page text. The host's scan of page texts starts
// at page 1, so those on page 0 and below are never found.
struct Divider {
    int16_t size;
    int16_t page;
    bool numbered;
};
const Divider kDividers[] = {{14, 1, false},  {14, 2, false},      {14, 2, true},      {14, 3, false},
                             {14, 7, false},  {14, 999, false},    {14, 32767, false}, {14, 0, false},
                             {14, -1, false}, {14, -32768, false}, {8, 1, false},      {8, 5, true},
                             {48, 2, false},  {48, 32767, false}};

void PutDocument() {
    int16_t number = 1;
    for (const Divider& d : kDividers) {
        const char* format = d.numbered ? "^font(EngraverFontSet,8194)^size(%d)^efx(plain)\xBB"
                                        : "^font(EngraverFontSet)^size(%d)^efx(plain)\xBB";
        sim::PutTextBlock(number, fuzz::Format(format, d.size));
        sim::PutTextLayout({number, 0}, number);
        sim::PutPageText({d.page, number}, number);
        ++number;
    }
}

// ---------------------------------------------------------------- the model

using namespace options_boxes;

// What one command must do.
struct Expected {
    std::vector<std::string> calls;  // dialog services, as the host logs them
    std::vector<Box> boxes;
    int32_t focus = -1;      // the focus afterwards; -1: as it was
    int32_t selectsAll = 0;  // the field whose whole text is selected last; 0: none
    bool closes = false;
    std::set<std::pair<int16_t, int16_t>> deleted;  // page texts
};

struct State {
    DividerSettings record;
    std::set<size_t> remaining;  // dividers still in the document
    bool open = true;
    bool shown = false;    // the extra choices show
    uint32_t boxes = 0;    // the choices' check boxes as they are ticked, by bit
    uint32_t choices = 0;  // what dividerChoices must hold
};

int32_t Answer(const Command& command, int32_t control, int32_t kind) {
    auto found = command.answers.find({control, kind});
    return found == command.answers.end() ? 0 : found->second;
}

int16_t Low16(int64_t value) { return static_cast<int16_t>(static_cast<uint16_t>(value)); }

int16_t SizeOfSelection(int32_t selection) {
    return selection >= 0 && selection < kSizeCount ? kSizes[selection] : kSizes[0];
}

std::string GetCall(int32_t control, int32_t kind) {
    return fuzz::Format("HostGetControl(%d,%d)", control, kind);
}
std::string ReadCall(int32_t field, int16_t unit) {
    return fuzz::Format("HostReadMeasurement(%d,%d)", field, unit);
}
std::string WriteCall(int32_t field, int16_t unit, double value) {
    return fuzz::Format("HostWriteMeasurement(%d,%d,%g)", field, unit, value);
}
std::string FocusCall(int32_t control) { return fuzz::Format("HostFocusControl(%d)", control); }
const char kEndCall[] = "HostEndDialog(dialog:20128)";

// The page range the dialog works on, or false after its message.
bool PageRange(const State& state, const Command& command, Expected& out, int16_t* first, int16_t* last) {
    out.calls.push_back(GetCall(kSelectedPages, kRadio));
    if (Answer(command, kSelectedPages, kRadio) == 0) {
        *first = 1;
        *last = state.record.pageCount;
        return true;
    }
    out.calls.push_back(GetCall(kFirstPage, kEdit));
    out.calls.push_back(GetCall(kLastPage, kEdit));
    const int16_t a = Low16(Answer(command, kFirstPage, kEdit));
    const int16_t b = Low16(Answer(command, kLastPage, kEdit));
    if (b > state.record.pageCount) {
        out.boxes.push_back(kPageRangeBox);
        out.calls.push_back(FocusCall(kLastPage));
        out.focus = kLastPage;
        return false;
    }
    if (a < 1 || b < a) {
        out.boxes.push_back(kPageRangeBox);
        out.calls.push_back(FocusCall(kFirstPage));
        out.focus = kFirstPage;
        out.selectsAll = kFirstPage;
        return false;
    }
    *first = a;
    *last = b;
    return true;
}

// An adjustment is accepted when it is a number whose whole part lies
// within -1000 and 1000.
bool Adjustment(const Measurement& m, int16_t* evpus) {
    const double value = m.writes ? m.value : 0.0;
    if (std::isnan(value)) return false;
    const double whole = std::trunc(value);
    if (whole < -1000.0 || whole > 1000.0) return false;
    *evpus = static_cast<int16_t>(whole);
    return true;
}

Expected ModelOk(State& state, const Command& command, int16_t unit) {
    Expected out;
    int16_t first = 0, last = 0;
    if (!PageRange(state, command, out, &first, &last)) return out;
    out.calls.push_back(ReadCall(kH, unit));
    out.calls.push_back(ReadCall(kV, unit));
    int16_t h = 0, v = 0;
    for (auto [field, measurement, value] :
         {std::make_tuple(kH, command.h, &h), std::make_tuple(kV, command.v, &v)}) {
        if (!Adjustment(measurement, value)) {
            out.boxes.push_back(kAdjustmentBox);
            out.calls.push_back(FocusCall(field));
            out.focus = field;
            out.selectsAll = field;
            return out;
        }
    }
    for (auto read : {std::make_pair(kOrigin, kCombo), std::make_pair(kStaffLines, kCheck),
                      std::make_pair(kAllPages, kCheck), std::make_pair(kAutoV, kCheck)}) {
        out.calls.push_back(GetCall(read.first, read.second));
    }
    out.calls.push_back(kEndCall);
    out.closes = true;
    DividerSettings& r = state.record;
    r.firstPage = first;
    r.lastPage = last;
    r.hAdjust = h;
    r.vAdjust = v;
    r.fontSize = SizeOfSelection(command.listSelection);
    r.vMethod = Answer(command, kStaffLines, kCheck) != 0 ? 0 : 1;
    r.rangeMode = Answer(command, kAllPages, kCheck) != 0 ? 0 : 1;
    r.autoAdjustV = Answer(command, kAutoV, kCheck);
    r.marginOrigin = Low16(int64_t{Answer(command, kOrigin, kCombo)} - 1);
    r.dialogAccepted = 1;
    if (state.shown) state.choices = kShownBit | state.boxes;
    return out;
}

Expected ModelRemove(State& state, const Command& command) {
    Expected out;
    int16_t first = 0, last = 0;
    if (!PageRange(state, command, out, &first, &last)) return out;
    const int16_t size = SizeOfSelection(command.listSelection);
    out.boxes.push_back(kQuestionBox);
    if (command.boxAnswer != IDYES) return out;
    for (auto it = state.remaining.begin(); it != state.remaining.end();) {
        const Divider& d = kDividers[*it];
        if (d.size == size && d.page >= 1 && first <= d.page && d.page <= last) {
            out.deleted.insert({d.page, static_cast<int16_t>(*it + 1)});
            it = state.remaining.erase(it);
        } else {
            ++it;
        }
    }
    if (out.deleted.empty()) {
        out.boxes.push_back(kNoneFoundBox);
        return out;
    }
    out.boxes.push_back({fuzz::Format("%d divider symbols erased.", static_cast<int>(out.deleted.size())),
                         "Divider symbols deleted", kInformationStyle});
    out.calls.push_back(kEndCall);
    out.closes = true;
    return out;
}

Expected ModelNotify(const Command& command, int16_t unit) {
    Expected out;
    if (command.code != kDeltaPos) return out;
    if (command.notifier == 124 || command.notifier == 125) {
        const int32_t field = command.notifier == 124 ? kH : kV;
        const Measurement& m = field == kH ? command.h : command.v;
        out.calls.push_back(ReadCall(field, unit));
        double value = (m.writes ? m.value : 0.0) - static_cast<double>(command.delta);
        if (value > 1000.0) value = 1000.0;
        if (value < -1000.0) value = -1000.0;
        out.calls.push_back(WriteCall(field, unit, value));
    } else if (command.notifier == 126) {
        out.calls.push_back(GetCall(kOrigin, kCombo));
        int64_t next = static_cast<int32_t>(static_cast<uint32_t>(Answer(command, kOrigin, kCombo)) - 1u +
                                            static_cast<uint32_t>(command.delta));
        if (next > 3) next = 3;
        if (next < 0) next = 0;
        out.calls.push_back(
            fuzz::Format("HostSetControl(%d,%d,%d)", kOrigin, kCombo, static_cast<int>(next + 1)));
    }
    return out;
}

Expected ModelFontChange(const Command& command, int16_t unit) {
    Expected out;
    out.calls.push_back(GetCall(kAutoV, kCheck));
    if (Answer(command, kAutoV, kCheck) != 0) {
        const int64_t size = SizeOfSelection(command.listSelection);
        out.calls.push_back(WriteCall(kV, unit, static_cast<double>(size * 52 / 10)));
    }
    return out;
}

// The page range controls are enabled exactly when All pages answers 0,
// the V controls exactly when Auto-adjust V answers 0.
void ModelEnableStates(const Command& command, Expected& out) {
    out.calls.push_back(GetCall(kAllPages, kRadio));
    const int pages = Answer(command, kAllPages, kRadio) == 0 ? 1 : 0;
    for (int32_t control : {kFirstPage, 122, 111, kLastPage, 123}) {
        out.calls.push_back(fuzz::Format("HostEnableControl(%d,%d)", control, pages));
    }
    out.calls.push_back(GetCall(kAutoV, kCheck));
    const int v = Answer(command, kAutoV, kCheck) == 0 ? 1 : 0;
    for (int32_t control : {116, kV, 125})
        out.calls.push_back(fuzz::Format("HostEnableControl(%d,%d)", control, v));
}

Expected ModelClick(const Command& command, int16_t unit) {
    Expected out;
    ModelEnableStates(command, out);
    if (command.kind == Command::SelectedPages) {
        out.calls.push_back(FocusCall(kFirstPage));
        out.focus = kFirstPage;
        out.selectsAll = kFirstPage;
    } else if (command.kind == Command::AutoV) {
        out.calls.push_back(GetCall(kAutoV, kCheck));
        if (Answer(command, kAutoV, kCheck) != 0) {
            const int64_t size = SizeOfSelection(command.listSelection);
            out.calls.push_back(WriteCall(kV, unit, static_cast<double>(size * 52 / 10)));
        } else {
            out.calls.push_back(FocusCall(kV));
            out.focus = kV;
        }
    }
    return out;
}

// A click on a shown choice's check box toggles it and gives it the focus;
// the procedure does nothing with it. A hidden one is out of reach.
Expected ModelBox(State& state, int32_t box, uint32_t bit) {
    Expected out;
    if (!state.shown) return out;
    state.boxes ^= bit;
    out.focus = box;
    return out;
}

// More choices shows the boxes, unticked, or hides them, unticking both and
// handing the focus from a box to OK; the process's choices change at
// once. Any other system command is left to the system.
Expected ModelSystemCommand(State& state, WPARAM command, int32_t focusBefore) {
    Expected out;
    if ((command & 0xFFF0u) != kMoreChoices) return out;
    state.shown = !state.shown;
    state.boxes = 0;
    state.choices = state.shown ? kShownBit : 0;
    if (!state.shown && (focusBefore == kReplaceBox || focusBefore == kBothMarginsBox)) {
        out.calls.push_back(FocusCall(IDOK));
        out.focus = IDOK;
    }
    return out;
}

WPARAM SystemCommandOf(const Command& command) {
    return command.kind == Command::MoreChoices ? kMoreChoices | (static_cast<uint32_t>(command.delta) & 0xFu)
                                                : command.notifier;
}

Expected Model(State& state, const Command& command, int16_t unit, int32_t focusBefore) {
    switch (command.kind) {
        case Command::ReplaceBox: return ModelBox(state, kReplaceBox, kReplaceBit);
        case Command::BothMarginsBox: return ModelBox(state, kBothMarginsBox, kBothMarginsBit);
        case Command::MoreChoices:
        case Command::SystemCommand: return ModelSystemCommand(state, SystemCommandOf(command), focusBefore);
        case Command::Ok: return ModelOk(state, command, unit);
        case Command::Remove: return ModelRemove(state, command);
        case Command::Cancel: {
            Expected out;
            out.calls.push_back(kEndCall);
            out.closes = true;
            return out;
        }
        case Command::Notify: return ModelNotify(command, unit);
        case Command::FontChange: return ModelFontChange(command, unit);
        case Command::AllPages:
        case Command::SelectedPages:
        case Command::AutoV: return ModelClick(command, unit);
    }
    return {};
}

// ---------------------------------------------------------------- the run

const Command* current = nullptr;  // whose answers the host gives
const Case* running = nullptr;

bool IsDialogService(const std::string& call) {
    for (const char* service :
         {"HostGetControl(", "HostSetControl(", "HostReadMeasurement(", "HostWriteMeasurement(",
          "HostFocusControl(", "HostEndDialog(", "HostEnableControl("}) {
        if (call.rfind(service, 0) == 0) return true;
    }
    return false;
}

void Perform(HWND dialog, const Command& command, bool shown) {
    sim::FindControl(dialog, kFontList)->selection = command.listSelection;
    switch (command.kind) {
        case Command::Ok: sim::SendCommand(dialog, IDOK); break;
        case Command::Remove: sim::SendCommand(dialog, 121); break;
        case Command::Cancel: sim::SendCommand(dialog, IDCANCEL); break;
        case Command::Notify: {
            NMUPDOWN change = {};
            change.hdr.code = command.code;
            change.hdr.idFrom = command.notifier;
            change.iDelta = command.delta;
            const int32_t answer =
                sim::SendToDialog(dialog, WM_NOTIFY, command.notifier, reinterpret_cast<LPARAM>(&change));
            FUZZ_EQ(answer, TRUE, "the answer to WM_NOTIFY");
            break;
        }
        case Command::FontChange: sim::SendCommand(dialog, kFontList, LBN_SELCHANGE); break;
        case Command::AllPages: sim::SendCommand(dialog, kAllPages); break;
        case Command::SelectedPages: sim::SendCommand(dialog, kSelectedPages); break;
        case Command::AutoV: sim::SendCommand(dialog, kAutoV); break;
        case Command::ReplaceBox:
        case Command::BothMarginsBox: {
            const int32_t box = command.kind == Command::ReplaceBox ? kReplaceBox : kBothMarginsBox;
            const sim::UserAction expected = shown ? sim::UserAction::Performed : sim::UserAction::Hidden;
            FUZZ_CHECK(sim::ClickControl(dialog, box).action == expected, "a click on %d", box);
            break;
        }
        case Command::MoreChoices:
        case Command::SystemCommand: {
            const WPARAM system = SystemCommandOf(command);
            const int32_t answer = sim::SendToDialog(dialog, WM_SYSCOMMAND, system, 0);
            FUZZ_EQ(answer != 0, (system & 0xFFF0u) == kMoreChoices, "the answer to WM_SYSCOMMAND");
            break;
        }
    }
}

std::vector<std::string> ServiceCallsSince(size_t from) {
    std::vector<std::string> calls;
    const std::vector<std::string>& log = sim::W().callLog;
    for (size_t i = from; i < log.size(); ++i) {
        if (IsDialogService(log[i])) calls.push_back(log[i]);
    }
    return calls;
}

// Where OK's top lies in the dialog, and the dialog's height, in pixels.
std::pair<LONG, LONG> OkTopAndHeight(HWND dialog) {
    RECT frame = {};
    RECT ok = {};
    GetWindowRect(dialog, &frame);
    GetWindowRect(GetDlgItem(dialog, IDOK), &ok);
    return {ok.top - frame.top, frame.bottom - frame.top};
}

// The same with the boxes hidden, from the template, and the boxes' row.
struct Layout {
    LONG okTop = 0, height = 0, row = 0;
};
Layout layout;

void CheckExtraChoices(HWND dialog, const State& state) {
    for (const auto& [box, bit] :
         {std::make_pair(kReplaceBox, kReplaceBit), std::make_pair(kBothMarginsBox, kBothMarginsBit)}) {
        FUZZ_EQ(sim::FindControl(dialog, box)->checked, (state.boxes & bit) != 0, "a choice's check box");
        FUZZ_EQ(sim::FindControl(dialog, box)->visible, state.shown, "a choice's check box shown");
    }
    const auto [okTop, height] = OkTopAndHeight(dialog);
    const LONG room = state.shown ? layout.row : 0;
    FUZZ_EQ(okTop, layout.okTop + room, "OK's place");
    FUZZ_EQ(height, layout.height + room, "the dialog's height");
    const std::vector<sim::SystemMenuItem> items = sim::SystemMenuItems(dialog);
    FUZZ_CHECK(!items.empty() && items.back().id == kMoreChoices && items.back().checked == state.shown,
               "More choices %s", state.shown ? "checked" : "not checked");
    FUZZ_EQ(dividerChoices.flags, state.choices, "dividerChoices");
}

void CheckCommand(HWND dialog, const Command& command, const Expected& want, size_t logFrom, size_t uiFrom,
                  size_t deletionsFrom, const std::map<int32_t, size_t>& messagesBefore, int32_t focusBefore,
                  const State& state) {
    const std::vector<std::string> calls = ServiceCallsSince(logFrom);
    FUZZ_CHECK(calls == want.calls, "command %d, calls:%s\nexpected:%s", command.kind,
               fuzz::Joined(calls).c_str(), fuzz::Joined(want.calls).c_str());

    const std::vector<sim::UiEvent>& ui = sim::W().ui;
    FUZZ_EQ(ui.size() - uiFrom, want.boxes.size(), "message boxes of the command");
    for (size_t i = 0; i < want.boxes.size(); ++i) {
        const sim::UiEvent& box = ui[uiFrom + i];
        FUZZ_CHECK(box.kind == sim::UiEvent::MessageBox && box.owner == dialog &&
                       box.text == want.boxes[i].text && box.caption == want.boxes[i].caption &&
                       box.style == want.boxes[i].style,
                   "message box \"%s\" \"%s\" style %u, expected \"%s\"", box.text.c_str(),
                   box.caption.c_str(), box.style, want.boxes[i].text.c_str());
    }

    std::set<std::pair<int16_t, int16_t>> deleted;
    const auto& deletions = sim::W().deletions;
    for (size_t i = deletionsFrom; i < deletions.size(); ++i) {
        FUZZ_CHECK(deletions[i].first == tags::PageText, "a record of tag 0x%08x deleted",
                   deletions[i].first);
        deleted.insert({deletions[i].second.number, deletions[i].second.sub});
    }
    FUZZ_EQ(deletions.size() - deletionsFrom, deleted.size(), "deletions, each key once");
    FUZZ_CHECK(deleted == want.deleted, "Remove deleted %zu page texts, expected %zu", deleted.size(),
               want.deleted.size());

    const sim::DialogWindow* window = sim::FindDialog(dialog);
    FUZZ_CHECK(window->open == !want.closes, "the dialog is %s", window->open ? "open" : "closed");
    CheckExtraChoices(dialog, state);
    FUZZ_EQ(window->focus, want.focus < 0 ? focusBefore : want.focus, "the focus");
    // The text selection of each edit field: selected in whole by the
    // command's last EM_SETSEL to it, or not touched.
    for (int32_t field : {kFirstPage, kLastPage, kH, kV}) {
        const std::vector<sim::SentMessage>& sent = sim::FindControl(dialog, field)->messages;
        bool selected = false;
        for (size_t i = messagesBefore.at(field); i < sent.size(); ++i) {
            if (sent[i].message == EM_SETSEL) {
                FUZZ_CHECK(sent[i].wParam == 0 && sent[i].lParam == -1, "EM_SETSEL to %d selects part of it",
                           field);
                selected = true;
            }
        }
        FUZZ_CHECK(selected == (field == want.selectsAll), "the text of field %d %s selected", field,
                   selected ? "is" : "is not");
    }
}

void Drive(sim::UiEvent& event, const Case& c, State& state) {
    FUZZ_EQ(event.templateId, kDialogId, "the dialog's template");
    const HWND dialog = event.window;
    const sim::DialogTemplate& options = *sim::FindDialogTemplate(kDialogId);
    for (const sim::ControlTemplate& control : options.controls) {
        if (control.id != IDOK) continue;
        RECT units = {0, control.y, 0, options.height};
        MapDialogRect(dialog, &units);
        RECT frame = {};
        RECT client = {};
        GetWindowRect(dialog, &frame);
        MapWindowPoints(dialog, nullptr, reinterpret_cast<POINT*>(&client), 1);
        const LONG caption = client.top - frame.top;  // and the frame above the client area
        layout.okTop = caption + units.top;
        layout.height = units.bottom + caption + (client.left - frame.left);
    }
    RECT row = {0, 0, 0, 14};
    MapDialogRect(dialog, &row);
    layout.row = row.bottom;
    FUZZ_EQ(event.opened.count(kReplaceBox) != 0, state.shown, "the boxes in what the dialog showed");
    CheckExtraChoices(dialog, state);
    for (const Command& command : c.commands) {
        std::map<int32_t, size_t> messagesBefore;
        for (int32_t field : {kFirstPage, kLastPage, kH, kV}) {
            messagesBefore[field] = sim::FindControl(dialog, field)->messages.size();
        }
        const size_t logFrom = sim::W().callLog.size();
        const size_t uiFrom = sim::W().ui.size();
        const size_t deletionsFrom = sim::W().deletions.size();
        const int32_t focusBefore = sim::FindDialog(dialog)->focus;
        current = &command;
        Perform(dialog, command, state.shown);
        const Expected want = Model(state, command, c.unit, focusBefore);
        CheckCommand(dialog, command, want, logFrom, uiFrom, deletionsFrom, messagesBefore, focusBefore,
                     state);
        fuzz::Note("  command %d: %zu calls, %zu boxes%s%s, %zu deleted%s", command.kind, want.calls.size(),
                   want.boxes.size(), want.boxes.empty() ? "" : ", the last ",
                   want.boxes.empty() ? "" : want.boxes.back().text.c_str(), want.deleted.size(),
                   want.closes ? ", closes" : "");
        current = nullptr;
        if (want.closes) {
            state.open = false;
            return;
        }
    }
}

int32_t AnswerGetControl(int32_t control, int32_t kind) {
    if (current != nullptr) return Answer(*current, control, kind);
    auto found = running->openingAnswers.find({control, kind});
    return found == running->openingAnswers.end() ? 0 : found->second;
}

int32_t AnswerReadMeasurement(int32_t control, int32_t, double* evpus) {
    if (current == nullptr) return 0;
    const Measurement& m = control == kH ? current->h : current->v;
    if (m.writes) *evpus = m.value;
    return m.result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const Case c = ReadCase(in);

    sim::Reset();
    sim::SetScore(std::vector<sim::PageModel>(static_cast<size_t>(c.pages)));
    sim::SetUnit(c.unit);
    PutDocument();
    PrepareDividerTemplates("EngraverFontSet");

    State state;
    std::memcpy(&state.record, c.record, sizeof c.record);
    for (size_t i = 0; i < sizeof kDividers / sizeof kDividers[0]; ++i) state.remaining.insert(i);
    DividerSettings record = state.record;
    state.record.pageCount = c.pages;
    state.record.dialogAccepted = 0;
    dividerChoices.flags = c.choicesBefore;
    state.shown = (c.choicesBefore & kShownBit) != 0;
    state.boxes = state.shown ? c.choicesBefore & (kReplaceBit | kBothMarginsBit) : 0;
    state.choices = c.choicesBefore;

    running = &c;
    current = nullptr;
    sim::W().answerGetControl = AnswerGetControl;
    sim::W().answerReadMeasurement = AnswerReadMeasurement;
    sim::W().answerMessageBox = [](sim::UiEvent& box) {
        return current != nullptr && box.style == kQuestionStyle ? current->boxAnswer
                                                                 : sim::ClosingAnswer(box.style);
    };
    sim::W().driveDialog = [&c, &state](sim::UiEvent& event) { Drive(event, c, state); };

    const int32_t result = RunOptionsDialog(sim::W().ownerWindow, &record);

    sim::W().driveDialog = nullptr;
    sim::W().answerMessageBox = nullptr;
    FUZZ_EQ(result, state.record.dialogAccepted, "RunOptionsDialog");
    FUZZ_CHECK(std::memcmp(&record, &state.record, sizeof record) == 0, "the record %s, expected %s",
               fuzz::Hex(&record, sizeof record).c_str(), fuzz::Hex(&state.record, sizeof record).c_str());
    FUZZ_EQ(dividerChoices.flags, state.choices, "dividerChoices");
    FUZZ_CHECK(sim::W().violations.empty(), "contract breaches:%s",
               fuzz::Joined(sim::W().violations).c_str());
    fuzz::Note("%d pages, unit %d: accepted %d, record %s", c.pages, c.unit, result,
               fuzz::Hex(&record, sizeof record).c_str());
    return 0;
}

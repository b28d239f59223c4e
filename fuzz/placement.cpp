// Divider placement over a helper that answers anything: any status, any
// SystemLayoutInfo field, any staff percentage and host version, any system
// range on any page, and any page range, adjustments, method and margin
// origin in the settings. A host that refuses a record creation ends the run
// at the latest after 256 dividers.
//
// Every helper and host call, every record left in the document, every
// message and the result are checked against a plain model of what
// placement must do, worked in 64-bit integers with each wrap to 32 or 16
// bits written out.
//
// The helper here is the harness's own: once the module has bound the
// simulated helper, the four entries placement calls are replaced by
// entries that answer from the input and check what they are given.
#include "engine/placement.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/divider_records.h"
#include "fuzz_support.h"
#include "helperlib/helper_binding.h"
#include "platform/helper_api.h"
#include "settings/divider_settings.h"
#include "sim/sim.h"

namespace {

// ---------------------------------------------------------------- arithmetic of the model

int64_t Wrap32(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }
// Both wraps keep the low bits and read them as signed two's complement, so Wrap16(40000) is 40000
// - 65536 = -25536 and Wrap32(0x80000000) is -2147483648.
int64_t Wrap16(int64_t value) { return static_cast<int16_t>(static_cast<uint16_t>(value)); }
// Division truncating toward zero, as the 64-bit operator does.
int64_t Trunc(int64_t dividend, int64_t divisor) { return dividend / divisor; }

// ---------------------------------------------------------------- the helper's answers

struct RangeAnswer {
    // The entry returns this whole; the model stops on any status whose low 16 bits are nonzero,
    // so 0x10000 counts as success.
    int32_t status = 0;
    bool writes = false;  // the numbers are written (else left as the caller had them)
    int16_t first = 0;
    int16_t last = 0;
};

// One system's answer: the named fields reach the caller's record only when the status's low 16
// bits are zero, or when fillsOnFailure asks for them anyway.
struct LayoutAnswer {
    int32_t status = 0;
    bool fillsOnFailure = false;
    uint8_t filler = 0;  // every byte the named fields leave, infoSize included
    int32_t spaceAbove = 0;
    int32_t height = 0;
    int32_t topLineDrop = 0;
    int32_t lastLineRise = 0;
    int16_t resizePercent = 0;
    int16_t isResized = 0;
    int16_t lastStaff = 0;
};

// Answers are looked up by the 16-bit page or system the entry received; a number missing from its
// map gets the default answer just above that map.
struct Helper {
    RangeAnswer range;  // for pages not listed
    std::map<int16_t, RangeAnswer> ranges;
    LayoutAnswer layout;  // for systems not listed
    std::map<int16_t, LayoutAnswer> layouts;
    int32_t enduction = 0;  // for systems not listed, whatever the staff
    std::map<int16_t, int32_t> enductions;
    // The model asks for it only when the lower system of a gap is resized, and keeps the unscaled
    // first-line position from 2001 on.
    int32_t hostVersion = 0;

    const RangeAnswer& RangeOf(int16_t page) const {
        auto found = ranges.find(page);
        return found == ranges.end() ? range : found->second;
    }
    const LayoutAnswer& LayoutOf(int16_t system) const {
        auto found = layouts.find(system);
        return found == layouts.end() ? layout : found->second;
    }
    int32_t EnductionOf(int16_t system) const {
        auto found = enductions.find(system);
        return found == enductions.end() ? enduction : found->second;
    }
};

struct Settings {
    int16_t firstPage, lastPage, hAdjust, vAdjust, fontSize, vMethod, marginOrigin;
};

struct Case {
    Settings settings = {};
    Helper helper;
    int pageTextCap = 1;  // the page text creation the host refuses
    // Zero leaves only the page text cap; otherwise the refusedCreation-th creation of this tag is
    // refused as well.
    uint32_t refusedTag = 0;
    int refusedCreation = 0;
};

// Copied from the case before PlaceDividers runs, because the entries are plain function pointers
// with no other way to reach the case.
Helper helper;  // what the entries below answer

// Only the low 16 bits of a slot are taken, so slot 0x00018000 reads as page or system -32768.
int16_t Arg16(int32_t slot) {
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(slot)));
}

// One call of the helper or the host, kept small: a run may ask for the
// systems of 65536 pages. The system range of b pages in a row, from page a
// on, is one entry.
struct Call {
    enum Kind { SystemRange, LayoutInfo, StaffEnduction, HostVersion, Host } kind = Host;
    int32_t a = 0;
    int32_t b = 0;
    std::string host;  // a host service as the simulated host logs it

    // All four members must agree, so a host line never equals a helper call even with equal
    // numbers.
    friend bool operator==(const Call& x, const Call& y) {
        return x.kind == y.kind && x.a == y.a && x.b == y.b && x.host == y.host;
    }
    std::string Text() const {
        switch (kind) {
            case SystemRange: return fuzz::Format("pFTX_SystemRangeOnPage(%d), %d pages from there", a, b);
            case LayoutInfo: return fuzz::Format("pFTX_GetLayoutInfo(%d)", a);
            case StaffEnduction: return fuzz::Format("pFTX_GetStaffEnduction(%d,%d)", a, b);
            case HostVersion: return "pFTX_FinaleVersion()";
            case Host: return host;
        }
        return "?";
    }
};

// Narrows the model's 64-bit values to the 32 bits a Call holds; calls without arguments keep
// zero.
Call Made(Call::Kind kind, int64_t a = 0, int64_t b = 0) {
    Call call;
    call.kind = kind;
    call.a = static_cast<int32_t>(a);
    call.b = static_cast<int32_t>(b);
    return call;
}

Call HostCall(const std::string& text) {
    Call call;
    call.host = text;
    return call;
}

std::string Describe(const std::vector<Call>& calls) {
    std::vector<std::string> lines;
    for (const Call& call : calls) lines.push_back(call.Text());
    return fuzz::Joined(lines);
}

// The calls of the run in order: the helper's as they come, the host's
// taken from the simulated host's log before each helper call and at the end.
std::vector<Call> calls;
// Index of the first log line not yet copied; it must be reset whenever the log is cleared, or
// lines up to the old count would be skipped.
size_t hostCallsSeen = 0;

// Copying before each helper call puts every host call ahead of the helper call that followed it,
// so the two kinds interleave as they happened.
void TakeHostCalls() {
    const std::vector<std::string>& log = sim::W().callLog;
    for (; hostCallsSeen < log.size(); ++hostCallsSeen) calls.push_back(HostCall(log[hostCallsSeen]));
}

// Appends a call; the system range of the page after the last one asked
// joins its entry.
void Append(std::vector<Call>& log, Call call) {
    // Pages 3, 4 and 5 asked in a row become one entry with a = 3 and b = 3; asking page 7 next
    // starts a new entry.
    if (call.kind == Call::SystemRange && !log.empty()) {
        Call& last = log.back();
        if (last.kind == Call::SystemRange && int64_t{last.a} + last.b == call.a) {
            ++last.b;
            return;
        }
    }
    // A new entry counts one page, whatever b the caller passed.
    if (call.kind == Call::SystemRange) call.b = 1;
    log.push_back(call);
}

void Log(Call::Kind kind, int32_t a = 0, int32_t b = 0) {
    TakeHostCalls();
    Append(calls, Made(kind, a, b));
}

int32_t SystemRangeOnPage(int32_t pageSlot, int16_t* first, int16_t* last) {
    const int16_t page = Arg16(pageSlot);
    // Logged before the pointer check, so a failing run still shows the call in its listing.
    Log(Call::SystemRange, page);
    FUZZ_CHECK(first != nullptr && last != nullptr, "pFTX_SystemRangeOnPage(%d) without result pointers",
               page);
    const RangeAnswer& answer = helper.RangeOf(page);
    // Unwritten numbers stay as the caller had them; the model takes them as zero and skips the
    // page.
    if (answer.writes) {
        *first = answer.first;
        *last = answer.last;
    }
    return answer.status;
}

int32_t GetLayoutInfo(int32_t systemSlot, SystemLayoutInfo* info, int32_t flagSlot) {
    const int16_t system = Arg16(systemSlot);
    Log(Call::LayoutInfo, system);
    FUZZ_CHECK(info != nullptr, "pFTX_GetLayoutInfo(%d) without a record", system);
    // Each call must arrive with infoSize set and the flag's low byte zero; only that byte of the
    // flag is checked.
    FUZZ_EQ(info->infoSize, 102, "infoSize given to pFTX_GetLayoutInfo");
    FUZZ_EQ(flagSlot & 0xFF, 0, "flag given to pFTX_GetLayoutInfo");
    const LayoutAnswer& answer = helper.LayoutOf(system);
    // The memset covers infoSize and every unnamed field, so placement sees the filler anywhere it
    // reads beyond the named fields.
    if (Arg16(answer.status) == 0 || answer.fillsOnFailure) {
        std::memset(static_cast<void*>(info), answer.filler, sizeof *info);
        info->spaceAbove = answer.spaceAbove;
        info->height = answer.height;
        info->topLineDrop = answer.topLineDrop;
        info->lastLineRise = answer.lastLineRise;
        info->resizePercent = answer.resizePercent;
        info->isResized = answer.isResized;
        info->lastStaff = answer.lastStaff;
    }
    return answer.status;
}

int32_t GetStaffEnduction(int32_t systemSlot, int32_t staffSlot) {
    const int16_t system = Arg16(systemSlot);
    // The staff is logged as its low 16 bits, but the answer depends only on the system.
    Log(Call::StaffEnduction, system, Arg16(staffSlot));
    return helper.EnductionOf(system);
}

int32_t FinaleVersion() {
    Log(Call::HostVersion);
    return helper.hostVersion;
}

// Fn names the typed pointer the slot holds, so an entry whose signature differs from it fails to
// compile here.
template <typename Fn>
FARPROC Entry(Fn entry) {
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(entry));
}

// Binding happens once per process; the four slots are overwritten on every run after it, so
// placement reaches these entries and not the simulated helper's.
void InstallHelper() {
    if (!helperBound) {
        FUZZ_CHECK(HelperHandShake(2, 10), "the simulated helper does not bind");
    }
    HelperEntryTable[kSlotFinaleVersion] = Entry<HelperFinaleVersionFn>(&FinaleVersion);
    HelperEntryTable[kSlotGetLayoutInfo] = Entry<HelperGetLayoutInfoFn>(&GetLayoutInfo);
    HelperEntryTable[kSlotSystemRangeOnPage] = Entry<HelperSystemRangeOnPageFn>(&SystemRangeOnPage);
    HelperEntryTable[kSlotGetStaffEnduction] = Entry<HelperGetStaffEnductionFn>(&GetStaffEnduction);
}

// ---------------------------------------------------------------- reading the input

RangeAnswer ReadRange(fuzz::Input& in) {
    // Fields are read in declaration order; reordering any reader changes what every stored input
    // means.
    RangeAnswer answer;
    answer.status = in.I32();
    answer.writes = in.Bool();
    answer.first = in.I16();
    answer.last = in.I16();
    return answer;
}

LayoutAnswer ReadLayout(fuzz::Input& in) {
    LayoutAnswer answer;
    answer.status = in.I32();
    answer.fillsOnFailure = in.Bool();
    answer.filler = in.Byte();
    answer.spaceAbove = in.I32();
    answer.height = in.I32();
    answer.topLineDrop = in.I32();
    answer.lastLineRise = in.I32();
    answer.resizePercent = in.I16();
    answer.isResized = in.I16();
    answer.lastStaff = in.I16();
    return answer;
}

Case ReadCase(fuzz::Input& in) {
    Case c;
    Settings& s = c.settings;
    s.firstPage = in.I16();
    s.lastPage = in.I16();
    s.hAdjust = in.I16();
    s.vAdjust = in.I16();
    s.fontSize = in.I16();
    s.vMethod = in.I16();
    s.marginOrigin = in.I16();
    c.helper.hostVersion = in.I32();
    // Between 1 and 256, so a page text creation is refused by the 256th at the latest and the run
    // ends.
    c.pageTextCap = 1 + in.Byte();
    const uint32_t tags[] = {0, fuzz::tags::TextBlock, fuzz::tags::TextLayout, fuzz::tags::PageText};
    // Index 0 picks tag 0, which adds no second refusal.
    c.refusedTag = tags[in.Below(4)];
    c.refusedCreation = 1 + in.Byte();
    c.helper.range = ReadRange(in);
    // Up to seven listed pages; a page read twice keeps its later answer.
    for (size_t n = in.Below(8); n > 0; --n) {
        const int16_t page = in.I16();
        c.helper.ranges[page] = ReadRange(in);
    }
    c.helper.layout = ReadLayout(in);
    for (size_t n = in.Below(16); n > 0; --n) {
        const int16_t system = in.I16();
        c.helper.layouts[system] = ReadLayout(in);
    }
    c.helper.enduction = in.I32();
    for (size_t n = in.Below(8); n > 0; --n) {
        const int16_t system = in.I16();
        c.helper.enductions[system] = in.I32();
    }
    return c;
}

// ---------------------------------------------------------------- the model

using Store = std::map<sim::Key, sim::Bytes>;

struct Expected {
    // Stays 1 unless the model stops early; the message is expected only when a system range
    // fails.
    int32_t result = 1;
    bool message = false;
    std::vector<Call> calls;
    Store blocks, layouts, pageTexts;
};

// Must match the simulated host's log line exactly, since calls are compared as strings.
Call CreateCall(uint32_t tag) { return HostCall(fuzz::Format("HostCreateRecord(0x%08x)", tag)); }

// Little-endian: 0x1A08 is stored as 08 1A and -1 as FF FF.
void Put16(sim::Bytes& bytes, size_t offset, int64_t value) {
    const uint16_t bits = static_cast<uint16_t>(value);
    bytes[offset] = static_cast<uint8_t>(bits & 0xFF);
    bytes[offset + 1] = static_cast<uint8_t>(bits >> 8);
}

// The host's record creation as the simulated host answers it: the nth
// call for a tag may be refused; else numbers and subs asked with -1 are
// one above the highest in use.
class Host {
  public:
    explicit Host(const Case& c) : c_(c) {}

    // Counts every creation of a tag, refused ones included, in the same order as the simulated
    // host counts them.
    bool Refused(uint32_t tag) {
        const int nth = ++calls_[tag];
        if (tag == fuzz::tags::PageText && nth == c_.pageTextCap) return true;
        return tag == c_.refusedTag && nth == c_.refusedCreation;
    }
    // Starting from 0 makes an empty store give 1 and keeps negative numbers from lowering the
    // result; a highest of 32767 wraps to -32768.
    static int16_t NextNumber(const Store& store) {
        int64_t highest = 0;
        for (const auto& [key, bytes] : store) highest = key.number > highest ? key.number : highest;
        return static_cast<int16_t>(highest + 1);
    }
    // Starting from -1 makes the first sub of a number 0.
    static int16_t NextSub(const Store& store, int16_t number) {
        int64_t highest = -1;
        for (const auto& [key, bytes] : store) {
            if (key.number == number && key.sub > highest) highest = key.sub;
        }
        return static_cast<int16_t>(highest + 1);
    }

  private:
    // Held by reference, so a Host must not outlive its case.
    const Case& c_;
    std::map<uint32_t, int> calls_;
};

// Origin 1 means every page, 2 odd pages, 3 even pages, anything else none; page % 2 is -1 for a
// negative odd page, which still counts as odd.
bool RightOrigin(int16_t marginOrigin, int64_t page) {
    if (marginOrigin == 1) return true;
    if (marginOrigin == 2) return page % 2 != 0;
    if (marginOrigin == 3) return page % 2 == 0;
    return false;
}

std::string DividerText(int16_t fontSize) {
    return fuzz::Format("^font(EngraverFontSet)^size(%d)^efx(plain)", fontSize) + "\xBB";
}

// One gap: false when placement must stop there.
bool ModelGap(const Case& c, Host& host, int64_t page, int64_t upper, bool right, int64_t& running,
              Expected& out) {
    // The gap between system upper and the system below it; the calls come in the order placement
    // must make them, and each early return also stops the page loop.
    const Helper& h = c.helper;
    const Settings& s = c.settings;
    const int64_t lower = upper + 1;
    out.calls.push_back(Made(Call::LayoutInfo, lower));
    const LayoutAnswer& a = h.LayoutOf(static_cast<int16_t>(lower));
    if (Wrap16(a.status) != 0) return false;
    out.calls.push_back(Made(Call::LayoutInfo, upper));
    const LayoutAnswer& b = h.LayoutOf(static_cast<int16_t>(upper));
    if (Wrap16(b.status) != 0) return false;

    // Truncates toward zero: a spaceAbove of 7 gives -7 / 2 = -3.
    const int64_t halfGap = Trunc(Wrap16(-Wrap16(a.spaceAbove)), 2);
    out.calls.push_back(Made(Call::StaffEnduction, upper, b.lastStaff));
    const int64_t percent = Wrap16(h.EnductionOf(static_cast<int16_t>(upper)));
    // An enduction whose low 16 bits are 50 gives -4800 / 100 = -48.
    const int64_t staffSpan = Trunc(Wrap16(-96 * percent), 100);

    // running holds the page's descent so far; it carries from gap to gap on a page and restarts
    // at zero on each page.
    running = Wrap32(running - b.spaceAbove);
    int64_t lastLineY;
    // With running 0, spaceAbove 20, height 300, lastLineRise 10 and staffSpan -48, an unresized
    // system gives -20 - 300 + 10 - 48 = -358; at resizePercent 50 it gives 50 * (-10 + 48) / 100
    // = 19 and -20 - 300 - 19 = -339.
    if (b.isResized != 0) {
        const int64_t scaled =
            Trunc(Wrap32(int64_t{b.resizePercent} * (-int64_t{b.lastLineRise} - staffSpan)), 100);
        lastLineY = Wrap32(running - b.height - scaled);
    } else {
        lastLineY = Wrap32(running - b.height + b.lastLineRise + staffSpan);
    }
    running = Wrap32(running - b.height);
    // Continuing the example with running -320, spaceAbove 10 and topLineDrop 40: -320 - 10 - 40 =
    // -370.
    int64_t firstLineY = Wrap32(running - a.spaceAbove - a.topLineDrop);
    if (a.isResized != 0) {
        // The version is asked whenever the lower system is resized, whatever it turns out to be.
        out.calls.push_back(Made(Call::HostVersion));
        if (h.hostVersion < 2001) {
            // At resizePercent 50 and topLineDrop 40: -2000 / 100 = -20, so firstLineY is -320 -
            // 10 - 20 = -350.
            const int64_t scaled = Trunc(Wrap32(int64_t{a.resizePercent} * -int64_t{a.topLineDrop}), 100);
            firstLineY = Wrap32(running - a.spaceAbove + scaled);
        }
    }

    // Each creation is logged before its refusal is known, so a refused one still appears among
    // the calls but stores no record.
    out.calls.push_back(CreateCall(fuzz::tags::TextBlock));
    if (host.Refused(fuzz::tags::TextBlock)) return false;
    const int16_t block = Host::NextNumber(out.blocks);
    const std::string text = DividerText(s.fontSize);
    out.blocks[{block, 0}] = sim::Bytes(text.c_str(), text.c_str() + text.size() + 1);

    out.calls.push_back(CreateCall(fuzz::tags::TextLayout));
    if (host.Refused(fuzz::tags::TextLayout)) return false;
    const int16_t layout = Host::NextNumber(out.layouts);
    // 48 zero bytes apart from the block number and the two fixed values written below.
    sim::Bytes layoutBytes(48, 0);
    Put16(layoutBytes, 0, block);
    Put16(layoutBytes, 8, 100);
    Put16(layoutBytes, 14, 0x1A08);
    out.layouts[{layout, 0}] = layoutBytes;

    out.calls.push_back(CreateCall(fuzz::tags::PageText));
    if (host.Refused(fuzz::tags::PageText)) return false;
    int64_t vPosition;
    // Method 1 uses running plus halfGap; any other value takes the midpoint: -358 + (-370 + 358)
    // / 2 = -364, then vAdjust.
    if (s.vMethod == 1) {
        vPosition = Wrap16(running + halfGap + s.vAdjust);
    } else {
        vPosition = Wrap16(lastLineY + Trunc(Wrap32(firstLineY - lastLineY), 2) + s.vAdjust);
    }
    sim::Bytes textBytes(24, 0);
    Put16(textBytes, 0, layout);
    // Negation wraps, so an hAdjust of -32768 stays -32768 on a right-origin page.
    Put16(textBytes, 2, right ? Wrap16(-int64_t{s.hAdjust}) : s.hAdjust);
    Put16(textBytes, 4, vPosition);
    Put16(textBytes, 6, page);
    Put16(textBytes, 8, page);
    Put16(textBytes, 10, right ? 0x14 : 0);
    // A page number of -1 asks the host to assign one.
    const int16_t number = page == -1 ? Host::NextNumber(out.pageTexts) : static_cast<int16_t>(page);
    // Two dividers on the same page get subs 0 and 1.
    out.pageTexts[{number, Host::NextSub(out.pageTexts, number)}] = textBytes;
    return true;
}

// The page counter is 64-bit, so a lastPage of 32767 still ends the loop; a firstPage above
// lastPage asks nothing and expects result 1.
Expected Model(const Case& c) {
    Expected out;
    Host host(c);
    const Settings& s = c.settings;
    for (int64_t page = s.firstPage; page <= s.lastPage; ++page) {
        Append(out.calls, Made(Call::SystemRange, page));
        const RangeAnswer& range = c.helper.RangeOf(static_cast<int16_t>(page));
        if (Wrap16(range.status) != 0) {
            out.message = true;
            out.result = 0;
            return out;
        }
        // A page whose first system is zero has nothing to place.
        const int64_t first = range.writes ? range.first : 0;
        const int64_t last = range.writes ? range.last : 0;
        if (first == 0) continue;
        const bool right = RightOrigin(s.marginOrigin, page);
        int64_t running = 0;
        // A range of 3 to 5 gives the gaps 3/4 and 4/5; a last at or below first gives none.
        for (int64_t upper = first; upper < last; ++upper) {
            if (!ModelGap(c, host, page, upper, right, running, out)) {
                out.result = 0;
                return out;
            }
        }
    }
    return out;
}

// ---------------------------------------------------------------- the run

std::string Describe(const Store& store) {
    std::vector<std::string> lines;
    for (const auto& [key, bytes] : store)
        lines.push_back(fuzz::Format("(%d,%d) ", key.number, key.sub) + fuzz::Hex(bytes));
    return fuzz::Joined(lines);
}

void CheckStore(uint32_t tag, const Store& want, const char* what) {
    const Store& got = sim::W().records[tag];
    FUZZ_CHECK(got == want, "%s:%s\nexpected:%s", what, Describe(got).c_str(), Describe(want).c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const Case c = ReadCase(in);

    // The world is reset before binding so each run starts without records, refusals or logs from
    // the previous one.
    sim::Reset();
    InstallHelper();
    PrepareDividerTemplates("EngraverFontSet");
    helper = c.helper;
    sim::W().refuseCreate.insert({fuzz::tags::PageText, c.pageTextCap});
    if (c.refusedTag != 0) sim::W().refuseCreate.insert({c.refusedTag, c.refusedCreation});
    dividerSettings.firstPage = c.settings.firstPage;
    dividerSettings.lastPage = c.settings.lastPage;
    dividerSettings.hAdjust = c.settings.hAdjust;
    dividerSettings.vAdjust = c.settings.vAdjust;
    dividerSettings.fontSize = c.settings.fontSize;
    dividerSettings.vMethod = c.settings.vMethod;
    dividerSettings.marginOrigin = c.settings.marginOrigin;
    // Cleared after setup, so the handshake's and template preparation's host calls are not
    // compared.
    sim::W().callLog.clear();
    calls.clear();
    hostCallsSeen = 0;

    const HWND owner = sim::MakeWindow("placementOwner");
    const int32_t result = PlaceDividers(owner);
    // Takes the host calls made after the last helper call.
    TakeHostCalls();

    // The model is worked out from the case alone, so nothing the run changed can steer it.
    const Expected want = Model(c);
    FUZZ_CHECK(calls == want.calls, "calls:%s\nexpected:%s", Describe(calls).c_str(),
               Describe(want.calls).c_str());
    FUZZ_EQ(result, want.result, "PlaceDividers");
    CheckStore(fuzz::tags::TextBlock, want.blocks, "text blocks");
    CheckStore(fuzz::tags::TextLayout, want.layouts, "text layouts");
    CheckStore(fuzz::tags::PageText, want.pageTexts, "page texts");
    const std::vector<sim::UiEvent>& ui = sim::W().ui;
    // At most one message, and only for a failing system range.
    FUZZ_EQ(ui.size(), want.message ? 1 : 0, "message boxes");
    if (want.message) {
        FUZZ_CHECK(ui[0].kind == sim::UiEvent::MessageBox && ui[0].owner == owner &&
                       ui[0].text == "Staff system is not updated correctly." && ui[0].caption == "Error" &&
                       ui[0].style == 0x10,
                   "message \"%s\" \"%s\" style %u", ui[0].text.c_str(), ui[0].caption.c_str(), ui[0].style);
    }
    FUZZ_CHECK(sim::W().violations.empty(), "contract breaches:%s",
               fuzz::Joined(sim::W().violations).c_str());
    std::string positions;
    // Reads each page text's vertical position back from bytes 4 and 5, little-endian and signed,
    // for the note only.
    for (const auto& [key, bytes] : want.pageTexts) {
        positions += fuzz::Format(" (%d,%d):%d", key.number, key.sub,
                                  static_cast<int16_t>(bytes[4] | (bytes[5] << 8)));
    }
    fuzz::Note("pages %d to %d: result %d, %zu calls, message %d, page texts%s", c.settings.firstPage,
               c.settings.lastPage, result, want.calls.size(), want.message, positions.c_str());
    return 0;
}

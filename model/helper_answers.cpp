// How the modelled helper answers the module.
#include "model/helper_answers.h"

#include <cstring>

namespace model {

// Slot 0, then the first tier (52 names), then the second tier (32 names).
const char* const kEntryNames[kEntryCount] = {
    "pTAMBER_InitByFinale",
    // First tier.
    "pTAMBER_Version",
    "pFTX_FinaleVersion",
    "pFTX_FinaleWindow",
    "pTAMBER_HandShake",
    "pTAMBER_RawFXTVersion",
    "pTAMBER_DialogBox",
    "pFTX_CountItems",
    "pFTX_GetLayoutInfo",
    "pFTX_SystemRangeOnPage",
    "pFTX_GetInstrumentList",
    "pFTX_CountInstruments",
    "pFTX_GetStaffEnduction",
    "pFTX_ExtractedPartIsUsed",
    "pFTX_LoadStaffSystemSpec",
    "pFTX_SaveStaffSystemSpec",
    "pFTX_ChangeLayoutInfo",
    "pFTX_LoadURL",
    "pFTX_GetDocumentWindow",
    "pFTX_IsPageView",
    "pFTX_GetCurrentPage",
    "pFTX_GetControl",
    "pFTX_ShowControl",
    "pFTX_GetDlgPos",
    "pFTX_SetDlgPos",
    "pFTX_KeyPressed",
    "pFTX_ToggleCheckbox",
    "pFTX_StripCarets",
    "pFTX_GetRawText",
    "pFTX_SetRawText",
    "pFTX_GetTextBlock",
    "pFTX_SetTextBlock",
    "pFTX_GetInstName",
    "pTAMBER_GetGlobals",
    "pFTX_Allow2ndMonitor",
    "pFTX_ULWhenNeeded",
    "pFTXW_ReadSettings",
    "pFTXW_WriteSettings",
    "pFTX_LoadDetail",
    "pFTX_SaveDetail",
    "pFTX_CreateDetail",
    "pFTX_DeleteDetail",
    "pFTX_LoadEntryDetail",
    "pFTX_SaveEntryDetail",
    "pFTX_CreateEntryDetail",
    "pFTX_DeleteEntryDetail",
    "pFTX_LoadOther",
    "pFTX_SaveOther",
    "pFTX_CreateOther",
    "pFTX_DeleteOther",
    "pFTX_PreviousOther",
    "pFTX_NextOther",
    "pFTX_LoadGlobal",
    // Second tier.
    "pFTXW_GetINIFileName",
    "pFTX_printfOutput",
    "pFTX_SplitEDU",
    "pFTX_MakeEDU",
    "pFTX_ErrorBeep",
    "pFTX_GetScrollViewMeasure",
    "pFTX_LeftmostMeasure",
    "pFTX_SetFinaleInFocus",
    "pFTX_ToggleWindowSize",
    "pFTX_StringToMeasure",
    "pFTX_MeasureToString",
    "pFTX_GetGroupName",
    "pFTX_GetStaffsetName",
    "pFTX_GetSystemName",
    "pFTX_GetInstNameInIUList",
    "pFTX_NextInstrument",
    "pFTX_PrevInstrument",
    "pFTX_GetIUListForSystem",
    "pFTX_IsWithinInstRange",
    "pFTX_UserLanguage",
    "pTAMBER_SetNotifyHook",
    "pFTX_ReturnFocusToFinale",
    "pFTX_NonFocusCollapse",
    "pFTX_GetFANSlotInfo",
    "pFTX_GetFANInfo",
    "pFTX_GetFANExtendedInfo",
    "pFTX_TranslateID",
    "pFTX_TranslateWord",
    "pFTX_TranslateFromTable",
    "pFTX_DurationString",
    "pFTXW_ResolveShortcuts",
    "pFTX_TranslateString",
};

namespace {

// The pattern Version writes through its scratch pointer; nothing in this code reads it back.
constexpr int32_t kScratchGarbage = 0x5A5A5A5A;
constexpr int16_t kFullSize = 100;  // a staff's percentage when not modelled

// Status answers of the layout and range queries: 0 success, 1 a failed lookup (or, for the range
// query, a null result pointer), 2 a malformed layout request.
constexpr int32_t kStatusOk = 0;
constexpr int32_t kStatusFailed = 1;
constexpr int32_t kStatusBadRequest = 2;

// The system with this number, counted from 1 across the pages in order.
const SystemModel* FindSystem(const HelperModel& helper, int16_t number) {
    // Each page's system count is subtracted until the index falls within a page. Example: pages
    // with 2 and 3 systems, number 4 gives index 3, then 1 after the first page, so the second
    // page's systems[1]. A number past the last system gives null.
    if (number < 1) return nullptr;
    auto index = static_cast<size_t>(number - 1);
    for (const PageModel& page : helper.pages) {
        if (index < page.systems.size()) return &page.systems[index];
        index -= page.systems.size();
    }
    return nullptr;
}

}  // namespace

// Linear, case-sensitive search over all 85 names; the first slot that matches is returned.
std::optional<size_t> EntrySlot(const std::string& name) {
    for (size_t slot = 0; slot < kEntryCount; ++slot) {
        if (name == kEntryNames[slot]) return slot;
    }
    return std::nullopt;
}

int32_t InitByFinale(HelperModel& helper, Ledger& ledger) {
    LogHelper(ledger, "pTAMBER_InitByFinale", "");
    // A helper the host did not load was never initialised by it, whatever
    // it would answer otherwise.
    return Answer16(ledger, helper.loadedByHost ? helper.initByFinale : 0);
}

int32_t Version(HelperModel& helper, Ledger& ledger, int32_t* scratch) {
    LogHelper(ledger, "pTAMBER_Version", "");
    // A null scratch pointer is only recorded as a breach; the version is still answered in full,
    // not cut to 16 bits.
    if (scratch == nullptr) {
        Breach(ledger, "pTAMBER_Version: null scratch pointer");
    } else {
        *scratch = kScratchGarbage;
    }
    return helper.version;
}

// Each call's arguments are kept in call order before the modelled answer is given.
int32_t HandShake(HelperModel& helper, Ledger& ledger, int32_t a, int32_t b) {
    LogHelper(ledger, "pTAMBER_HandShake", Format("%d,%d", a, b));
    helper.handshakeArgs.emplace_back(a, b);
    return Answer16(ledger, helper.handshake);
}

// Answered whole, not through Answer16.
int32_t FinaleVersion(HelperModel& helper, Ledger& ledger) {
    LogHelper(ledger, "pFTX_FinaleVersion", "");
    return helper.hostVersion;
}

int32_t GetLayoutInfo(HelperModel& helper, Ledger& ledger, int32_t systemSlot, SystemLayoutInfo* info,
                      int32_t flagSlot) {
    const int16_t system = Arg16(systemSlot);
    // Only the low byte counts, so a slot of 0x00012300 reads as flag 0 and is accepted.
    const int flag = static_cast<int>(static_cast<uint32_t>(flagSlot) & 0xFFu);  // an 8-bit argument
    LogHelper(ledger, "pFTX_GetLayoutInfo", Format("%d", system));
    if (info == nullptr) {
        Breach(ledger, Format("pFTX_GetLayoutInfo(%d): null record", system));
        return Answer16(ledger, kStatusBadRequest);
    }
    // Any other size or flag is a bad request answered before any lookup, with the record left as
    // the caller filled it.
    if (info->infoSize != kSystemLayoutInfoSize || flag != 0) {
        Breach(ledger, Format("pFTX_GetLayoutInfo(%d): infoSize %d and flag %d, not 102 and 0", system,
                              info->infoSize, flag));
        return Answer16(ledger, kStatusBadRequest);
    }
    const SystemModel* model = FindSystem(helper, system);
    // An unknown system, or one listed in failLayoutInfo, answers failed and leaves the record
    // untouched.
    if (model == nullptr || helper.failLayoutInfo.count(system) != 0) return Answer16(ledger, kStatusFailed);

    // Every byte the assignments below do not write holds 0xA5 rather than what the caller left
    // there; infoSize is then restored.
    std::memset(static_cast<void*>(info), 0xA5, sizeof *info);
    info->infoSize = kSystemLayoutInfoSize;
    info->spaceAbove = model->spaceAbove;
    info->height = model->height;
    info->topLineDrop = model->topLineDrop;
    info->lastLineRise = model->lastLineRise;
    info->resizePercent = model->resizePercent;
    info->isResized = model->isResized;
    info->lastStaff = model->lastStaff;
    return Answer16(ledger, kStatusOk);
}

int32_t SystemRangeOnPage(HelperModel& helper, Ledger& ledger, int32_t pageSlot, int16_t* firstSystem,
                          int16_t* lastSystem) {
    const int16_t page = Arg16(pageSlot);
    LogHelper(ledger, "pFTX_SystemRangeOnPage", Format("%d", page));
    // Unlike the layout query, null pointers answer status 1, not 2.
    if (firstSystem == nullptr || lastSystem == nullptr) {
        Breach(ledger, Format("pFTX_SystemRangeOnPage(%d): null result pointer", page));
        return Answer16(ledger, kStatusFailed);
    }
    const std::vector<PageModel>& pages = helper.pages;
    // Pages below 1, past the last page, or listed to fail answer 1 with both outputs untouched.
    if (page < 1 || static_cast<size_t>(page) > pages.size() || helper.failSystemRangeOnPage.count(page) != 0)
        return Answer16(ledger, kStatusFailed);

    // before counts the systems on earlier pages. Example: pages holding 2, 0 and 3 systems; page
    // 3 gives before 2 and count 3, so systems 3 to 5; page 2 has none and answers 0 and 0.
    size_t before = 0;
    for (int16_t p = 1; p < page; ++p) before += pages[static_cast<size_t>(p - 1)].systems.size();
    const size_t count = pages[static_cast<size_t>(page - 1)].systems.size();
    *firstSystem = count == 0 ? 0 : static_cast<int16_t>(before + 1);
    *lastSystem = count == 0 ? 0 : static_cast<int16_t>(before + count);
    return Answer16(ledger, kStatusOk);
}

int32_t GetStaffEnduction(HelperModel& helper, Ledger& ledger, int32_t systemSlot, int32_t staffSlot) {
    const int16_t system = Arg16(systemSlot);
    const int16_t staff = Arg16(staffSlot);
    LogHelper(ledger, "pFTX_GetStaffEnduction", Format("%d,%d", system, staff));
    const SystemModel* model = FindSystem(helper, system);
    // Only the system's lastStaff gets its modelled percentage; any other staff, or an unknown
    // system, answers 100.
    if (model != nullptr && staff == model->lastStaff) return Answer16(ledger, model->staffPercent);
    return Answer16(ledger, kFullSize);
}

// slot must be below kEntryCount, as it indexes kEntryNames unchecked; the call is counted under
// that entry's own name.
int32_t UnusedEntry(Ledger& ledger, size_t slot) {
    LogHelper(ledger, kEntryNames[slot], "");
    Breach(ledger, Format("%s: called, but the module never calls this entry", kEntryNames[slot]));
    return 0;
}

}  // namespace model

// The helper plug-in "Tamber2000.fxt": the library calls that reach it and
// its entries. The seven entries the module calls answer from World::helper
// through the shared helper model; the other 78 record a breach.
#include <array>
#include <cstring>
#include <iterator>
#include <type_traits>
#include <utility>

#include "sim/world_internals.h"

using namespace sim;
using namespace sim::detail;

namespace {

using model::kEntryCount;
const HMODULE kHelperModule = reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x6A000000u));

// ---------------------------------------------------------------- the called entries

int32_t InitByFinale() { return model::InitByFinale(W().helper, W()); }

int32_t Version(int32_t* scratch) { return model::Version(W().helper, W(), scratch); }

int32_t HandShake(int32_t a, int32_t b) { return model::HandShake(W().helper, W(), a, b); }

int32_t FinaleVersion() { return model::FinaleVersion(W().helper, W()); }

int32_t GetLayoutInfo(int32_t systemSlot, SystemLayoutInfo* info, int32_t flagSlot) {
    return model::GetLayoutInfo(W().helper, W(), systemSlot, info, flagSlot);
}

int32_t SystemRangeOnPage(int32_t pageSlot, int16_t* firstSystem, int16_t* lastSystem) {
    return model::SystemRangeOnPage(W().helper, W(), pageSlot, firstSystem, lastSystem);
}

int32_t GetStaffEnduction(int32_t systemSlot, int32_t staffSlot) {
    return model::GetStaffEnduction(W().helper, W(), systemSlot, staffSlot);
}

// The module casts each entry back to exactly these shapes.
static_assert(std::is_same_v<decltype(&InitByFinale), HelperInitByFinaleFn>);
static_assert(std::is_same_v<decltype(&Version), HelperVersionFn>);
static_assert(std::is_same_v<decltype(&HandShake), HelperHandShakeFn>);
static_assert(std::is_same_v<decltype(&FinaleVersion), HelperFinaleVersionFn>);
static_assert(std::is_same_v<decltype(&GetLayoutInfo), HelperGetLayoutInfoFn>);
static_assert(std::is_same_v<decltype(&SystemRangeOnPage), HelperSystemRangeOnPageFn>);
static_assert(std::is_same_v<decltype(&GetStaffEnduction), HelperGetStaffEnductionFn>);

// ---------------------------------------------------------------- the entries never called

// One per slot, so each call is counted and logged under its own name.
template <size_t Slot>
intptr_t WINAPI UnusedEntry() {
    return model::UnusedEntry(W(), Slot);
}

template <size_t... Slots>
std::array<FARPROC, kEntryCount> UnusedEntries(std::index_sequence<Slots...>) {
    return {&UnusedEntry<Slots>...};
}

template <typename Fn>
FARPROC AsFarProc(Fn entry) {
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(entry));
}

std::array<FARPROC, kEntryCount> MakeEntries() {
    std::array<FARPROC, kEntryCount> entries = UnusedEntries(std::make_index_sequence<kEntryCount>{});
    auto set = [&entries](const char* name, FARPROC entry) {
        for (size_t slot = 0; slot < kEntryCount; ++slot) {
            if (std::strcmp(kEntryNames[slot], name) == 0) entries[slot] = entry;
        }
    };
    set("pTAMBER_InitByFinale", AsFarProc(&InitByFinale));
    set("pTAMBER_Version", AsFarProc(&Version));
    set("pTAMBER_HandShake", AsFarProc(&HandShake));
    set("pFTX_FinaleVersion", AsFarProc(&FinaleVersion));
    set("pFTX_GetLayoutInfo", AsFarProc(&GetLayoutInfo));
    set("pFTX_SystemRangeOnPage", AsFarProc(&SystemRangeOnPage));
    set("pFTX_GetStaffEnduction", AsFarProc(&GetStaffEnduction));
    return entries;
}

const std::array<FARPROC, kEntryCount>& Entries() {
    static const std::array<FARPROC, kEntryCount> entries = MakeEntries();
    return entries;
}

bool IsHelperFileName(const char* fileName) { return Lower(fileName) == "tamber2000.fxt"; }

}  // namespace

// ---------------------------------------------------------------- library calls

HMODULE WINAPI LoadLibraryA(LPCSTR fileName) {
    CountWin32("LoadLibraryA");
    if (fileName == nullptr || !IsHelperFileName(fileName) || !W().helper.present) return nullptr;
    ++W().helper.references;
    return kHelperModule;
}

FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR name) {
    CountWin32("GetProcAddress");
    if (reinterpret_cast<uintptr_t>(name) < 0x10000u) {
        // An ordinal: the helper is bound by name only.
        W().helper.lookedUp.push_back(
            Format("#%u", static_cast<unsigned>(reinterpret_cast<uintptr_t>(name))));
        return nullptr;
    }
    W().helper.lookedUp.push_back(name);
    if (module != kHelperModule || W().helper.missing.count(name) != 0) return nullptr;
    for (size_t slot = 0; slot < kEntryCount; ++slot) {
        if (std::strcmp(kEntryNames[slot], name) == 0) return Entries()[slot];
    }
    return nullptr;
}

BOOL WINAPI FreeLibrary(HMODULE module) {
    CountWin32("FreeLibrary");
    if (module != kHelperModule) {
        Breach("FreeLibrary: not a library handle LoadLibraryA gave");
        return FALSE;
    }
    if (W().helper.references <= 0) {
        Breach("FreeLibrary: Tamber2000.fxt released with no reference held");
        return FALSE;
    }
    --W().helper.references;
    return TRUE;
}

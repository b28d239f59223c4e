// The helper plug-in "Tamber2000.fxt": its entries (the loader that finds
// it is in libraries.cpp). The seven entries the module calls answer from World::helper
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

// An entry called while the helper is not in memory would crash the host:
// the breach is recorded and the call answers 0 without reaching the model.
bool Callable(const char* entry) {
    if (HelperLoaded()) return true;
    Breach(Format("%s called while Tamber2000.fxt is not loaded", entry));
    return false;
}

// ---------------------------------------------------------------- the called entries

int32_t InitByFinale() {
    if (!Callable("pTAMBER_InitByFinale")) return 0;
    return model::InitByFinale(W().helper, W());
}

int32_t Version(int32_t* scratch) {
    if (!Callable("pTAMBER_Version")) return 0;
    return model::Version(W().helper, W(), scratch);
}

int32_t HandShake(int32_t a, int32_t b) {
    if (!Callable("pTAMBER_HandShake")) return 0;
    return model::HandShake(W().helper, W(), a, b);
}

int32_t FinaleVersion() {
    if (!Callable("pFTX_FinaleVersion")) return 0;
    return model::FinaleVersion(W().helper, W());
}

int32_t GetLayoutInfo(int32_t systemSlot, SystemLayoutInfo* info, int32_t flagSlot) {
    if (!Callable("pFTX_GetLayoutInfo")) return 0;
    return model::GetLayoutInfo(W().helper, W(), systemSlot, info, flagSlot);
}

int32_t SystemRangeOnPage(int32_t pageSlot, int16_t* firstSystem, int16_t* lastSystem) {
    if (!Callable("pFTX_SystemRangeOnPage")) return 0;
    return model::SystemRangeOnPage(W().helper, W(), pageSlot, firstSystem, lastSystem);
}

int32_t GetStaffEnduction(int32_t systemSlot, int32_t staffSlot) {
    if (!Callable("pFTX_GetStaffEnduction")) return 0;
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
    if (!Callable(kEntryNames[Slot])) return 0;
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

}  // namespace

FARPROC sim::detail::HelperEntry(const char* name) {
    if (W().helper.missing.count(name) != 0) return nullptr;
    for (size_t slot = 0; slot < kEntryCount; ++slot) {
        if (std::strcmp(kEntryNames[slot], name) == 0) return Entries()[slot];
    }
    return nullptr;
}

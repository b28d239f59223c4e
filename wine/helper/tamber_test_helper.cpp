// The test helper plug-in "Tamber2000.fxt" for runs of the real module under
// Wine. It answers the module from the scenario's score and helper settings
// through the same helper model as the simulation, and counts every call in
// the test host's ledger.
//
// It is built twice: with the C calling convention and with the Windows API
// one, since the module must work with a helper of either kind. The export
// table is written by make_exports.py from the model's list of names.
#include <windows.h>

#include <cstdint>

#include "model/helper_answers.h"
#include "model/ledger.h"

#if defined(TAMBER_STDCALL)
#define TAMBER_CALL __stdcall
#else
#define TAMBER_CALL __cdecl
#endif

namespace {

// The test host's model of this helper and its ledger, which the host
// exports from FINALE.EXE. They are found at the first call, so that the
// helper answers from them however it came to be loaded: by the host as one
// of its plug-ins, or by the module from the plug-in folder.
struct TestWorld {
    model::HelperModel* helper = nullptr;
    model::Ledger* ledger = nullptr;
};

TestWorld& World() {
    static TestWorld world;
    if (world.helper == nullptr) {
        using Lookup = void (*)(model::HelperModel**, model::Ledger**);
        auto lookup = reinterpret_cast<Lookup>(
            reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleA(nullptr), "StavenorTestWorld")));
        if (lookup == nullptr) ExitProcess(3);  // not loaded by the test host
        lookup(&world.helper, &world.ledger);
    }
    return world;
}

model::HelperModel& Helper() { return *World().helper; }
model::Ledger& Ledger() { return *World().ledger; }

}  // namespace

extern "C" {

int32_t TAMBER_CALL HelperInitByFinale() { return model::InitByFinale(Helper(), Ledger()); }

int32_t TAMBER_CALL HelperVersion(int32_t* scratch) { return model::Version(Helper(), Ledger(), scratch); }

int32_t TAMBER_CALL HelperHandShake(int32_t a, int32_t b) {
    return model::HandShake(Helper(), Ledger(), a, b);
}

int32_t TAMBER_CALL HelperFinaleVersion() { return model::FinaleVersion(Helper(), Ledger()); }

int32_t TAMBER_CALL HelperGetLayoutInfo(int32_t system, SystemLayoutInfo* info, int32_t flag) {
    return model::GetLayoutInfo(Helper(), Ledger(), system, info, flag);
}

int32_t TAMBER_CALL HelperSystemRangeOnPage(int32_t page, int16_t* firstSystem, int16_t* lastSystem) {
    return model::SystemRangeOnPage(Helper(), Ledger(), page, firstSystem, lastSystem);
}

int32_t TAMBER_CALL HelperGetStaffEnduction(int32_t system, int32_t staff) {
    return model::GetStaffEnduction(Helper(), Ledger(), system, staff);
}

// One stub per slot of an entry the module never calls; each counts under
// its own name and records the breach.
#define UNUSED_SLOT(slot) \
    int32_t TAMBER_CALL UnusedSlot##slot() { return model::UnusedEntry(Ledger(), slot); }
// clang-format off
UNUSED_SLOT(0) UNUSED_SLOT(1) UNUSED_SLOT(2) UNUSED_SLOT(3) UNUSED_SLOT(4) UNUSED_SLOT(5) UNUSED_SLOT(6)
UNUSED_SLOT(7) UNUSED_SLOT(8) UNUSED_SLOT(9) UNUSED_SLOT(10) UNUSED_SLOT(11) UNUSED_SLOT(12) UNUSED_SLOT(13)
UNUSED_SLOT(14) UNUSED_SLOT(15) UNUSED_SLOT(16) UNUSED_SLOT(17) UNUSED_SLOT(18) UNUSED_SLOT(19) UNUSED_SLOT(20)
UNUSED_SLOT(21) UNUSED_SLOT(22) UNUSED_SLOT(23) UNUSED_SLOT(24) UNUSED_SLOT(25) UNUSED_SLOT(26) UNUSED_SLOT(27)
UNUSED_SLOT(28) UNUSED_SLOT(29) UNUSED_SLOT(30) UNUSED_SLOT(31) UNUSED_SLOT(32) UNUSED_SLOT(33) UNUSED_SLOT(34)
UNUSED_SLOT(35) UNUSED_SLOT(36) UNUSED_SLOT(37) UNUSED_SLOT(38) UNUSED_SLOT(39) UNUSED_SLOT(40) UNUSED_SLOT(41)
UNUSED_SLOT(42) UNUSED_SLOT(43) UNUSED_SLOT(44) UNUSED_SLOT(45) UNUSED_SLOT(46) UNUSED_SLOT(47) UNUSED_SLOT(48)
UNUSED_SLOT(49) UNUSED_SLOT(50) UNUSED_SLOT(51) UNUSED_SLOT(52) UNUSED_SLOT(53) UNUSED_SLOT(54) UNUSED_SLOT(55)
UNUSED_SLOT(56) UNUSED_SLOT(57) UNUSED_SLOT(58) UNUSED_SLOT(59) UNUSED_SLOT(60) UNUSED_SLOT(61) UNUSED_SLOT(62)
UNUSED_SLOT(63) UNUSED_SLOT(64) UNUSED_SLOT(65) UNUSED_SLOT(66) UNUSED_SLOT(67) UNUSED_SLOT(68) UNUSED_SLOT(69)
UNUSED_SLOT(70) UNUSED_SLOT(71) UNUSED_SLOT(72) UNUSED_SLOT(73) UNUSED_SLOT(74) UNUSED_SLOT(75) UNUSED_SLOT(76)
UNUSED_SLOT(77) UNUSED_SLOT(78) UNUSED_SLOT(79) UNUSED_SLOT(80) UNUSED_SLOT(81) UNUSED_SLOT(82) UNUSED_SLOT(83)
UNUSED_SLOT(84)
// clang-format on

}  // extern "C"

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

// The helper plug-in "Tamber2000.fxt" as the test worlds model it: the score
// it describes, how it answers, its 85 entry names, and the seven entries the
// module calls. The simulated helper and the Wine test helper both answer
// through these functions.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "model/ledger.h"
#include "platform/helper_api.h"

namespace model {

// ---------------------------------------------------------------- score
struct SystemModel {
    int32_t spaceAbove = 0;
    int32_t height = 0;
    int32_t topLineDrop = 0;
    int32_t lastLineRise = 0;
    int16_t resizePercent = 100;
    int16_t isResized = 0;
    int16_t lastStaff = 1;
    int16_t staffPercent = 100;  // what pFTX_GetStaffEnduction answers for lastStaff
};

struct PageModel {
    std::vector<SystemModel> systems;
};

// ---------------------------------------------------------------- helper
struct HelperModel {
    bool present = true;                  // the helper lies in the host's plug-in folder
    bool loadedByHost = true;             // ... and the host loaded it as one of its plug-ins
    int32_t initByFinale = 1;             // pTAMBER_InitByFinale's answer
    int32_t version = 2;                  // pTAMBER_Version's answer
    int32_t handshake = 1;                // pTAMBER_HandShake's answer
    int32_t hostVersion = 2000;           // pFTX_FinaleVersion's answer
    std::set<std::string> missing;        // entry names left out of the library
    std::set<int> failSystemRangeOnPage;  // pages whose range query fails
    std::set<int> failLayoutInfo;         // systems whose layout query fails
    std::vector<PageModel> pages;         // systems numbered from 1 across pages

    // Observed.
    int references = 0;                 // what the module holds: loads and lookups minus FreeLibrary
    std::vector<std::string> lookedUp;  // GetProcAddress names, in order
    std::vector<std::pair<int32_t, int32_t>> handshakeArgs;
};

constexpr size_t kEntryCount = 85;

// The 85 entry names the helper exports, in the binding's list order: slot
// 0, the first tier (52 names), the second tier (32 names). The test worlds
// keep their own copy, so a misspelt name in the module is caught.
extern const char* const kEntryNames[kEntryCount];

// The slot of an entry name, or nothing for a name the helper lacks.
std::optional<size_t> EntrySlot(const std::string& name);

// The seven entries the module calls, answering from the model. Arguments
// arrive in 32-bit slots; 16-bit arguments are read from their low 16 bits
// and the layout flag from its low 8, as the helper reads them.
int32_t InitByFinale(HelperModel& helper, Ledger& ledger);
int32_t Version(HelperModel& helper, Ledger& ledger, int32_t* scratch);
int32_t HandShake(HelperModel& helper, Ledger& ledger, int32_t a, int32_t b);
int32_t FinaleVersion(HelperModel& helper, Ledger& ledger);
int32_t GetLayoutInfo(HelperModel& helper, Ledger& ledger, int32_t systemSlot, SystemLayoutInfo* info,
                      int32_t flagSlot);
int32_t SystemRangeOnPage(HelperModel& helper, Ledger& ledger, int32_t pageSlot, int16_t* firstSystem,
                          int16_t* lastSystem);
int32_t GetStaffEnduction(HelperModel& helper, Ledger& ledger, int32_t systemSlot, int32_t staffSlot);
// Any of the other 78 entries: counted and logged under its name, a breach,
// answers 0.
int32_t UnusedEntry(Ledger& ledger, size_t slot);

}  // namespace model

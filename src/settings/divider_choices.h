// The extra choices beside the settings record: whether the options dialog
// shows them at all, whether OK first takes away the dividers already on the
// range's pages, and whether each gap gets a divider at each margin.
//
// The two boxes stay hidden, and their ticks do nothing, until the user
// picks "More choices" from the options dialog's system menu; hiding them
// again unticks both, so that switched off is exactly the plug-in without
// them.
//
// DividerChoices is a 4-byte little-endian image that is also the stored
// registry value "UserExtras". It lives apart from "UserDialog", so that an
// older copy of the plug-in still reads its 30-byte record as before. The
// choices switched off are stored as no value at all.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t kReplaceExisting = 0x1;  // OK first removes every divider on the range
constexpr uint32_t kBothMargins = 0x2;      // each gap gets one from each margin
constexpr uint32_t kChoicesShown = 0x4;     // the options dialog shows the two boxes
constexpr uint32_t kKnownChoices = kReplaceExisting | kBothMargins | kChoicesShown;

#pragma pack(push, 1)
struct DividerChoices {
    uint32_t flags;  // kReplaceExisting, kBothMargins, kChoicesShown; 0: switched off
};
#pragma pack(pop)
static_assert(sizeof(DividerChoices) == 4, "the stored value is 4 bytes");
static_assert(offsetof(DividerChoices, flags) == 0);

// As this process has them now: a tick is only ever held while the boxes
// show. Switched off at load.
extern DividerChoices dividerChoices;
// As initialisation read them from the registry.
extern DividerChoices storedChoices;

// Whether a choice acts: ticked while the boxes show.
bool ChoiceInEffect(uint32_t choice);

// "UserExtras" is understood only as REG_BINARY of exactly 4 bytes with no
// bit beyond the three; any other value, or none, is switched off (hidden,
// both unticked), and so are ticks stored without kChoicesShown. Returns
// the status of opening the key when that failed, else of closing it, as
// the settings record's load does.
int32_t LoadDividerChoices(DividerChoices* choices);
// Writes "UserExtras" as 4 binary bytes, creating the key if need be. The
// choices switched off write nothing, unless initialisation read them on
// (stored): then the value is deleted, as if never switched on. The status
// of creating or opening the key when that failed, else of closing it;
// ERROR_SUCCESS when there was nothing to do.
int32_t SaveDividerChoices(const DividerChoices* choices, const DividerChoices* stored);

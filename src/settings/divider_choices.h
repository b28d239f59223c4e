// The two choices beside the settings record: whether OK first takes away
// the dividers already on the range's pages, and whether each gap gets a
// divider at each margin.
//
// DividerChoices is a 4-byte little-endian image that is also the stored
// registry value "UserExtras". It lives apart from "UserDialog", so that an
// older copy of the plug-in still reads its 30-byte record as before. Both
// choices unticked is stored as no value at all.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t kReplaceExisting = 0x1;  // OK first removes every divider on the range
constexpr uint32_t kBothMargins = 0x2;      // each gap gets one from each margin
constexpr uint32_t kKnownChoices = kReplaceExisting | kBothMargins;

#pragma pack(push, 1)
struct DividerChoices {
    uint32_t flags;  // kReplaceExisting, kBothMargins; 0: both unticked
};
#pragma pack(pop)
static_assert(sizeof(DividerChoices) == 4, "the stored value is 4 bytes");
static_assert(offsetof(DividerChoices, flags) == 0);

extern DividerChoices dividerChoices;  // both unticked at load

// "UserExtras" is understood only as REG_BINARY of exactly 4 bytes with no
// bit beyond the two choices; any other value, or none, leaves both
// unticked. Returns the status of opening the key when that failed, else
// of closing it, as the settings record's load does.
int32_t LoadDividerChoices(DividerChoices* choices);
// Writes "UserExtras" as 4 binary bytes, creating the key if need be, or
// deletes it from the key when both choices are unticked. The status of
// creating or opening the key when that failed, else of closing it.
int32_t SaveDividerChoices(const DividerChoices* choices);

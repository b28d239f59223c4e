// The single-byte ANSI code pages the simulated A functions convert text
// with (sim/code_page_tables.cpp holds Wine's tables of them).
#pragma once

#include <cstddef>
#include <cstdint>

namespace sim::detail {

// A character outside the code page that is written as one of its bytes.
struct BestFit {
    char16_t unit;
    uint8_t byte;
};

struct CodePageTable {
    uint32_t codePage;
    const char16_t* upper;   // the characters of bytes 0x80 to 0xFF; below, ASCII
    const BestFit* bestFit;  // in the order of their characters
    size_t bestFitCount;
};

constexpr size_t kCodePageCount = 2;
extern const CodePageTable kCodePageTables[kCodePageCount];

}  // namespace sim::detail

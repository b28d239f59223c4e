// Text through the ANSI code page, as Wine's A functions convert it: each
// character of the page is its byte; a character outside it is its best fit
// where the page has one (U+0131 dotless i is "i" under 1252) and "?"
// otherwise; each byte back is the character the page gives it.
#include "sim/code_pages.h"

#include <algorithm>

#include "model/unicode.h"
#include "sim/world_internals.h"

namespace sim {

namespace {

const detail::CodePageTable* Table(uint32_t codePage) {
    for (const detail::CodePageTable& table : detail::kCodePageTables) {
        if (table.codePage == codePage) return &table;
    }
    return nullptr;
}

const detail::CodePageTable& CurrentTable() {
    const detail::CodePageTable* table = Table(W().codePage);
    if (table == nullptr) {
        detail::Breach(
            detail::Format("code page %u is not simulated; 1252 used", static_cast<unsigned>(W().codePage)));
        W().codePage = 1252;
        table = Table(1252);
    }
    return *table;
}

char ByteOf(const detail::CodePageTable& table, char16_t unit) {
    if (unit < 0x80) return static_cast<char>(unit);
    for (size_t byte = 0; byte < 128; ++byte) {
        if (table.upper[byte] == unit) return static_cast<char>(0x80 + byte);
    }
    const detail::BestFit* end = table.bestFit + table.bestFitCount;
    const detail::BestFit* fit =
        std::lower_bound(table.bestFit, end, unit,
                         [](const detail::BestFit& entry, char16_t wanted) { return entry.unit < wanted; });
    return fit != end && fit->unit == unit ? static_cast<char>(fit->byte) : '?';
}

}  // namespace

bool SimulatesCodePage(uint32_t codePage) { return Table(codePage) != nullptr; }

std::string AnsiFromText(const std::string& utf8) {
    const detail::CodePageTable& table = CurrentTable();
    std::string ansi;
    for (const char16_t unit : model::Utf16FromUtf8(utf8)) ansi.push_back(ByteOf(table, unit));
    return ansi;
}

std::string TextFromAnsi(const std::string& ansi) {
    const detail::CodePageTable& table = CurrentTable();
    std::u16string utf16;
    for (const char c : ansi) {
        const auto byte = static_cast<uint8_t>(c);
        utf16.push_back(byte < 0x80 ? static_cast<char16_t>(byte) : table.upper[byte - 0x80]);
    }
    return model::Utf8FromUtf16(utf16);
}

}  // namespace sim

/*
 * Converts text between UTF-8 and Latin-1. In the UTF-8 to Latin-1 direction, any code point above
 * 0xFF fails the whole string. In the other direction, bytes of 0x80 and above become two-byte
 * sequences.
 */
#include "latin1.h"

#include <cstdint>

#include "model/unicode.h"

namespace scenario {

std::optional<std::string> Latin1FromUtf8(const std::string& utf8, char32_t* offending) {
    std::string latin1;
    latin1.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        // The loop makes progress only because DecodeUtf8At moves i past the sequence it decodes.
        const char32_t code = model::DecodeUtf8At(utf8, i);
        if (code > 0xFF) {
            if (offending) *offending = code;
            return std::nullopt;
        }
        latin1.push_back(static_cast<char>(static_cast<uint8_t>(code)));
    }
    return latin1;
}

std::string Utf8FromLatin1(const std::string& latin1) {
    std::string utf8;
    utf8.reserve(latin1.size());
    for (const char c : latin1) {
        const auto byte = static_cast<uint8_t>(c);
        if (byte < 0x80) {
            utf8.push_back(c);
        } else {
            // Byte 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
            utf8.push_back(static_cast<char>(0xC0 | (byte >> 6)));
            utf8.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
        }
    }
    return utf8;
}

}  // namespace scenario

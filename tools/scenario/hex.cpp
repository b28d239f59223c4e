/*
 * Converts between byte strings and hex text. Each byte becomes two lowercase digits, high nibble
 * first, and parsing reverses this in either letter case.
 */
#include "hex.h"

namespace scenario {

namespace {

// Gives the value 0 to 15 of one hex digit, or -1 for any other character, which BytesFromHex
// treats as failure.
int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string HexFromBytes(const model::Bytes& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const uint8_t byte : bytes) {
        // Byte 0xA7 gives digits[10] then digits[7], which is "a7".
        hex.push_back(digits[byte >> 4]);
        hex.push_back(digits[byte & 0x0F]);
    }
    return hex;
}

std::optional<model::Bytes> BytesFromHex(const std::string& hex) {
    // Odd lengths are rejected up front, so hex[i + 1] below always lies in range.
    if (hex.size() % 2 != 0) return std::nullopt;
    model::Bytes bytes;
    bytes.reserve(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int high = DigitValue(hex[i]);
        const int low = DigitValue(hex[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes.push_back(static_cast<uint8_t>(high * 16 + low));
    }
    return bytes;
}

}  // namespace scenario

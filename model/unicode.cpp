/*
 * Converts text between UTF-8 and UTF-16 by way of code points: DecodeUtf8At reads one code point
 * for Utf16FromUtf8, which splits any code point above U+FFFF into a surrogate pair, and
 * AppendUtf8 writes one code point for Utf8FromUtf16, which joins such pairs back. The UTF-8 side
 * checks nothing but the end of the text; the UTF-16 side turns a lone surrogate into U+FFFD.
 */
#include "model/unicode.h"

#include <cstdint>

namespace model {

namespace {

// The byte count follows the code point's range: one byte below 0x80, two below 0x800, three below
// 0x10000, else four; e.g. U+00E9 becomes 0xC3 0xA9.
void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

// A lead byte below 0xC0 (ASCII, or a stray continuation byte) comes back as its own value; a
// sequence cut off by the end of the text yields only the bits read so far.
char32_t DecodeUtf8At(const std::string& text, size_t& i) {
    const auto lead = static_cast<uint8_t>(text[i++]);
    int continuation = 0;
    char32_t code = lead;
    if (lead >= 0xF0) {
        continuation = 3;
        code = lead & 0x07u;
    } else if (lead >= 0xE0) {
        continuation = 2;
        code = lead & 0x0Fu;
    } else if (lead >= 0xC0) {
        continuation = 1;
        code = lead & 0x1Fu;
    }
    for (int k = 0; k < continuation && i < text.size(); ++k) {
        code = (code << 6) | (static_cast<uint8_t>(text[i++]) & 0x3Fu);
    }
    return code;
}

std::u16string Utf16FromUtf8(const std::string& utf8) {
    std::u16string utf16;
    utf16.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        const char32_t code = DecodeUtf8At(utf8, i);
        if (code < 0x10000) {
            utf16.push_back(static_cast<char16_t>(code));
        } else {
            // e.g. U+1F600: above is 0xF600, which gives 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200
            // = 0xDE00.
            const char32_t above = code - 0x10000;
            utf16.push_back(static_cast<char16_t>(0xD800 + (above >> 10)));
            utf16.push_back(static_cast<char16_t>(0xDC00 + (above & 0x3FF)));
        }
    }
    return utf16;
}

std::string Utf8FromUtf16(const std::u16string& utf16) {
    std::string utf8;
    utf8.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        const char16_t unit = utf16[i];
        // Only a high surrogate directly followed by a low one is a pair; the ++i in the call
        // consumes the low unit.
        if (IsHighSurrogate(unit) && i + 1 < utf16.size() && IsLowSurrogate(utf16[i + 1])) {
            AppendUtf8(utf8, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                                 (static_cast<char32_t>(utf16[++i]) - 0xDC00));
        } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
            AppendUtf8(utf8, 0xFFFD);
        } else {
            AppendUtf8(utf8, unit);
        }
    }
    return utf8;
}

}  // namespace model

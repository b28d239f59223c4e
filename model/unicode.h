// UTF-8, the text of scenario files and of the simulation's paths, and
// UTF-16, the text of Windows' wide functions.
#pragma once

#include <string>

namespace model {

// Decodes the UTF-8 sequence at text[i] and moves i past it. The text is
// taken as well formed (the JSON reader has checked it): only the length a
// lead byte announces is read.
char32_t DecodeUtf8At(const std::string& text, size_t& i);

// The UTF-16 units of a well-formed UTF-8 text: a character above U+FFFF
// becomes a surrogate pair.
std::u16string Utf16FromUtf8(const std::string& utf8);

// The UTF-8 text of UTF-16 units; a surrogate without its partner becomes
// U+FFFD.
std::string Utf8FromUtf16(const std::u16string& utf16);

}  // namespace model

// Text for the wide functions. The scenario's texts are Latin-1 (one byte a
// character), its folder names UTF-8, the command line's words in the ANSI
// code page: given to an A function, a Latin-1 or UTF-8 text would be read
// through the code page, which holds other characters, so the host passes
// such text to the wide functions.
#pragma once

#include <string>

namespace host {

std::wstring WideFromLatin1(const std::string& text);
// A character above U+00FF becomes "?".
std::string Latin1FromWide(const std::wstring& text);
std::wstring WideFromUtf8(const std::string& text);
std::string Utf8FromWide(const std::wstring& text);
std::wstring WideFromAnsi(const std::string& text);

}  // namespace host

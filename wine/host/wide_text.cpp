/*
 * Converts text between std::string and std::wstring: Latin-1 maps each byte to the code point of
 * the same value and back, while UTF-8 and the ANSI code page go through MultiByteToWideChar and
 * WideCharToMultiByte. Those calls run twice, first without a buffer to learn the length, then
 * into a string of exactly that length.
 */
#include "wide_text.h"

#include <windows.h>

namespace host {

namespace {

std::wstring WideFrom(UINT codePage, const std::string& text) {
    // An empty source returns at once, so the sizing call never sees a length of 0.
    if (text.empty()) return std::wstring();
    const int length =
        MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

}  // namespace

std::wstring WideFromLatin1(const std::string& text) {
    std::wstring wide;
    // The cast through unsigned char keeps byte 0xE9 as U+00E9; a signed char would sign-extend it
    // to a negative value.
    for (const char c : text) wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
    return wide;
}

std::string Latin1FromWide(const std::wstring& text) {
    std::string latin1;
    for (const wchar_t c : text) latin1.push_back(c <= 0xFF ? static_cast<char>(c) : '?');
    return latin1;
}

std::wstring WideFromUtf8(const std::string& text) { return WideFrom(CP_UTF8, text); }
std::wstring WideFromAnsi(const std::string& text) { return WideFrom(CP_ACP, text); }

std::string Utf8FromWide(const std::wstring& text) {
    if (text.empty()) return std::string();
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string utf8(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), length, nullptr,
                        nullptr);
    return utf8;
}

}  // namespace host

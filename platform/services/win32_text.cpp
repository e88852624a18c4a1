// Windows' own conversions, with explicit lengths so that the text needs no terminator and keeps any
// NUL inside it.
#include "platform/services/win32_text.h"

#include "platform/win32/windows_include.h"

std::string Utf8FromUtf16(std::wstring_view text) {
    // The conversion call treats a length of zero as an error, so empty text is answered here.
    if (text.empty()) return {};
    const int length = static_cast<int>(text.size());
    // Without an output buffer the call only returns the bytes needed; the second call then fills
    // a string of exactly that size. One UTF-16 unit can take up to three bytes: "é" takes 2.
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return {};
    std::string utf8(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), length, utf8.data(), bytes, nullptr, nullptr);
    return utf8;
}

std::string Utf8FromCodePage(std::string_view text, unsigned int codePage) {
    if (text.empty()) return {};
    const int length = static_cast<int>(text.size());
    const int characters = MultiByteToWideChar(codePage, 0, text.data(), length, nullptr, 0);
    if (characters <= 0) return {};
    std::wstring utf16(static_cast<std::size_t>(characters), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), length, utf16.data(), characters);
    // Windows converts a code page to UTF-16 only, so UTF-8 takes this second step.
    return Utf8FromUtf16(utf16);
}

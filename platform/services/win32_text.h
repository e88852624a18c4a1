// Text from Windows APIs made UTF-8, the one encoding the rest of the program works in (Windows only:
// wchar_t is UTF-16 there).
#pragma once

#include <string>
#include <string_view>

// UTF-16, as the wide-character APIs return it. An unpaired surrogate becomes U+FFFD.
std::string Utf8FromUtf16(std::wstring_view text);

// Text in a Windows code page; CP_ACP is the system's ANSI code page, in which the narrow-character
// APIs (Direct3D 9's adapter names among them) answer.
std::string Utf8FromCodePage(std::string_view text, unsigned int codePage);

// Text from Windows APIs made UTF-8, against encodings worked out by hand from the Unicode code points
// (UTF-8's bit layout) and the code pages' published tables.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "platform/services/win32_text.h"
#include "platform/win32/windows_include.h"

namespace {

// Takes raw code units rather than a wide literal, so a test can spell a NUL or a lone surrogate;
// nothing is checked, and a code point above 0xFFFF must be given as two units.
std::wstring Utf16(std::initializer_list<unsigned> units) {
    std::wstring text;
    for (unsigned unit : units) text.push_back(static_cast<wchar_t>(unit));
    return text;
}

TEST(Win32Text, Utf16BecomesUtf8) {
    struct Row {
        const char* name;
        std::wstring utf16;
        std::string utf8;
    };
    // U+1F600 less 0x10000 is 0xF600: its top ten bits, 0x3D, give 0xD83D and its low ten, 0x200,
    // give 0xDE00. The sharp s literal is split because the e after \x9F would be read as another
    // hex digit.
    const Row rows[] = {
        {"empty", Utf16({}), ""},
        {"ASCII", Utf16({'l', 'l', 'v', 'm'}), "llvm"},
        {"two-byte forms (u umlaut, sharp s)", Utf16({'G', 'r', 0x00FC, 0x00DF, 'e'}),
         "Gr\xC3\xBC\xC3\x9F"
         "e"},
        {"three-byte forms (CJK)", Utf16({0x65E5, 0x672C}), "\xE6\x97\xA5\xE6\x9C\xAC"},
        {"a surrogate pair (U+1F600)", Utf16({0xD83D, 0xDE00}), "\xF0\x9F\x98\x80"},
        {"a NUL inside", Utf16({'a', 0, 'b'}), std::string("a\0b", 3)},
        {"an unpaired high surrogate", Utf16({'a', 0xD800, 'z'}), "a\xEF\xBF\xBDz"},
        {"an unpaired low surrogate", Utf16({0xDC00}), "\xEF\xBF\xBD"},
    };
    // Comparing whole strings includes the length, so text cut off at the inner NUL fails.
    for (const Row& row : rows) EXPECT_EQ(Utf8FromUtf16(row.utf16), row.utf8) << row.name;
}

TEST(Win32Text, CodePageTextBecomesUtf8) {
    struct Row {
        const char* name;
        std::string text;
        unsigned int codePage;
        std::string utf8;
    };
    // Byte 0x80 is U+20AC in code page 1252, so merely widening bytes would fail here. CP_ACP
    // differs between machines, hence its plain ASCII row.
    const Row rows[] = {
        {"empty", "", 1252, ""},
        {"Windows-1252 e acute", "caf\xE9", 1252, "caf\xC3\xA9"},
        {"Windows-1252 euro sign", "\x80 5", 1252, "\xE2\x82\xAC 5"},
        {"ISO 8859-1 pound sign", "\xA3", 28591, "\xC2\xA3"},
        {"ASCII in the ANSI code page, whichever it is", "Wine adapter 1.0", CP_ACP, "Wine adapter 1.0"},
    };
    for (const Row& row : rows) EXPECT_EQ(Utf8FromCodePage(row.text, row.codePage), row.utf8) << row.name;
}

}  // namespace

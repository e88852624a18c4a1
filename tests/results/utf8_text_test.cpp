// ValidUtf8 against the Unicode Standard's own examples of replacing ill-formed sequences (chapter 3,
// tables 3-8 to 3-12), and well-formed text that must come back unchanged.
#include <gtest/gtest.h>

#include <string>

#include "results/core/utf8_text.h"

namespace {

const std::string R = "\xEF\xBF\xBD";  // U+FFFD

TEST(ValidUtf8, ReplacesEachMaximalIllFormedSubpartAsTheUnicodeStandardShows) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string expected;
    };
    const Case cases[] = {
        {"table 3-8", "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
         "a" + R + R + R + "b" + R + "c" + R + R + "d"},
        {"non-shortest forms (3-9)", "\xC0\xAF\xE0\x80\xBF\xF0\x81\x82\x41",
         R + R + R + R + R + R + R + R + "A"},
        {"surrogates (3-10)", "\xED\xA0\x80\xED\xBF\xBF\xED\xAF\x41", R + R + R + R + R + R + R + R + "A"},
        {"beyond U+10FFFF and FF (3-11)", "\xF4\x91\x92\x93\xFF\x41\x80\xBF\x42",
         R + R + R + R + R + "A" + R + R + "B"},
        {"truncated sequences (3-12)", "\xE1\x80\xE2\xF0\x91\x92\xF1\xBF\x41", R + R + R + R + "A"},
        {"a processor name holding FF FE", "Intel\xFF\xFE Xeon", "Intel" + R + R + " Xeon"},
        {"cut short at the end", "abc\xE6\x97", "abc" + R},
        {"a lone continuation byte at the start", "\x80x", R + "x"},
    };
    for (const Case& c : cases) EXPECT_EQ(ValidUtf8(c.bytes), c.expected) << c.name;
}

TEST(ValidUtf8, WellFormedTextComesBackUnchanged) {
    using namespace std::string_literals;
    const std::string cases[] = {
        "", "llvmpipe (LLVM 15.0.6, 256 bits)",
        "NUL \0 and controls \x1b[31m\x7f stay: they are well-formed"s,
        "h\xC3\xA9llo \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80",  // é, two CJK, an emoji
        "\xC2\x80 \xDF\xBF \xE0\xA0\x80 \xEF\xBF\xBF \xF0\x90\x80\x80 \xF4\x8F\xBF\xBF",  // the edges of each
                                                                                          // length
        "\xED\x9F\xBF \xEE\x80\x80",  // either side of the surrogates
    };
    for (const std::string& text : cases) EXPECT_EQ(ValidUtf8(text), text) << text;
}

}  // namespace

// The built-in font table: a few glyphs checked against pictures drawn by hand from the source font.
#include "platform/gfx2d/font_8x16.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Spells one glyph as text, a '#' for each set bit and a '.' for each clear one, so that a test
// can compare it with a hand-drawn picture and a failure prints something readable. Bit 7 is the
// leftmost pixel: a row byte of 0x42 gives ".#....#.". Every row ends in a newline, so a picture
// has 16 * 9 = 144 characters. The index is not range-checked here, so ch must lie in 32..127, the
// range the first test pins down.
std::string Picture(unsigned char ch) {
    std::string out;
    for (int row = 0; row < FONT_CELL_HEIGHT; ++row) {
        for (int col = 0; col < FONT_CELL_WIDTH; ++col)
            out += (FONT8X16[ch - FONT_FIRST_CHAR][row] & (0x80 >> col)) ? '#' : '.';
        out += '\n';
    }
    return out;
}

TEST(Font8x16, CoversCharacters32To127) {
    EXPECT_FALSE(FontHasGlyph(31));
    EXPECT_TRUE(FontHasGlyph(32));
    EXPECT_TRUE(FontHasGlyph(127));
    EXPECT_FALSE(FontHasGlyph(128));
    EXPECT_FALSE(FontHasGlyph(255));
}

TEST(Font8x16, GlyphsMatchTheirPictures) {
    const struct {
        unsigned char ch;
        const char* picture;
    } cases[] = {
        {' ',
         "........\n........\n........\n........\n........\n........\n........\n........\n"
         "........\n........\n........\n........\n........\n........\n........\n........\n"},
        {'A',
         "........\n........\n..####..\n.#....#.\n.#....#.\n.#....#.\n.#....#.\n.######.\n"
         ".#....#.\n.#....#.\n.#....#.\n.#....#.\n........\n........\n........\n........\n"},
        {'g',  // descender below the baseline
         "........\n........\n........\n........\n........\n..#####.\n.#....#.\n.#....#.\n"
         ".#....#.\n.#....#.\n.#....#.\n..#####.\n......#.\n......#.\n..####..\n........\n"},
        {'|',
         "........\n........\n...#....\n...#....\n...#....\n...#....\n...#....\n...#....\n"
         "...#....\n...#....\n...#....\n...#....\n........\n........\n........\n........\n"},
        {127,  // DEL, not in the source font: a hollow box as high as the capitals
         "........\n........\n.######.\n.#....#.\n.#....#.\n.#....#.\n.#....#.\n.#....#.\n"
         ".#....#.\n.#....#.\n.#....#.\n.######.\n........\n........\n........\n........\n"},
    };
    // The braces turn the code into an int, so a failure prints 65 and not the letter, which
    // matters for 127.
    for (const auto& k : cases) EXPECT_EQ(Picture(k.ch), k.picture) << "character " << int{k.ch};
}

// Starts at 33 because the space is blank by design, as its picture above shows.
TEST(Font8x16, EveryVisibleCharacterHasInk) {
    for (int ch = 33; ch <= 127; ++ch) {
        int ink = 0;
        // Adds one for each row with a set bit, so ink counts rows, not pixels.
        for (int row = 0; row < FONT_CELL_HEIGHT; ++row) ink += FONT8X16[ch - FONT_FIRST_CHAR][row] != 0;
        EXPECT_GT(ink, 0) << ch;
    }
}

}  // namespace

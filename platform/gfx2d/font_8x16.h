// The built-in fixed-cell font: 8 x 16 pixel glyphs for characters 32..127 (derived from Terminus
// Font, SIL Open Font License 1.1, see FONT_LICENSE.txt; the table is made by scripts/make_font.py).
#pragma once

#include <cstdint>

inline constexpr int FONT_FIRST_CHAR = 32;
inline constexpr int FONT_LAST_CHAR = 127;
inline constexpr int FONT_GLYPH_COUNT = FONT_LAST_CHAR - FONT_FIRST_CHAR + 1;
inline constexpr int FONT_CELL_WIDTH = 8;
inline constexpr int FONT_CELL_HEIGHT = 16;

// One byte per glyph row, bit 7 = leftmost pixel. Character 127 (DEL) is a hollow box.
inline constexpr std::uint8_t FONT8X16[FONT_GLYPH_COUNT][FONT_CELL_HEIGHT] = {
#include "platform/gfx2d/font_8x16.inc"
};

inline constexpr bool FontHasGlyph(unsigned char ch) {
    return ch >= FONT_FIRST_CHAR && ch <= FONT_LAST_CHAR;
}

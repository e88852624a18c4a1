// The built-in fixed-cell font: 8 x 16 pixel glyphs for characters 32..127 (derived from Terminus
// Font, SIL Open Font License 1.1, see FONT_LICENSE.txt; the table is made by scripts/make_font.py).
#pragma once

#include <cstdint>

inline constexpr int kFontFirstChar = 32;
inline constexpr int kFontLastChar = 127;
inline constexpr int kFontGlyphCount = kFontLastChar - kFontFirstChar + 1;
inline constexpr int kFontCellWidth = 8;
inline constexpr int kFontCellHeight = 16;

// One byte per glyph row, bit 7 = leftmost pixel. Character 127 (DEL) is a hollow box.
inline constexpr std::uint8_t kFont8x16[kFontGlyphCount][kFontCellHeight] = {
#include "platform/gfx2d/font_8x16.inc"
};

inline constexpr bool FontHasGlyph(unsigned char ch) {
    return ch >= kFontFirstChar && ch <= kFontLastChar;
}

// The back buffer conversion on hand-made copies of one 2 x 3 image in each layout the drivers get:
// RGBA or BGRA bytes, rows from the top or from the bottom, rows padded or not, and junk in the
// alpha bytes and the padding, which must not show.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/gfx2d/read_back.h"

namespace {

// The image every copy holds: rows from the top, R, G, B, A; alpha is always 255.
const std::vector<std::uint8_t> EXPECTED = {
    1,  2,  3,  255, 4,  5,  6,  255,  // top row
    7,  8,  9,  255, 10, 11, 12, 255,  //
    13, 14, 15, 255, 16, 17, 18, 255,  // bottom row
};

struct Copy {
    const char* name;
    PixelBytes bytes;
    RowOrder rows;
    std::ptrdiff_t pitch;
    std::vector<std::uint8_t> memory;
};

const Copy COPIES[] = {
    {"RGBA from the top, tight", PixelBytes::Rgba, RowOrder::TopDown, 8, {1,  2,  3,  77,
                                                                          4,  5,  6,  0,  //
                                                                          7,  8,  9,  1,
                                                                          10, 11, 12, 128,  //
                                                                          13, 14, 15, 255,
                                                                          16, 17, 18, 3}},
    {"BGRA from the top, rows padded to 12 bytes",
     PixelBytes::Bgra,
     RowOrder::TopDown,
     12,
     {3,  2,  1,  9, 6,  5,  4,  9, 0xEE, 0xEE, 0xEE, 0xEE,  //
      9,  8,  7,  9, 12, 11, 10, 9, 0xEE, 0xEE, 0xEE, 0xEE,  //
      15, 14, 13, 9, 18, 17, 16, 9, 0xEE, 0xEE, 0xEE, 0xEE}},
    {"RGBA from the bottom, tight (OpenGL)", PixelBytes::Rgba, RowOrder::BottomUp, 8, {13, 14, 15, 0,
                                                                                       16, 17, 18, 0,  //
                                                                                       7,  8,  9,  0,
                                                                                       10, 11, 12, 0,  //
                                                                                       1,  2,  3,  0,
                                                                                       4,  5,  6,  0}},
    {"BGRA from the bottom, rows padded to 10 bytes",
     PixelBytes::Bgra,
     RowOrder::BottomUp,
     10,
     {15, 14, 13, 50, 18, 17, 16, 50, 0xAB, 0xCD,  //
      9,  8,  7,  50, 12, 11, 10, 50, 0xAB, 0xCD,  //
      3,  2,  1,  50, 6,  5,  4,  50, 0xAB, 0xCD}},
};

TEST(ImageFromBackBuffer, ReadsEveryLayoutIntoRowsFromTheTopWithOpaqueAlpha) {
    for (const Copy& copy : COPIES) {
        const RgbaImage image =
            ImageFromBackBuffer(copy.memory.data(), 2, 3, copy.pitch, copy.bytes, copy.rows);
        EXPECT_EQ(image.width, 2) << copy.name;
        EXPECT_EQ(image.height, 3) << copy.name;
        EXPECT_EQ(image.pixels, EXPECTED) << copy.name;
    }
}

TEST(ImageFromBackBuffer, AnEmptyBufferIsAnEmptyImage) {
    const RgbaImage image = ImageFromBackBuffer(nullptr, 0, 0, 0, PixelBytes::Bgra, RowOrder::BottomUp);
    EXPECT_EQ(image.width, 0);
    EXPECT_EQ(image.height, 0);
    EXPECT_TRUE(image.pixels.empty());
}

}  // namespace

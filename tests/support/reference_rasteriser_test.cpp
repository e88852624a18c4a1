// Checks the tests' reference rasteriser against values worked out by hand, so that the rendering
// scenes compare the drivers with something known to be right.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/platform.h"
#include "tests/support/reference_rasteriser.h"

namespace {

using Rgb = std::array<int, 3>;

// Texels are given row by row from the top, each as red, green, blue, alpha, so in a 2 x 2 list
// the third one lies at (0, 1). Nothing compares the list with width * height: the caller must
// supply exactly that many, with channels in 0..255, since each is cut down to a byte.
RgbaImage Texture(int width, int height, const std::vector<std::array<int, 4>>& texels) {
    RgbaImage image;
    image.width = width;
    image.height = height;
    for (const auto& texel : texels) {
        for (int channel : texel) image.pixels.push_back(static_cast<std::uint8_t>(channel));
    }
    return image;
}

// Starts from the opaque black image and overwrites three bytes in every four, so alpha stays
// opaque.
RgbaImage Filled(int width, int height, Rgb colour) {
    RgbaImage image = ReferenceBlackImage(width, height);
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        for (int channel = 0; channel < 3; ++channel)
            image.pixels[i + channel] = static_cast<std::uint8_t>(colour[channel]);
    }
    return image;
}

// Alpha is left out because the rasteriser never writes it to the target. The point must lie
// inside the image; in one 4 pixels wide, (1, 2) starts at byte (2 * 4 + 1) * 4 = 36.
Rgb PixelAt(const RgbaImage& image, int x, int y) {
    const std::size_t at = (static_cast<std::size_t>(y) * image.width + x) * 4;
    return {image.pixels[at], image.pixels[at + 1], image.pixels[at + 2]};
}

// An axis-aligned quad covering the whole texture, corners in image order.
ScreenQuad Rect(float left, float top, float width, float height) {
    // Each corner is x, y, u, v, going round from the top left, so corners 0 and 2 are opposite
    // and the rasteriser's split runs along a real diagonal.
    return {{{left, top, 0, 0},
             {left + width, top, 1, 0},
             {left + width, top + height, 1, 1},
             {left, top + height, 0, 1}}};
}

// The rows 1 * 128 (0.502) and 1 * 127 (0.498) lie on either side of a half. Truncation would show
// in three rows: 1 * 128 would give 0, 150 * 100 would give 58 and 100 * 127 would give 49.
TEST(ReferenceMultiply255, RoundsTheNormalisedProduct) {
    struct Row {
        int a, b, expected;
    };
    // expected = a * b / 255 rounded to nearest, worked out by hand.
    const Row rows[] = {{0, 255, 0}, {255, 255, 255}, {128, 255, 128}, {200, 100, 78},
                        {1, 128, 1}, {1, 127, 0},     {150, 100, 59},  {100, 127, 50}};
    for (const Row& row : rows) {
        EXPECT_EQ(ReferenceMultiply255(row.a, row.b), row.expected) << row.a << " * " << row.b;
    }
}

// The edges at 1 and 3 fall between pixel centres, so exactly the centres 1.5 and 2.5 are inside
// on each axis and every covered pixel takes one texel.
TEST(ReferenceRasteriser, AxisAlignedQuadCoversWholePixels) {
    const RgbaImage texture =
        Texture(2, 2, {{10, 0, 0, 255}, {20, 0, 0, 255}, {30, 0, 0, 255}, {40, 0, 0, 255}});
    RgbaImage target = ReferenceBlackImage(4, 4);
    ReferenceDrawQuad(target, texture, Rect(1, 1, 2, 2), {255, 255, 255}, BLEND_SOLID);
    // Indexed [y][x], so the table reads like the picture, with the top row first.
    const int expectedRed[4][4] = {{0, 0, 0, 0}, {0, 10, 20, 0}, {0, 30, 40, 0}, {0, 0, 0, 0}};
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) EXPECT_EQ(PixelAt(target, x, y)[0], expectedRed[y][x]) << x << "," << y;
    }
}

// Pixel 1 has its centre at 1.5, which maps back to 1.5 / 4 * 2 = 0.75, texel 0; pixel 2 maps to
// 1.25, texel 1. Any filtering between texels would put values other than the four into the table.
TEST(ReferenceRasteriser, ScaleRepeatsEachTexel) {
    const RgbaImage texture =
        Texture(2, 2, {{10, 0, 0, 255}, {20, 0, 0, 255}, {30, 0, 0, 255}, {40, 0, 0, 255}});
    RgbaImage target = ReferenceBlackImage(4, 4);
    ReferenceDrawQuad(target, texture, Rect(0, 0, 4, 4), {255, 255, 255}, BLEND_SOLID);
    const int expectedRed[4][4] = {{10, 10, 20, 20}, {10, 10, 20, 20}, {30, 30, 40, 40}, {30, 30, 40, 40}};
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) EXPECT_EQ(PixelAt(target, x, y)[0], expectedRed[y][x]) << x << "," << y;
    }
}

TEST(ReferenceRasteriser, QuarterTurnClockwiseStandsARowUpright) {
    // A 2 x 1 image (A, B) pinned at (2, 0) and turned 90 degrees: image point (px, py) lands at
    // (2 - py, px), so A fills pixel (1, 0) and B pixel (1, 1).
    const RgbaImage texture = Texture(2, 1, {{100, 0, 0, 255}, {200, 0, 0, 255}});
    RgbaImage target = ReferenceBlackImage(3, 3);
    // The image corners (0, 0), (2, 0), (2, 1) and (0, 1) put through that mapping. Going back,
    // the centre (1.5, 1.5) of pixel (1, 1) has px = 1.5, which is in texel 1, B.
    const ScreenQuad quad{{{2, 0, 0, 0}, {2, 2, 1, 0}, {1, 2, 1, 1}, {1, 0, 0, 1}}};
    ReferenceDrawQuad(target, texture, quad, {255, 255, 255}, BLEND_SOLID);
    const int expectedRed[3][3] = {{0, 100, 0}, {0, 200, 0}, {0, 0, 0}};
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x) EXPECT_EQ(PixelAt(target, x, y)[0], expectedRed[y][x]) << x << "," << y;
    }
}

TEST(ReferenceRasteriser, BlendModesOverOnePixel) {
    // Here alpha is the texel's own, while colour is what the quad is modulated with; background
    // is the target before the draw.
    struct Row {
        const char* name;
        int blend;
        int alpha;
        Rgb colour;
        Rgb background;
        Rgb expected;
    };
    // Texel (200, 100, 50); products rounded to nearest by hand: 200*128/255 = 100.4,
    // 100*128/255 = 50.2, 50*128/255 = 25.1; 100*127/255 = 49.8, 150*127/255 = 74.7,
    // 200*127/255 = 99.6; 100*200/255 = 78.4, 150*100/255 = 58.8, 200*50/255 = 39.2.
    const Rgb white{255, 255, 255};
    // Three different channels, so that a swapped channel or a result taken from the wrong side
    // shows.
    const Rgb background{100, 150, 200};
    // Alpha adds the two weighted sides: 100 + 50, 50 + 75, 25 + 100. Add keeps the whole
    // background: 100 + 100, 150 + 50, 200 + 25. In the last row red would be 250 + 200 = 450 and
    // stops at 255, while the other two reach 250 unclamped.
    const Row rows[] = {
        {"mask at 128 is drawn", BLEND_MASK, 128, white, background, {200, 100, 50}},
        {"mask at 127 is not", BLEND_MASK, 127, white, background, {100, 150, 200}},
        {"solid ignores alpha", BLEND_SOLID, 0, white, background, {200, 100, 50}},
        {"alpha", BLEND_ALPHA, 128, white, background, {150, 125, 125}},
        {"add", BLEND_ADD, 128, white, background, {200, 200, 225}},
        {"add of a transparent texel", BLEND_ADD, 0, white, background, {100, 150, 200}},
        {"multiply ignores alpha", BLEND_MULTIPLY, 0, white, background, {78, 59, 39}},
        {"solid modulated", BLEND_SOLID, 255, {128, 64, 255}, background, {100, 25, 50}},
        {"add saturates", BLEND_ADD, 255, white, {250, 150, 200}, {255, 250, 250}},
    };
    for (const Row& row : rows) {
        const RgbaImage texture = Texture(1, 1, {{200, 100, 50, row.alpha}});
        // A fresh target for each row, because most of these modes depend on what is already
        // there.
        RgbaImage target = Filled(1, 1, row.background);
        // The casts are required: braces do not allow an int variable to narrow to a byte.
        const Rgb8 colour{static_cast<std::uint8_t>(row.colour[0]), static_cast<std::uint8_t>(row.colour[1]),
                          static_cast<std::uint8_t>(row.colour[2])};
        ReferenceDrawQuad(target, texture, Rect(0, 0, 1, 1), colour, row.blend);
        EXPECT_EQ(PixelAt(target, 0, 0), row.expected) << row.name;
    }
}

TEST(ReferenceRasteriser, PixelCentresOnEdgesFollowTheTopLeftRule) {
    // Edges at 0.5 and 2.5 pass through pixel centres: the left and top ones take their pixels,
    // the right and bottom ones do not.
    const RgbaImage texture =
        Texture(2, 2, {{10, 0, 0, 255}, {20, 0, 0, 255}, {30, 0, 0, 255}, {40, 0, 0, 255}});
    RgbaImage target = ReferenceBlackImage(4, 4);
    // Centre 0.5 lies on the left edge and maps to texel 0. Centre 1.5 maps to (1.5 - 0.5) / 2 * 2
    // = 1, exactly the border between texels, and must take texel 1. Centre 2.5 is on the right
    // edge and stays black.
    ReferenceDrawQuad(target, texture, Rect(0.5f, 0.5f, 2, 2), {255, 255, 255}, BLEND_SOLID);
    const int expectedRed[4][4] = {{10, 20, 0, 0}, {30, 40, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) EXPECT_EQ(PixelAt(target, x, y)[0], expectedRed[y][x]) << x << "," << y;
    }
}

TEST(ReferenceRasteriser, ZeroSizedQuadDrawsNothingAndOffTargetPartsAreClipped) {
    const RgbaImage texture = Texture(1, 1, {{90, 0, 0, 255}});
    RgbaImage target = ReferenceBlackImage(3, 3);
    // All four corners coincide at (1, 1), so there is no area. The target is shared with the next
    // draw, and a stray pixel from this one would show in the same table.
    ReferenceDrawQuad(target, texture, Rect(1, 1, 0, 0), {255, 255, 255}, BLEND_SOLID);
    // Spans x from -5 to 1 and y from 2 to 8, so (0, 2) is the one pixel of the 3 x 3 target
    // inside it.
    ReferenceDrawQuad(target, texture, Rect(-5, 2, 6, 6), {255, 255, 255}, BLEND_SOLID);
    const int expectedRed[3][3] = {{0, 0, 0}, {0, 0, 0}, {90, 0, 0}};
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x) EXPECT_EQ(PixelAt(target, x, y)[0], expectedRed[y][x]) << x << "," << y;
    }
}

}  // namespace

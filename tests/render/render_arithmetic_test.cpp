// Driver checks whose expected pixels are worked out by hand rather than by the reference
// rasteriser: the mask threshold, each blend mode's arithmetic, orientation and turning direction,
// clearing; and the images a driver refuses, and the numbers it gives its textures.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <string>

#include "platform/platform.h"
#include "platform/platform_error.h"
#include "tests/render/driver_under_test.h"
#include "tests/render/scene_support.h"

namespace {

using Rgb = std::array<int, 3>;

// Texels are given row by row, the first row first, each as red, green, blue, alpha in 0..255; the
// cast would wrap anything larger. The count isn't checked against width times height, so the
// caller must supply exactly that many, and 0 x 0 with an empty list gives an image without bytes.
RgbaImage Texels(int width, int height, std::initializer_list<std::array<int, 4>> texels) {
    RgbaImage image;
    image.width = width;
    image.height = height;
    for (const auto& texel : texels) {
        for (int channel : texel) image.pixels.push_back(static_cast<std::uint8_t>(channel));
    }
    return image;
}

// Drops alpha, so expectations compare colour alone. Four bytes per pixel, rows packed without
// padding: in an image 800 wide, (55, 55) starts at (55 * 800 + 55) * 4 = 176220. There is no
// bounds check; x and y must lie inside the image.
Rgb PixelAt(const RgbaImage& image, int x, int y) {
    const std::size_t at = (static_cast<std::size_t>(y) * image.width + x) * 4;
    return {image.pixels[at], image.pixels[at + 1], image.pixels[at + 2]};
}

// The casts are required because braces refuse to narrow an int silently; channels must already be
// within 0..255.
Rgb8 ToRgb8(Rgb colour) {
    return {static_cast<std::uint8_t>(colour[0]), static_cast<std::uint8_t>(colour[1]),
            static_cast<std::uint8_t>(colour[2])};
}

// Modulating by 255 leaves a texel as it is (c * 255 / 255), so quads drawn with this show the
// texture's own colours.
constexpr Rgb8 WHITE_RGB{255, 255, 255};

// The driver and its back buffer outlive each test, so every test calls FillScreen before it reads
// pixels back and depends on nothing an earlier test drew.
class RenderArithmetic : public ::testing::Test {
protected:
    // Looked up on each call rather than stored: reopening the shared driver destroys the old one,
    // and a kept reference would dangle.
    RenderDriver& Driver() { return *SharedDriverUnderTest().driver; }

    // Clears, then covers the whole screen with one colour through a stretched 1 x 1 texture.
    void FillScreen(Rgb colour) {
        // Each call adds another texture to the shared driver, so tests here use the index
        // CreateTexture returns and never assume its value.
        const int texture = Driver().CreateTexture(Texels(1, 1, {{colour[0], colour[1], colour[2], 255}}));
        Driver().Clear();
        // Each corner is x, y, u, v, going clockwise from the top left; u and v run 0 to 1 across
        // the single texel.
        const ScreenQuad screen{{{0, 0, 0, 0},
                                 {float(SCENE_WIDTH), 0, 1, 0},
                                 {float(SCENE_WIDTH), float(SCENE_HEIGHT), 1, 1},
                                 {0, float(SCENE_HEIGHT), 0, 1}}};
        Driver().DrawQuad(texture, screen, WHITE_RGB, BLEND_SOLID);
    }
};

// The 2 x 1 texture at scale 4 covers 8 x 4 pixels from (100, 100): the alpha 127 texel fills x
// 100..103 and must leave the background, the alpha 128 texel fills x 104..107. Exact colours
// right up to that boundary also rule out smoothing between the texels.
TEST_F(RenderArithmetic, MaskDrawsAlpha128AndNotAlpha127) {
    FillScreen({10, 20, 30});
    const int texture = Driver().CreateTexture(Texels(2, 1, {{255, 0, 0, 127}, {0, 255, 0, 128}}));
    Driver().DrawQuad(texture, ScenePlaceQuad(2, 1, 100, 100, 4, 0), WHITE_RGB, BLEND_MASK);
    const RgbaImage image = Driver().ReadBackBuffer();
    for (int y = 100; y < 104; ++y) {
        for (int x = 100; x < 104; ++x) EXPECT_EQ(PixelAt(image, x, y), (Rgb{10, 20, 30})) << x << "," << y;
        for (int x = 104; x < 108; ++x) EXPECT_EQ(PixelAt(image, x, y), (Rgb{0, 255, 0})) << x << "," << y;
    }
}

TEST_F(RenderArithmetic, BlendModesOverAKnownBackground) {
    struct Row {
        const char* name;
        int blend;
        // Alpha of the texel itself; the modulating colour below carries none.
        int alpha;
        Rgb colour;
        // The sum or product rounded to nearest and capped at 255. Add with alpha 128 gives 100 +
        // 100.4 = 200.4, so 200; with alpha 255, 100 + 200 = 300 becomes 255. Alpha blending gives
        // 50.2 + 74.7 = 124.9, so 125, in green.
        Rgb expected;
    };
    // Texel (200, 100, 50) over (100, 150, 200); by hand: 200*128/255 = 100.4, 100*128/255 = 50.2,
    // 50*128/255 = 25.1; 100*127/255 = 49.8, 150*127/255 = 74.7, 200*127/255 = 99.6;
    // 100*200/255 = 78.4, 150*100/255 = 58.8, 200*50/255 = 39.2; modulated by (128, 64, 255):
    // 200*128/255 = 100.4, 100*64/255 = 25.1; then 100*100/255 = 39.2, 150*25/255 = 14.7.
    const Row rows[] = {
        {"mask, alpha 255", BLEND_MASK, 255, {255, 255, 255}, {200, 100, 50}},
        {"mask, alpha 0", BLEND_MASK, 0, {255, 255, 255}, {100, 150, 200}},
        {"solid, alpha 0", BLEND_SOLID, 0, {255, 255, 255}, {200, 100, 50}},
        {"alpha, alpha 128", BLEND_ALPHA, 128, {255, 255, 255}, {150, 125, 125}},
        {"add, alpha 128", BLEND_ADD, 128, {255, 255, 255}, {200, 200, 225}},
        {"add, alpha 255", BLEND_ADD, 255, {255, 255, 255}, {255, 250, 250}},
        {"add, alpha 0", BLEND_ADD, 0, {255, 255, 255}, {100, 150, 200}},
        {"multiply, alpha 0", BLEND_MULTIPLY, 0, {255, 255, 255}, {78, 59, 39}},
        {"mask modulated", BLEND_MASK, 200, {128, 64, 255}, {100, 25, 50}},
        {"multiply modulated", BLEND_MULTIPLY, 255, {128, 64, 255}, {39, 15, 39}},
    };
    for (const Row& row : rows) {
        // Repainted for every row, since most blends read what is already there and would
        // otherwise build on the previous row's result.
        FillScreen({100, 150, 200});
        const int texture = Driver().CreateTexture(Texels(1, 1, {{200, 100, 50, row.alpha}}));
        // Covers pixels 50..59 both ways, so (55, 55) lies well inside and (45, 45) outside, away
        // from any edge rounding.
        Driver().DrawQuad(texture, ScenePlaceQuad(1, 1, 50, 50, 10, 0), ToRgb8(row.colour), row.blend);
        const RgbaImage image = Driver().ReadBackBuffer();
        EXPECT_EQ(PixelAt(image, 55, 55), row.expected) << row.name;
        EXPECT_EQ(PixelAt(image, 45, 45), (Rgb{100, 150, 200})) << row.name << ": outside the quad";
    }
}

TEST_F(RenderArithmetic, RowsRunFromTheTopAndPositiveAnglesTurnClockwise) {
    FillScreen({0, 0, 0});
    // Four distinct colours, so that a flip, a mirroring or a turn the wrong way each moves at
    // least one of them.
    const int texture = Driver().CreateTexture(
        Texels(2, 2, {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}}));
    Driver().DrawQuad(texture, ScenePlaceQuad(2, 2, 0, 0, 1, 0), WHITE_RGB, BLEND_SOLID);
    // Turned 90 degrees about (20, 10): image point (px, py) lands at (20 - py, 10 + px), so the top
    // row (red, green) becomes the column x = 19 read downward, the bottom row the column x = 18.
    Driver().DrawQuad(texture, ScenePlaceQuad(2, 2, 20, 10, 1, 90), WHITE_RGB, BLEND_SOLID);
    const RgbaImage image = Driver().ReadBackBuffer();
    EXPECT_EQ(PixelAt(image, 0, 0), (Rgb{255, 0, 0}));
    EXPECT_EQ(PixelAt(image, 1, 0), (Rgb{0, 255, 0}));
    EXPECT_EQ(PixelAt(image, 0, 1), (Rgb{0, 0, 255}));
    EXPECT_EQ(PixelAt(image, 1, 1), (Rgb{255, 255, 255}));
    // A read-back with its rows upside down would put the first quad here, at the bottom left.
    EXPECT_EQ(PixelAt(image, 0, SCENE_HEIGHT - 1), (Rgb{0, 0, 0}));
    EXPECT_EQ(PixelAt(image, 19, 10), (Rgb{255, 0, 0}));
    EXPECT_EQ(PixelAt(image, 19, 11), (Rgb{0, 255, 0}));
    EXPECT_EQ(PixelAt(image, 18, 10), (Rgb{0, 0, 255}));
    EXPECT_EQ(PixelAt(image, 18, 11), (Rgb{255, 255, 255}));
    // The turned quad covers only x 18..19 and y 10..11; this pixel and the next lie just past its
    // right and lower edges. Turned the other way, it would land at x 20..21, y 8..9.
    EXPECT_EQ(PixelAt(image, 20, 10), (Rgb{0, 0, 0}));
    EXPECT_EQ(PixelAt(image, 19, 12), (Rgb{0, 0, 0}));
}

TEST_F(RenderArithmetic, ClearLeavesOpaqueBlackOnly) {
    // White first, so that Clear has something to remove.
    FillScreen({255, 255, 255});
    Driver().Clear();
    const RgbaImage image = Driver().ReadBackBuffer();
    // Without the size checks an empty image would pass, as the loop would find nothing to count.
    ASSERT_EQ(image.width, SCENE_WIDTH);
    ASSERT_EQ(image.height, SCENE_HEIGHT);
    int nonBlack = 0;
    // Counts instead of expecting per pixel, so a failed clear reports one number, not one message
    // for each pixel.
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        if (image.pixels[i] != 0 || image.pixels[i + 1] != 0 || image.pixels[i + 2] != 0) ++nonBlack;
    }
    EXPECT_EQ(nonBlack, 0);
}

// Every driver refuses an image it cannot turn into a texture with the same words; only the API's
// name and its limit differ.
TEST_F(RenderArithmetic, UnusableImagesAreRefusedWithTheirSizeAndReason) {
    struct Row {
        int width, height;
        std::size_t bytes;
        std::string message;  // the whole message, or its start where the device's limit follows
    };
    // The rows also fix the order of the checks. 4 x 0 with 0 bytes has a matching byte count, so
    // only the test for pixels can refuse it; the oversized images hold 0 bytes yet must be
    // refused for the limit, not the count. The last row's width times height overflows a 32-bit
    // int. 60 and 68 bytes miss 64 by one pixel on either side.
    const Row rows[] = {
        {0, 0, 0, "cannot create a 0 x 0 texture: it has no pixels"},
        {4, 0, 0, "cannot create a 4 x 0 texture: it has no pixels"},
        {-1, 4, 16, "cannot create a -1 x 4 texture: it has no pixels"},
        {4, 4, 60, "cannot create a 4 x 4 texture: it holds 60 bytes instead of 64 (4 per pixel)"},
        {4, 4, 68, "cannot create a 4 x 4 texture: it holds 68 bytes instead of 64 (4 per pixel)"},
        {5, 3, 45, "cannot create a 5 x 3 texture: it holds 45 bytes instead of 60 (4 per pixel)"},
        // Wider or taller than any device takes; no pixels are needed to find out.
        {1000000, 1, 0, "cannot create a 1000000 x 1 texture: larger than the "},
        {1, 1000000, 0, "cannot create a 1 x 1000000 texture: larger than the "},
        {2147483647, 2147483647, 0, "cannot create a 2147483647 x 2147483647 texture: larger than the "},
    };
    for (const Row& row : rows) {
        RgbaImage image;
        image.width = row.width;
        image.height = row.height;
        image.pixels.assign(row.bytes, 255);
        try {
            Driver().CreateTexture(image);
            ADD_FAILURE() << row.message << ": accepted";
        } catch (const PlatformError& error) {
            const std::string what = error.what();
            EXPECT_EQ(what.substr(0, row.message.size()), row.message);
            // The limit varies with the device, so only the wording around it is compared.
            if (row.message.ends_with("larger than the ")) {
                EXPECT_NE(what.find(" limit of "), std::string::npos) << what;
            } else {
                // The comparison above covers just the start; this one also catches extra text
                // after it.
                EXPECT_EQ(what, row.message);
            }
        }
    }
    // The driver still draws after refusing.
    FillScreen({1, 2, 3});
    EXPECT_EQ(PixelAt(Driver().ReadBackBuffer(), 400, 300), (Rgb{1, 2, 3}));
}

// A new driver numbers its textures 0, 1, 2, ... (refused images take no number).
TEST(RenderTextureIndices, CountFromZeroOnANewDriver) {
    // Other tests have already used up numbers on the shared driver, so counting from 0 needs a
    // fresh one.
    RenderDriver& driver = *ReopenSharedDriverUnderTest().driver;
    EXPECT_EQ(driver.CreateTexture(Texels(1, 1, {{1, 2, 3, 255}})), 0);
    EXPECT_EQ(driver.CreateTexture(Texels(2, 1, {{1, 2, 3, 255}, {4, 5, 6, 255}})), 1);
    EXPECT_THROW(driver.CreateTexture(Texels(0, 0, {})), PlatformError);
    EXPECT_EQ(driver.CreateTexture(Texels(1, 1, {{7, 8, 9, 0}})), 2);
}

}  // namespace

// Text through the 2D layer on the driver under test, compared with pixels set straight from the
// font's glyph table: glyph bits take the drawing colour, everything else keeps the background.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

#include "platform/gfx2d/font_8x16.h"
#include "platform/gfx2d/graphics_2d.h"
#include "platform/platform.h"
#include "tests/render/driver_under_test.h"
#include "tests/render/scene_support.h"

namespace {

// One row drives both sides of the comparison: the test draws it through Graphics2D, and
// ExpectedText paints the same row by hand. ExpectedText cuts x and y to whole numbers and knows
// only the add rule and a plain overwrite, so a row with a fractional position or another blend
// mode needs that function extended first.
struct TextScene {
    const char* name;
    std::string_view text;
    float x, y;
    int scale;
    Rgb8 colour;
    int blend;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TextScene.
void PrintTo(const TextScene& scene, std::ostream* out) {
    *out << scene.name;
}

constexpr Rgb8 BACKGROUND_COLOUR{30, 60, 90};

// What the text must look like: a glyph pixel (bit 7 of a row byte is the leftmost) covers
// scale x scale screen pixels of its cell; cells advance 8 pixels per drawn character, and
// characters outside 32..127 neither draw nor advance.
RgbaImage ExpectedText(const TextScene& scene) {
    RgbaImage image;
    image.width = SCENE_WIDTH;
    image.height = SCENE_HEIGHT;
    image.pixels.resize(static_cast<std::size_t>(SCENE_WIDTH) * SCENE_HEIGHT * 4);
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        image.pixels[i] = BACKGROUND_COLOUR.r;
        image.pixels[i + 1] = BACKGROUND_COLOUR.g;
        image.pixels[i + 2] = BACKGROUND_COLOUR.b;
        image.pixels[i + 3] = 255;
    }
    const int background[3] = {BACKGROUND_COLOUR.r, BACKGROUND_COLOUR.g, BACKGROUND_COLOUR.b};
    const int ink[3] = {scene.colour.r, scene.colour.g, scene.colour.b};
    int cell = 0;
    for (char c : scene.text) {
        const auto ch = static_cast<unsigned char>(c);
        // Leaving before the cell count goes up keeps a skipped character from taking space: A, B
        // and C of SkippedCharacters start at x 100, 108 and 116. It also keeps the table index
        // within 0..95.
        if (ch < 32 || ch > 127) continue;
        for (int row = 0; row < 16; ++row) {
            for (int col = 0; col < 8; ++col) {
                if ((FONT8X16[ch - 32][row] & (0x80 >> col)) == 0) continue;
                for (int dy = 0; dy < scene.scale; ++dy) {
                    for (int dx = 0; dx < scene.scale; ++dx) {
                        // In ScaleTwo, column 3 of the second character starts at 50 + (1 * 8 + 3)
                        // * 2 = 72 and fills x 72 and 73.
                        const int x = static_cast<int>(scene.x) + (cell * 8 + col) * scene.scale + dx;
                        const int y = static_cast<int>(scene.y) + row * scene.scale + dy;
                        // PartlyOffScreen reaches x 843 and y 605. Without this test, x 800 would
                        // land on the first pixel of the next row, and y 600 would write past the
                        // end of the buffer.
                        if (x < 0 || x >= SCENE_WIDTH || y < 0 || y >= SCENE_HEIGHT) continue;
                        std::uint8_t* pixel =
                            &image.pixels[(static_cast<std::size_t>(y) * SCENE_WIDTH + x) * 4];
                        for (int channel = 0; channel < 3; ++channel) {
                            // Glyph texels are opaque white: mask writes the colour, add adds it.
                            const int value =
                                scene.blend == BLEND_ADD ? background[channel] + ink[channel] : ink[channel];
                            // Additive over the background gives 30 + 240 = 270, held at 255, then
                            // 60 + 200 = 260, also 255, and 90 + 10 = 100. Without the limit the
                            // cast would wrap 270 to 14.
                            pixel[channel] = static_cast<std::uint8_t>(value > 255 ? 255 : value);
                        }
                    }
                }
            }
        }
        ++cell;
    }
    return image;
}

class RenderText : public ::testing::TestWithParam<TextScene> {};

TEST_P(RenderText, MatchesTheGlyphTable) {
    const TextScene& scene = GetParam();
    RenderDriver& driver = *SharedDriverUnderTest().driver;
    Graphics2D graphics(driver);

    RgbaImage backgroundTexel;
    backgroundTexel.width = backgroundTexel.height = 1;
    backgroundTexel.pixels = {BACKGROUND_COLOUR.r, BACKGROUND_COLOUR.g, BACKGROUND_COLOUR.b, 255};
    const int background = driver.CreateTexture(backgroundTexel);
    driver.Clear();
    // The single scale applies to both axes, so the texel becomes an 800 x 800 square whose lowest
    // 200 rows fall off the screen.
    driver.DrawQuad(background, ScenePlaceQuad(1, 1, 0, 0, SCENE_WIDTH, 0), {255, 255, 255}, BLEND_SOLID);

    graphics.SetScale(static_cast<float>(scene.scale), static_cast<float>(scene.scale));
    graphics.SetRotation(0);
    graphics.SetColor(scene.colour.r, scene.colour.g, scene.colour.b);
    graphics.SetBlend(scene.blend);
    graphics.DrawString(scene.text, scene.x, scene.y);
    // Read before presenting, since a back buffer's contents need not survive the swap.
    const RgbaImage actual = driver.ReadBackBuffer();
    driver.Present();

    // No tolerance is needed: whole positions and scales without a turn keep glyph edges off pixel
    // centres.
    const PixelDifference difference = ComparePixels(actual, ExpectedText(scene), 0);
    EXPECT_EQ(difference.pixels, 0) << "largest channel difference " << difference.largest << ":"
                                    << difference.sample;
}

// The literal in SkippedCharacters is split because a hex escape takes in every hex digit after
// it, and B and C are hex digits.
const TextScene TEXT_SCENES[] = {
    {"Printable",
     " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~\x7f",
     4,
     20,
     1,
     {255, 255, 255},
     BLEND_MASK},
    {"OverlayLine", "Sprites: 12345  FPS: 60  Added and Multiplied", 10, 300, 1, {255, 255, 0}, BLEND_MASK},
    {"SkippedCharacters",
     "A\x01"
     "B\t\xe9"
     "C",
     100,
     100,
     1,
     {0, 255, 128},
     BLEND_MASK},
    {"ScaleTwo", "Scale 2: Wg|", 50, 400, 2, {200, 100, 255}, BLEND_MASK},
    {"Additive", "Add 0123", 600, 500, 1, {240, 200, 10}, BLEND_ADD},
    {"PartlyOffScreen", "edge of the screen", 700, 590, 1, {255, 255, 255}, BLEND_MASK},
};

INSTANTIATE_TEST_SUITE_P(Text, RenderText, ::testing::ValuesIn(TEXT_SCENES),
                         [](const ::testing::TestParamInfo<TextScene>& scene) {
                             // The name becomes part of the test's name, so it must be unique and
                             // hold only letters, digits and underscores.
                             return std::string(scene.param.name);
                         });

}  // namespace

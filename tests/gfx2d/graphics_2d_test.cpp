// The 2D layer against the recording driver: quads handed to the driver, drawing state carried into
// each draw, text layout and width, the font texture and the images' collision masks.
#include "platform/gfx2d/graphics_2d.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <string>

#include "platform/gfx2d/font_8x16.h"
#include "platform/gfx2d/quad_transform.h"
#include "tests/support/allocation_count.h"
#include "tests/support/recording_driver.h"

namespace {

// Makes the plain test images: every byte is first set to 200, then each fourth byte from index 3,
// the alpha, is overwritten. The tests hand such images to a Graphics2D that talks to a recording
// driver, change the drawing state, draw, and then read the recorded calls back to compare
// textures, corners, colours and blend modes with values worked out by hand. Calls pile up in the
// driver from construction on, so a test that counts them either allows for the earlier uploads or
// forgets them first.
RgbaImage SolidImage(int width, int height, std::uint8_t alpha) {
    RgbaImage image;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<std::size_t>(width) * height * 4, 200);
    for (std::size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = alpha;
    return image;
}

// Gives each test a fresh driver and a fresh 2D layer, so drawing state and recorded calls do not
// carry over from one test to the next.
class Graphics2DTest : public ::testing::Test {
protected:
    Graphics2DTest() : graphics(driver) {}

    // Copies out the recorded quad draws in the order they were made and leaves out texture
    // uploads. Since these are copies, a later ForgetCalls does not disturb them.
    std::vector<DriverCall> Draws() const {
        std::vector<DriverCall> draws;
        for (const DriverCall& call : driver.Calls())
            if (call.kind == DriverCall::Kind::DrawQuad) draws.push_back(call);
        return draws;
    }

    // Must stay declared before graphics: members are built in declaration order, and the
    // constructor of Graphics2D already uploads the font through this driver.
    RecordingDriver driver;
    Graphics2D graphics;
};

// The later tests lean on this: the font is call 0, so the first image a test creates is call 1.
TEST_F(Graphics2DTest, UploadsTheFontOnceAtConstruction) {
    ASSERT_EQ(driver.Count(), 1u);
    EXPECT_EQ(driver.Call(0).kind, DriverCall::Kind::CreateTexture);
    EXPECT_EQ(driver.CountOf(DriverCall::Kind::DrawQuad), 0u);
}

TEST_F(Graphics2DTest, CreateImageUploadsItsPixelsAndKeepsTheTexture) {
    const auto image = graphics.CreateImage(SolidImage(3, 2, 255));
    ASSERT_EQ(driver.Count(), 2u);
    const DriverCall& upload = driver.Call(1);
    EXPECT_EQ(upload.kind, DriverCall::Kind::CreateTexture);
    EXPECT_EQ(upload.width, 3);
    EXPECT_EQ(upload.height, 2);
    EXPECT_EQ(image->Texture(), upload.texture);
    // Compares the whole pixel buffer, so a change of channel order, row order or alpha on the way
    // to the driver would show.
    EXPECT_EQ(driver.Texture(upload.texture).pixels, SolidImage(3, 2, 255).pixels);
    EXPECT_EQ(image->Width(), 3);
    EXPECT_EQ(image->Height(), 2);
}

// The four alphas sit at both ends of the range and on both sides of the threshold, so 127 must be
// clear and 128 opaque. OpaqueCount is checked apart from the single texels because it must agree
// with them: two here.
TEST_F(Graphics2DTest, MaskMarksAlphaFrom128AsOpaque) {
    RgbaImage pixels = SolidImage(4, 1, 0);
    const std::uint8_t alphas[4] = {0, 127, 128, 255};
    for (int x = 0; x < 4; ++x) pixels.pixels[static_cast<std::size_t>(x) * 4 + 3] = alphas[x];
    const auto image = graphics.CreateImage(pixels);
    const OverlapMask& mask = image->Collision();
    ASSERT_EQ(mask.Width(), 4);
    ASSERT_EQ(mask.Height(), 1);
    const bool expected[4] = {false, false, true, true};
    for (int x = 0; x < 4; ++x) EXPECT_EQ(mask.Opaque(x, 0), expected[x]) << "alpha " << int(alphas[x]);
    EXPECT_EQ(mask.OpaqueCount(), 2);
}

// One drawing state and position with the four screen corners it must give, in the order top-left,
// top-right, bottom-right, bottom-left of the unturned image.
struct DrawCase {
    const char* name;
    float scale, rotation;
    float x, y;
    float expected[4][2];
};

TEST_F(Graphics2DTest, DrawImageIssuesOneQuadAroundThePivot) {
    // The image is 32 by 16, not square, so a swap of width and height shows. For example at 90
    // degrees c = 0 and sn = 1, so corner (32, 16) goes to (300 - 16, 250 + 32) = (284, 282).
    const auto image = graphics.CreateImage(SolidImage(32, 16, 255));
    // By hand: corner (px, py) goes to (x + c*s*px - sn*s*py, y + sn*s*px + c*s*py).
    const DrawCase cases[] = {
        {"scale 1", 1, 0, 300, 250, {{300, 250}, {332, 250}, {332, 266}, {300, 266}}},
        {"scale 3", 3, 0, 300, 250, {{300, 250}, {396, 250}, {396, 298}, {300, 298}}},
        {"scale 0 still drawn", 0, 0, 300, 250, {{300, 250}, {300, 250}, {300, 250}, {300, 250}}},
        {"90", 1, 90, 300, 250, {{300, 250}, {300, 282}, {284, 282}, {284, 250}}},
        {"180", 1, 180, 300, 250, {{300, 250}, {268, 250}, {268, 234}, {300, 234}}},
        {"270 at scale 2", 2, 270, 300, 250, {{300, 250}, {300, 186}, {332, 186}, {332, 250}}},
        {"360 is 0", 1, 360, 300, 250, {{300, 250}, {332, 250}, {332, 266}, {300, 266}}},
    };
    for (const auto& k : cases) {
        // Forgets the uploads and the previous case, so that the count of 1 below means this draw
        // made one call and nothing else.
        driver.ForgetCalls();
        graphics.SetScale(k.scale, k.scale);
        graphics.SetRotation(k.rotation);
        graphics.DrawImage(*image, k.x, k.y);
        ASSERT_EQ(driver.Count(), 1u) << k.name;
        const DriverCall& draw = driver.Call(0);
        ASSERT_EQ(draw.kind, DriverCall::Kind::DrawQuad) << k.name;
        EXPECT_EQ(draw.texture, image->Texture()) << k.name;
        for (int i = 0; i < 4; ++i) {
            // Exact comparison is meant: at quarter turns the cosine and sine must be exactly 0, 1
            // or -1, and a rounded value such as 6e-17 in place of 0 could shift a corner off its
            // pixel.
            EXPECT_EQ(draw.quad.corner[i].x, k.expected[i][0]) << k.name << " corner " << i;
            EXPECT_EQ(draw.quad.corner[i].y, k.expected[i][1]) << k.name << " corner " << i;
        }
        // Texture coordinates stay with their corners however the quad is turned or scaled; it is
        // the positions that move.
        const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(draw.quad.corner[i].u, uv[i][0]) << k.name;
            EXPECT_EQ(draw.quad.corner[i].v, uv[i][1]) << k.name;
        }
    }
}

// At 45 degrees the corners are irrational, so they are compared within a few float steps instead
// of exactly. With d about 7.07 the corners are near (100, 100), (107.07, 107.07), (100, 114.14)
// and (92.93, 107.07).
TEST_F(Graphics2DTest, DrawImageAtFortyFiveDegrees) {
    const auto image = graphics.CreateImage(SolidImage(10, 10, 255));
    graphics.SetScale(1, 1);
    graphics.SetRotation(45);
    graphics.DrawImage(*image, 100, 100);
    const ScreenQuad& q = driver.Calls().back().quad;
    const double d = 10 / std::sqrt(2.0);  // each 10-pixel edge, turned 45 degrees
    const double expected[4][2] = {{100, 100}, {100 + d, 100 + d}, {100, 100 + 2 * d}, {100 - d, 100 + d}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(q.corner[i].x, static_cast<float>(expected[i][0])) << i;
        EXPECT_FLOAT_EQ(q.corner[i].y, static_cast<float>(expected[i][1])) << i;
    }
}

// The screen positions of a quad's corners as bit patterns, so that a comparison sees every bit
// (the sign of a zero included).
std::array<std::uint32_t, 8> CornerBits(const ScreenQuad& quad) {
    // Two entries for each corner, x at the even index and y at the odd one. Comparing the floats
    // themselves would take -0 and +0 as equal.
    std::array<std::uint32_t, 8> bits{};
    for (int i = 0; i < 4; ++i) {
        bits[2 * i] = std::bit_cast<std::uint32_t>(quad.corner[i].x);
        bits[2 * i + 1] = std::bit_cast<std::uint32_t>(quad.corner[i].y);
    }
    return bits;
}

// Whole angles take their cosine and sine from a table; the quads the driver gets must be those of
// the general computation (CosSinDegreesComputed) to the last bit, at every whole angle in two turns
// either way, at angles that are not whole numbers, at every scale the benchmark draws, at the
// workload's and the overlay's positions, for images and for text.
TEST_F(Graphics2DTest, CornersAreThoseOfTheComputedTrigonometryBitForBit) {
    const auto image = graphics.CreateImage(SolidImage(32, 32, 255));
    std::vector<float> angles;
    // Gives 1441 whole angles; the eight values added below bring the list to 1449.
    for (int degrees = -720; degrees <= 720; ++degrees) angles.push_back(static_cast<float>(degrees));
    // These probe the edge between table and computation: fractions, a value almost zero, negative
    // zero, and two values too large for a 32-bit int, which must not be converted to one for a
    // table index.
    for (float degrees : {0.5f, -0.25f, 22.5f, 359.75f, 1e-20f, -0.0f, 1e10f, 2147483648.0f})
        angles.push_back(degrees);
    const float positions[][2] = {{250, 250}, {550, 350}, {401, 299}, {0, 0}, {1, 51}, {304, 14}};
    int compared = 0;
    for (float degrees : angles) {
        // Calls the general computation directly, so the expected quads do not depend on the table
        // under test.
        const CosSin computed = CosSinDegreesComputed(degrees);
        for (int scale = 0; scale <= 8; ++scale) {
            const auto s = static_cast<float>(scale);
            graphics.SetScale(s, s);
            graphics.SetRotation(degrees);
            for (const auto& at : positions) {
                // Built from the same position and scale as the draws below, so the cosine and
                // sine are the only input that could differ.
                const ImageToScreen t = MakeImageToScreen(at[0], at[1], computed, s, s);
                driver.ForgetCalls();
                graphics.DrawImage(*image, at[0], at[1]);
                graphics.DrawString("Ab", at[0], at[1]);
                // One quad for the image and one for each of the two letters, which is also the
                // order of the expected quads.
                ASSERT_EQ(driver.Count(), 3u);
                // The second letter is expected at x = 8 before the transform, not at a screen
                // offset added afterwards. The two ways can round differently, and the comparison
                // would see that.
                const ScreenQuad expected[3] = {
                    TransformRect(t, 0, 0, 32, 32, WHOLE_TEXTURE),
                    TransformRect(t, 0, 0, FONT_CELL_WIDTH, FONT_CELL_HEIGHT, WHOLE_TEXTURE),
                    TransformRect(t, FONT_CELL_WIDTH, 0, 2 * FONT_CELL_WIDTH, FONT_CELL_HEIGHT,
                                  WHOLE_TEXTURE)};
                for (std::size_t i = 0; i < 3; ++i) {
                    // Looks at positions only, so the WHOLE_TEXTURE coordinates in the expected
                    // text quads do not matter, although a letter shows just a part of the font
                    // texture.
                    ASSERT_EQ(CornerBits(driver.Call(i).quad), CornerBits(expected[i]))
                        << degrees << " degrees, scale " << scale << ", at " << at[0] << "," << at[1]
                        << ", quad " << i;
                    ++compared;
                }
            }
        }
    }
    // Guards against a loop that quietly ran short: 1449 angles * 9 scales * 6 positions * 3 quads
    // = 234738 comparisons.
    EXPECT_EQ(compared, static_cast<int>(angles.size()) * 9 * 6 * 3);
}

// The state is changed between draws and checked only after the last one, so each recorded draw
// must hold the colour and blend that were set when it was made, not those set last.
TEST_F(Graphics2DTest, ColourAndBlendGoWithEveryDraw) {
    const auto image = graphics.CreateImage(SolidImage(2, 2, 255));
    driver.ForgetCalls();
    struct {
        int r, g, b, blend;
        Rgb8 expected;
    } const cases[] = {
        {255, 255, 255, BLEND_MASK, {255, 255, 255}},
        {12, 34, 56, BLEND_ADD, {12, 34, 56}},
        {1, 2, 3, BLEND_MULTIPLY, {1, 2, 3}},
        {-5, 300, 128, BLEND_MASK, {0, 255, 128}},  // clamped into 0..255
        {256, -1, 0, BLEND_ALPHA, {255, 0, 0}},
    };
    for (const auto& k : cases) {
        graphics.SetColor(k.r, k.g, k.b);
        graphics.SetBlend(k.blend);
        graphics.DrawImage(*image, 0, 0);
    }
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), std::size(cases));
    for (std::size_t i = 0; i < draws.size(); ++i) {
        // Out-of-range channels are clamped one by one and do not wrap: 300 becomes 255, where
        // keeping the low eight bits would give 44.
        EXPECT_EQ(draws[i].colour, cases[i].expected) << i;
        EXPECT_EQ(draws[i].blend, cases[i].blend) << i;
    }
}

// Corners of a quad as (x, y) pairs, for comparing with corners worked out by hand.
std::vector<std::array<float, 2>> Corners(const ScreenQuad& quad) {
    // Drops the texture coordinates. The pairs are compared as floats, so unlike CornerBits this
    // does not tell -0 from +0.
    std::vector<std::array<float, 2>> out;
    for (const QuadVertex& v : quad.corner) out.push_back({v.x, v.y});
    return out;
}

// Draws without calling any setter first, so what is recorded is the state the constructor leaves
// behind.
TEST_F(Graphics2DTest, DefaultsAreWhiteMaskedUnscaledUpright) {
    const auto image = graphics.CreateImage(SolidImage(32, 16, 255));
    driver.ForgetCalls();
    graphics.DrawImage(*image, 300, 250);
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].colour, (Rgb8{255, 255, 255}));
    EXPECT_EQ(draws[0].blend, 1);  // mask
    EXPECT_EQ(Corners(draws[0].quad),
              (std::vector<std::array<float, 2>>{{300, 250}, {332, 250}, {332, 266}, {300, 266}}));
}

// Everything that may allocate, the image and the string, is made before the counter is read. The
// loop then has to run without a single counted allocation, and that includes the driver's
// recording of its draws.
TEST_F(Graphics2DTest, DrawingAllocatesNothing) {
    const auto image = graphics.CreateImage(SolidImage(8, 8, 255));
    const std::string text = "Test 24 : sprites 16->256 : Masked - Plain";
    const std::size_t before = AllocationCount();
    for (int i = 0; i < 100; ++i) {
        // Runs through scales 0 to 8, so drawing at size zero is covered too.
        graphics.SetScale(static_cast<float>(i % 9), static_cast<float>(i % 9));
        graphics.SetRotation(static_cast<float>(i * 7));
        // From i = 86 on, 3 * i is above 255, so the clamping is part of what must not allocate.
        graphics.SetColor(i, 2 * i, 3 * i);
        graphics.SetBlend(i % 2 == 0 ? BLEND_ADD : BLEND_MULTIPLY);
        graphics.DrawImage(*image, 10, 20);
        graphics.DrawString(text, 0, 0);
        const Placement turning{100, 100, static_cast<float>(i), 8, 8};
        // Only the allocations matter here, so the answer is dropped.
        Graphics2D::ImagesCollide(*image, turning, *image, {120, 110, 45, 8, 8});
    }
    EXPECT_EQ(AllocationCount(), before);
    // The text has 42 characters, all drawable, so each round makes 43 quads and the loop 4300.
    // This shows that the draws really took place and the unchanged allocation count is not that
    // of an idle loop.
    EXPECT_EQ(driver.CountOf(DriverCall::Kind::DrawQuad), 100u * (1 + text.size()));
}

// Fifty identical draws must reach the driver as fifty calls. Merging or skipping them would
// change the result for blends that build up, such as BLEND_ADD, and the amount of work a
// benchmark measures.
TEST_F(Graphics2DTest, RepeatedDrawsAreNeverMerged) {
    const auto image = graphics.CreateImage(SolidImage(8, 8, 255));
    driver.ForgetCalls();
    for (int i = 0; i < 50; ++i) graphics.DrawImage(*image, 10, 10);
    EXPECT_EQ(driver.CountOf(DriverCall::Kind::DrawQuad), 50u);
    // The total equals the number of quads, so no other kind of call slipped in between.
    EXPECT_EQ(driver.Count(), 50u);
}

// Screen-space cell origin of the n-th drawn character, by hand, for the checks below.
struct TextCase {
    // The origins show how far the text advances, while the other two corners of the first cell
    // show its size and turn. A case without drawn characters leaves those corners at zero, and
    // they are not read.
    const char* name;
    std::string text;
    float scale, rotation;
    std::vector<std::array<float, 2>> origins;  // top-left corner of each drawn cell
    float cellRight[2];                         // top-right corner of the first cell
    float cellBottomLeft[2];                    // bottom-left corner of the first cell
};

TEST_F(Graphics2DTest, TextDrawsOneQuadPerCharacterAlongTheTurnedAxis) {
    // The advance is 8 pixels times the scale along the turned axis. At 90 degrees the cells step
    // down from y = 20 to 28 to 36, and the cell's bottom-left (0, 16) lands at (40 - 16, 20) =
    // (24, 20). A skipped byte takes no room, so a, b, c and DEL stand side by side. The literal
    // is split before the c because "\x1fc" would be read as one hex escape.
    const TextCase cases[] = {
        {"plain", "AB C", 1, 0, {{{40, 20}}, {{48, 20}}, {{56, 20}}, {{64, 20}}}, {48, 20}, {40, 36}},
        {"scale 2 advances 16", "xy", 2, 0, {{{40, 20}}, {{56, 20}}}, {56, 20}, {40, 52}},
        {"90 degrees runs down", "abc", 1, 90, {{{40, 20}}, {{40, 28}}, {{40, 36}}}, {40, 28}, {24, 20}},
        {"180 runs left", "ab", 1, 180, {{{40, 20}}, {{32, 20}}}, {32, 20}, {40, 4}},
        {"270 runs up", "ab", 1, 270, {{{40, 20}}, {{40, 12}}}, {40, 12}, {56, 20}},
        {"out-of-range bytes skipped",
         std::string("a\tb\x80\xff\x1f"
                     "c\x7f",
                     8),
         1,
         0,
         {{{40, 20}}, {{48, 20}}, {{56, 20}}, {{64, 20}}},
         {48, 20},
         {40, 36}},
        {"empty", "", 1, 0, {}, {0, 0}, {0, 0}},
    };
    for (const auto& k : cases) {
        driver.ForgetCalls();
        graphics.SetScale(k.scale, k.scale);
        graphics.SetRotation(k.rotation);
        graphics.SetColor(10, 20, 30);
        graphics.SetBlend(BLEND_MASK);
        graphics.DrawString(k.text, 40, 20);
        const auto draws = Draws();
        ASSERT_EQ(draws.size(), k.origins.size()) << k.name;
        // Drawing text must cause nothing but quads, so the font is not uploaded again.
        ASSERT_EQ(driver.Count(), draws.size()) << k.name;
        for (std::size_t i = 0; i < draws.size(); ++i) {
            EXPECT_EQ(draws[i].quad.corner[0].x, k.origins[i][0]) << k.name << " char " << i;
            EXPECT_EQ(draws[i].quad.corner[0].y, k.origins[i][1]) << k.name << " char " << i;
            EXPECT_EQ(draws[i].colour, (Rgb8{10, 20, 30})) << k.name;
            EXPECT_EQ(draws[i].blend, BLEND_MASK) << k.name;
            EXPECT_EQ(draws[i].texture, 0) << k.name;  // the font, uploaded first
        }
        // The empty string draws nothing, so there is no first cell to look at.
        if (!draws.empty()) {
            EXPECT_EQ(draws[0].quad.corner[1].x, k.cellRight[0]) << k.name;
            EXPECT_EQ(draws[0].quad.corner[1].y, k.cellRight[1]) << k.name;
            EXPECT_EQ(draws[0].quad.corner[3].x, k.cellBottomLeft[0]) << k.name;
            EXPECT_EQ(draws[0].quad.corner[3].y, k.cellBottomLeft[1]) << k.name;
        }
    }
}

// Scale is left at its default of 1. Both coordinates grow by 8 / sqrt(2), about 5.66, for each
// character, so the third cell starts near (111.31, 111.31).
TEST_F(Graphics2DTest, TextAtFortyFiveDegreesAdvancesDiagonally) {
    graphics.SetRotation(45);
    graphics.DrawString("abc", 100, 100);
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 3u);
    const double step = 8 / std::sqrt(2.0);  // 8 pixels along a 45-degree axis
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(draws[i].quad.corner[0].x, static_cast<float>(100 + i * step)) << i;
        EXPECT_FLOAT_EQ(draws[i].quad.corner[0].y, static_cast<float>(100 + i * step)) << i;
    }
}

// Reads the glyph shown by a text quad out of the recorded font texture: the texels of the quad's
// texture rectangle, compared with the font table (bit 7 = leftmost pixel).
void ExpectQuadShowsGlyph(const RecordingDriver& driver, const DriverCall& draw, unsigned char ch) {
    const RgbaImage& font = driver.Texture(draw.texture);
    // Corner 0 holds the top-left of the glyph's cell as a fraction of the texture; multiplying by
    // the texture size gives the texel.
    const int left = static_cast<int>(draw.quad.corner[0].u * font.width);
    const int top = static_cast<int>(draw.quad.corner[0].v * font.height);
    // The far corner must lie exactly 8 texels right and 16 down. This also catches a left or top
    // edge that was not a whole texel, since the cast above would have cut off its fraction. A
    // failed ASSERT leaves this helper only, and the calling test goes on with the next glyph.
    ASSERT_EQ(draw.quad.corner[2].u * font.width, left + 8.0f);
    ASSERT_EQ(draw.quad.corner[2].v * font.height, top + 16.0f);
    for (int row = 0; row < 16; ++row) {
        for (int col = 0; col < 8; ++col) {
            const bool ink = (FONT8X16[ch - 32][row] & (0x80 >> col)) != 0;
            // Four bytes a texel, rows from the top; the offsets 0 to 2 are the colour and 3 is
            // the alpha.
            const std::size_t at = (static_cast<std::size_t>(top + row) * font.width + left + col) * 4;
            EXPECT_EQ(font.pixels[at + 3], ink ? 255 : 0) << ch << " " << row << "," << col;
            // Clear texels are black as well as transparent, so a blend that adds the texel colour
            // without looking at alpha leaves the background unchanged there.
            const std::uint8_t rgb = ink ? 255 : 0;
            EXPECT_EQ(font.pixels[at + 0], rgb);
            EXPECT_EQ(font.pixels[at + 1], rgb);
            EXPECT_EQ(font.pixels[at + 2], rgb);
        }
    }
    // The texels just outside the cell are transparent, so a sample on the border picks up nothing.
    for (int row = 0; row < 16; ++row) {
        // Looks one column right of the cell, and the loop below one row under it. The font
        // texture therefore needs a spare column and row beside each cell, the last ones included;
        // without them the index would run into the next row or past the end.
        const std::size_t right = (static_cast<std::size_t>(top + row) * font.width + left + 8) * 4;
        EXPECT_EQ(font.pixels[right + 3], 0);
    }
    for (int col = 0; col < 8; ++col) {
        const std::size_t below = (static_cast<std::size_t>(top + 16) * font.width + left + col) * 4;
        EXPECT_EQ(font.pixels[below + 3], 0);
    }
}

// All 96 codes from 32 to 127 are drawable, so none is skipped and draw i belongs to character 32
// + i.
TEST_F(Graphics2DTest, EveryCharacterQuadShowsItsOwnGlyph) {
    std::string all;
    for (int ch = 32; ch <= 127; ++ch) all.push_back(static_cast<char>(ch));
    graphics.DrawString(all, 0, 0);
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 96u);
    for (int i = 0; i < 96; ++i) ExpectQuadShowsGlyph(driver, draws[i], static_cast<unsigned char>(32 + i));
}

// The width follows the same rule as drawing: only codes 32 to 127 count, 8 pixels each. So
// "a\tb\x80\xff\x7f" is 3 * 8 = 24 wide although it has six bytes, and a string of control
// characters has width 0.
TEST(StringWidth, CountsEightPixelsPerDrawableCharacter) {
    const struct {
        std::string text;
        int width;
    } cases[] = {
        {"", 0},
        {"A", 8},
        {"with Collision Detection", 192},
        {"Test 1 : sprites 16->32 : Masked - Plain", 320},
        {"\t\n", 0},
        {std::string("a\tb\x80\xff\x7f", 6), 24},  // a, b and DEL count; tab and bytes >= 128 do not
        {std::string(" \x1f~", 3), 16},
    };
    for (const auto& k : cases) EXPECT_EQ(Graphics2D::StringWidth(k.text), k.width) << k.text;
}

// The width is that of unscaled text: 24 here, not 72. StringWidth is called without an object and
// so cannot see the scale that was set.
TEST_F(Graphics2DTest, StringWidthIgnoresScale) {
    graphics.SetScale(3, 3);
    EXPECT_EQ(Graphics2D::StringWidth("abc"), 24);
}

TEST_F(Graphics2DTest, ImagesCollideUsesTheMaskAndItsOwnPlacements) {
    RgbaImage pixels = SolidImage(2, 1, 0);
    // Bytes 3 and 7 are the alphas of the two texels, set to either side of the mask threshold.
    pixels.pixels[3] = 127;  // texel 0 below the threshold
    pixels.pixels[7] = 128;  // texel 1 opaque
    const auto a = graphics.CreateImage(pixels);
    const auto dot = graphics.CreateImage(SolidImage(1, 1, 255));
    // Set on purpose to something unlike the placements below: if the collision test used the
    // current state, the results would not match the hand-worked pixels.
    graphics.SetScale(5, 5);
    graphics.SetRotation(90);
    // At scale 1 the opaque texel 1 of a at (10, 10) is pixel (11, 10); texel 0 is pixel (10, 10).
    EXPECT_TRUE(Graphics2D::ImagesCollide(*a, {10, 10, 0, 1, 1}, *dot, {11, 10, 0, 1, 1}));
    // The two images do overlap at pixel (10, 10), but the texel of a there is below the
    // threshold, so comparing rectangles alone would wrongly report a hit.
    EXPECT_FALSE(Graphics2D::ImagesCollide(*a, {10, 10, 0, 1, 1}, *dot, {10, 10, 0, 1, 1}));
    // The current scale 5 and rotation 90 still apply to the next draw: the dot's corners (0, 0),
    // (1, 0), (1, 1), (0, 1) land at (100 - 5 py, 100 + 5 px).
    driver.ForgetCalls();
    // Shows the other direction too: testing for a collision must leave the drawing state as it
    // was. Corner (1, 1) lands at (100 - 5, 100 + 5) = (95, 105).
    graphics.DrawImage(*dot, 100, 100);
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(Corners(draws[0].quad),
              (std::vector<std::array<float, 2>>{{100, 100}, {100, 105}, {95, 105}, {95, 100}}));
}

}  // namespace

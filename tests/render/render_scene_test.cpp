// Rendering scenes drawn by the driver under test and by the reference rasteriser, compared pixel by
// pixel: every blend mode (and modes outside the table) over a patterned background, colour
// modulation, scales, odd texture and quad sizes, quarter and odd turns, mirrored images, clipping,
// pixel centres on and near edges (the fill rule), and mode changes from draw to draw (the driver's
// state cache). Every driver of every build runs the same scenes.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/render/driver_under_test.h"
#include "tests/render/scene_support.h"
#include "tests/support/reference_rasteriser.h"

namespace {

enum SceneTexture { BACKGROUND, SPRITE, ODD, PLAIN, SCENE_TEXTURE_COUNT };

struct SceneDraw {
    SceneTexture texture;
    float x, y;
    float scaleX, scaleY;  // per image axis; a negative one mirrors
    double degrees;
    Rgb8 colour;
    int blend;
};

struct Scene {
    const char* name;
    std::vector<SceneDraw> draws;
};

void PrintTo(const Scene& scene, std::ostream* out) {
    *out << scene.name;
}

constexpr Rgb8 WHITE_RGB{255, 255, 255};
constexpr Rgb8 ORANGE{200, 120, 40};
constexpr Rgb8 TEAL{90, 200, 160};
constexpr Rgb8 ODD3{250, 128, 3};

constexpr bool IsWhite(Rgb8 colour) {
    return colour.r == 255 && colour.g == 255 && colour.b == 255;
}

// A turn by an angle that is not a quarter puts corners at arbitrary sub-pixel positions. GL snaps
// vertices to a sub-pixel grid (1/256 pixel on llvmpipe) and interpolates texture coordinates in
// single precision, so a pixel centre within a hair of an edge or of a texel boundary can fall the
// other way than in the double-precision reference. Such a draw may change up to this many pixels
// (0 or 1 seen here per draw).
constexpr int ODD_TURN_PIXELS = 4;

int AllowedPixels(const Scene& scene) {
    int allowed = 0;
    for (const SceneDraw& draw : scene.draws) {
        if (std::fmod(draw.degrees, 90.0) != 0.0 && draw.scaleX != 0 && draw.scaleY != 0)
            allowed += ODD_TURN_PIXELS;
    }
    return allowed;
}

// The reference rounds the modulated colour to 8 bits before blending, as an 8-bit pipeline does.
// A device may carry texel x colour at higher precision into the blend, or blend BLEND_ALPHA as one
// interpolation rather than two rounded products; where a blend combines two such products (alpha
// blending, or add and multiply of a coloured texel) the result can then be 1 off per channel. A
// single product (mask, solid, add and multiply in white) is exact.
int ChannelTolerance(const Scene& scene) {
    for (const SceneDraw& draw : scene.draws) {
        if (draw.blend == BLEND_ALPHA) return 1;
        if ((draw.blend == BLEND_ADD || draw.blend == BLEND_MULTIPLY) && !IsWhite(draw.colour)) return 1;
    }
    return 0;
}

std::vector<Scene> Scenes() {
    return {
        // Each blend mode, white, over the background.
        {"Mask", {{SPRITE, 300, 250, 1, 1, 0, WHITE_RGB, BLEND_MASK}}},
        {"Solid", {{SPRITE, 300, 250, 1, 1, 0, WHITE_RGB, BLEND_SOLID}}},
        {"Alpha", {{SPRITE, 300, 250, 1, 1, 0, WHITE_RGB, BLEND_ALPHA}}},
        {"Add", {{SPRITE, 300, 250, 1, 1, 0, WHITE_RGB, BLEND_ADD}}},
        {"Multiply", {{SPRITE, 300, 250, 1, 1, 0, WHITE_RGB, BLEND_MULTIPLY}}},
        // Colour modulation in every mode.
        {"MaskColoured", {{SPRITE, 301, 251, 2, 2, 0, ORANGE, BLEND_MASK}}},
        {"SolidColoured", {{SPRITE, 301, 251, 2, 2, 0, TEAL, BLEND_SOLID}}},
        {"AlphaColoured", {{SPRITE, 301, 251, 2, 2, 0, ODD3, BLEND_ALPHA}}},
        {"AddColoured", {{SPRITE, 301, 251, 2, 2, 0, TEAL, BLEND_ADD}}},
        {"MultiplyColoured", {{SPRITE, 301, 251, 2, 2, 0, ODD3, BLEND_MULTIPLY}}},
        // Colour channels of 0, 255 and in between, each applied to its own texel channel only
        // (solid shows the product alone).
        {"ModulationPerChannel",
         {{SPRITE, 100, 100, 2, 2, 0, {255, 128, 0}, BLEND_SOLID},
          {SPRITE, 200, 100, 2, 2, 0, {0, 255, 255}, BLEND_SOLID},
          {SPRITE, 300, 100, 2, 2, 0, {128, 255, 64}, BLEND_SOLID},
          {ODD, 400, 100, 4, 4, 0, {1, 254, 127}, BLEND_SOLID}}},
        // Modes outside the table draw as BLEND_SOLID.
        {"ModeOutsideTheTable",
         {{SPRITE, 100, 300, 2, 2, 0, WHITE_RGB, 0},
          {SPRITE, 200, 300, 2, 2, 0, TEAL, 6},
          {SPRITE, 300, 300, 2, 2, 0, WHITE_RGB, -1}}},
        // Scales: 0 is still a draw and covers nothing.
        {"ScaleZero",
         {{SPRITE, 400, 300, 0, 0, 0, WHITE_RGB, BLEND_SOLID},
          {SPRITE, 410, 300, 0, 0, 33, WHITE_RGB, BLEND_ADD},
          {PLAIN, 50.5f, 50.5f, 0, 0, 0, WHITE_RGB, BLEND_SOLID},
          {PLAIN, 60, 60.5f, 0, 3, 0, WHITE_RGB, BLEND_SOLID},
          {PLAIN, 70.5f, 60, 3, 0, 0, WHITE_RGB, BLEND_SOLID}}},
        {"ScaleOne", {{SPRITE, 250, 350, 1, 1, 0, WHITE_RGB, BLEND_MASK}}},
        {"ScaleThree", {{SPRITE, 250, 350, 3, 3, 0, WHITE_RGB, BLEND_MASK}}},
        {"ScaleEight", {{SPRITE, 270, 260, 8, 8, 0, ORANGE, BLEND_ADD}}},
        // 5 x 3 texels: rows of 20 bytes, sides that are no power of two.
        {"OddSizedTexture",
         {{ODD, 123, 77, 1, 1, 0, WHITE_RGB, BLEND_SOLID},
          {ODD, 200, 90, 7, 7, 0, WHITE_RGB, BLEND_SOLID},
          {ODD, 300, 90, 3, 2, 0, WHITE_RGB, BLEND_SOLID}}},
        // Quarter turns land on whole pixels: exact.
        {"Turn90", {{SPRITE, 400, 300, 1, 1, 90, WHITE_RGB, BLEND_MASK}}},
        {"Turn180", {{SPRITE, 400, 300, 1, 1, 180, WHITE_RGB, BLEND_MASK}}},
        {"Turn270", {{SPRITE, 400, 300, 1, 1, 270, WHITE_RGB, BLEND_MASK}}},
        {"Turn360", {{SPRITE, 400, 300, 1, 1, 360, WHITE_RGB, BLEND_MASK}}},
        {"Turn90ScaleTwoAdd", {{SPRITE, 450, 320, 2, 2, 90, TEAL, BLEND_ADD}}},
        {"Turn270ScaleFourMultiply", {{SPRITE, 300, 500, 4, 4, 270, ORANGE, BLEND_MULTIPLY}}},
        // Odd angles: a bounded number of edge pixels may fall the other way.
        {"Turn33", {{SPRITE, 400, 300, 1, 1, 33, WHITE_RGB, BLEND_MASK}}},
        {"Turn33ScaleThree", {{SPRITE, 400, 300, 3, 3, 33, WHITE_RGB, BLEND_MASK}}},
        {"Turn137ScaleTwoAdd", {{SPRITE, 420, 310, 2, 2, 137, TEAL, BLEND_ADD}}},
        {"Turn301ScaleFiveMultiply", {{SPRITE, 380, 330, 5, 5, 301, ORANGE, BLEND_MULTIPLY}}},
        {"Turn45ScaleEight", {{SPRITE, 400, 200, 8, 8, 45, WHITE_RGB, BLEND_MASK}}},
        // Partly off the screen on every side.
        {"Clipped",
         {{SPRITE, -10, -7, 2, 2, 0, WHITE_RGB, BLEND_SOLID},
          {SPRITE, 790, 590, 3, 3, 0, WHITE_RGB, BLEND_ADD},
          {SPRITE, 795, 10, 2, 2, 90, WHITE_RGB, BLEND_MASK},
          {SPRITE, 5, 598, 2, 2, 270, WHITE_RGB, BLEND_MULTIPLY}}},
        // Half-pixel positions put edges through pixel centres, so the fill rule decides. (They put
        // texel boundaries through pixel centres as well, where the texel picked depends on the
        // interpolation's last bit; a one-colour texture keeps that out of this scene.)
        {"HalfPixelPosition",
         {{PLAIN, 100.5f, 200.5f, 5, 5, 0, WHITE_RGB, BLEND_SOLID},
          {PLAIN, 300.5f, 100, 3, 3, 0, ORANGE, BLEND_SOLID},
          {PLAIN, 400, 100.5f, 3, 3, 0, TEAL, BLEND_SOLID},
          {PLAIN, 500.5f, 300.5f, 2, 2, 90, WHITE_RGB, BLEND_MASK},
          {PLAIN, 600.5f, 300.5f, 2, 2, 180, TEAL, BLEND_ADD},
          {PLAIN, 700.5f, 300.5f, 2, 2, 270, ORANGE, BLEND_MULTIPLY}}},
        // Edges on, just past and just short of pixel centres: a pixel is covered when its centre is
        // inside, one on a left or top edge counting as inside and one on a right or bottom edge as
        // outside. A Direct3D 9 half-pixel offset applied zero times or twice moves these by a pixel.
        {"PixelCentresNearEdges",
         {{PLAIN, 10, 20, 1, 0.75f, 0, WHITE_RGB, BLEND_SOLID},  // 4 x 3, on whole pixels
          {PLAIN, 30.5f, 20.5f, 0.5f, 0.5f, 0, WHITE_RGB, BLEND_SOLID},
          {PLAIN, 50.51f, 20.51f, 0.5f, 0.5f, 0, WHITE_RGB, BLEND_SOLID},
          {PLAIN, 70.49f, 20.49f, 0.5f, 0.5f, 0, WHITE_RGB, BLEND_SOLID},
          {PLAIN, 100, 100, 0.25f, 0.25f, 0, WHITE_RGB, BLEND_SOLID},  // one pixel
          {PLAIN, 120.5f, 100.5f, 0.25f, 0.25f, 0, WHITE_RGB, BLEND_SOLID}}},
        // Mirrored images: their corners run the other way round, and nothing is culled.
        {"Mirrored",
         {{SPRITE, 200, 300, -2, 2, 0, WHITE_RGB, BLEND_SOLID},
          {SPRITE, 300, 300, 2, -2, 0, TEAL, BLEND_MASK},
          {SPRITE, 450, 300, -1, 3, 90, ORANGE, BLEND_ADD},
          {SPRITE, 500, 400, 2, -1, 33, WHITE_RGB, BLEND_MULTIPLY},
          {PLAIN, 600.5f, 300.5f, -2, 2, 0, WHITE_RGB, BLEND_SOLID},
          {PLAIN, 700.5f, 300.5f, 2, -2, 0, TEAL, BLEND_SOLID}}},
        // Mode, colour and texture change from draw to draw over the same spot: nothing of one
        // draw's state may leak into the next (mask -> add turns the alpha test off, multiply
        // does not stay on, and so on).
        {"StateChanges",
         {{SPRITE, 300, 250, 2, 2, 0, WHITE_RGB, BLEND_MASK},
          {SPRITE, 310, 255, 2, 2, 0, TEAL, BLEND_ADD},
          {SPRITE, 320, 260, 2, 2, 0, TEAL, BLEND_MASK},
          {ODD, 330, 265, 9, 9, 0, ORANGE, BLEND_MULTIPLY},
          {SPRITE, 340, 270, 2, 2, 0, ORANGE, BLEND_SOLID},
          {SPRITE, 350, 275, 2, 2, 180, WHITE_RGB, BLEND_ALPHA},
          {SPRITE, 360, 280, 2, 2, 90, WHITE_RGB, BLEND_ADD},
          {SPRITE, 370, 285, 2, 2, 0, ODD3, BLEND_MULTIPLY},
          {SPRITE, 380, 290, 2, 2, 0, ODD3, BLEND_MASK},
          {ODD, 390, 295, 4, 4, 0, WHITE_RGB, BLEND_ADD},
          {SPRITE, 400, 300, 2, 2, 270, WHITE_RGB, BLEND_MASK}}},
        // The benchmark's mixed mode: add and multiply alternating with random colours.
        {"AddMultiplyMix",
         {{SPRITE, 250, 250, 1, 1, 0, {17, 200, 90}, BLEND_ADD},
          {SPRITE, 260, 255, 2, 2, 0, {240, 30, 128}, BLEND_MULTIPLY},
          {SPRITE, 270, 260, 1, 1, 90, {5, 5, 250}, BLEND_ADD},
          {SPRITE, 280, 265, 2, 2, 180, {128, 128, 128}, BLEND_ADD},
          {SPRITE, 290, 270, 1, 1, 0, {99, 1, 201}, BLEND_MULTIPLY}}},
        // The same draw sent twice in a row: the second must be drawn although no state changed.
        {"RepeatedDraw",
         {{SPRITE, 350, 250, 2, 2, 0, TEAL, BLEND_ADD}, {SPRITE, 350, 250, 2, 2, 0, TEAL, BLEND_ADD}}},
    };
}

class RenderScene : public ::testing::TestWithParam<Scene> {
protected:
    static void SetUpTestSuite() {
        RenderDriver& driver = *SharedDriverUnderTest().driver;
        textures_[BACKGROUND] = SceneBackgroundTexture();
        textures_[SPRITE] = SceneSpriteTexture();
        textures_[ODD] = SceneOddTexture();
        textures_[PLAIN] = ScenePlainTexture();
        for (int i = 0; i < SCENE_TEXTURE_COUNT; ++i) textureIds_[i] = driver.CreateTexture(textures_[i]);
    }

    static RgbaImage textures_[SCENE_TEXTURE_COUNT];
    static int textureIds_[SCENE_TEXTURE_COUNT];
};

RgbaImage RenderScene::textures_[SCENE_TEXTURE_COUNT];
int RenderScene::textureIds_[SCENE_TEXTURE_COUNT];

TEST_P(RenderScene, MatchesTheReference) {
    const Scene& scene = GetParam();
    RenderDriver& driver = *SharedDriverUnderTest().driver;
    RgbaImage expected = ReferenceBlackImage(SCENE_WIDTH, SCENE_HEIGHT);
    driver.Clear();

    std::vector<SceneDraw> draws{{BACKGROUND, 0, 0, 10, 10, 0, WHITE_RGB, BLEND_SOLID}};
    draws.insert(draws.end(), scene.draws.begin(), scene.draws.end());
    for (const SceneDraw& draw : draws) {
        const RgbaImage& texture = textures_[draw.texture];
        const ScreenQuad quad = ScenePlaceQuad(texture.width, texture.height, draw.x, draw.y, draw.scaleX,
                                               draw.scaleY, draw.degrees);
        driver.DrawQuad(textureIds_[draw.texture], quad, draw.colour, draw.blend);
        ReferenceDrawQuad(expected, texture, quad, draw.colour, draw.blend);
    }
    const RgbaImage actual = driver.ReadBackBuffer();
    driver.Present();

    const PixelDifference difference = ComparePixels(actual, expected, ChannelTolerance(scene));
    EXPECT_LE(difference.pixels, AllowedPixels(scene))
        << difference.pixels << " pixels differ (largest channel difference " << difference.largest
        << "):" << difference.sample;
}

INSTANTIATE_TEST_SUITE_P(Scenes, RenderScene, ::testing::ValuesIn(Scenes()),
                         [](const ::testing::TestParamInfo<Scene>& scene) {
                             return std::string(scene.param.name);
                         });

}  // namespace

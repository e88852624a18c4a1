// The two Windows builds draw the same frames: benchmark-like scenes of the real sprite image and text,
// through the 2D layer, rendered by Direct3D 9 and by OpenGL over WGL and compared pixel by pixel.
// Axis-aligned sprites and text must agree exactly (up to one step of rounding in blends that combine
// two products); sprites at odd angles may differ in a few edge pixels (at most one per ten sprites).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>

#include "platform/gfx2d/graphics_2d.h"
#include "platform/platform.h"
#include "platform/image/png_loader.h"
#include "platform/services/random.h"
#include "platform/gfx2d/render_driver.h"
#include "platform/graphics_backend.h"

namespace {

struct Workload {
    const char* name;
    int sprites;
    bool oddAngles;
    int blends[3];  // cycled through sprite by sprite
    bool coloured;
    int channelTolerance;     // largest channel difference that still counts as the same pixel
    int allowedPixelsPer100;  // pixels beyond that tolerance allowed per 100 sprites
};

void PrintTo(const Workload& workload, std::ostream* out) {
    *out << workload.name;
}

// Rounding: a blend of two products (alpha blending, or a coloured texel added or multiplied) may be
// carried at different precision by the two pipelines, one step per channel. Odd angles put corners at
// arbitrary sub-pixel positions, where a pixel centre within a hair of an edge or of a texel boundary
// may fall either way. Measured here (llvmpipe under Wine, 300 sprites of 32 x 32 at 1x-4x): axis-
// aligned frames identical but for 32 pixels one step apart in alpha blends; odd angles 2 to 12
// pixels of about 400,000 apart. Without Direct3D's half-pixel offset a quarter to a half of them differ.
const Workload WORKLOADS[] = {
    {"AxisAlignedMasked", 300, false, {BLEND_MASK, BLEND_MASK, BLEND_MASK}, false, 0, 0},
    {"AxisAlignedMixedModes", 300, false, {BLEND_MASK, BLEND_ADD, BLEND_MULTIPLY}, true, 1, 0},
    {"AxisAlignedSolidAndAlpha", 200, false, {BLEND_SOLID, BLEND_ALPHA, BLEND_MASK}, true, 1, 0},
    {"OddAnglesMasked", 300, true, {BLEND_MASK, BLEND_MASK, BLEND_MASK}, false, 0, 10},
    {"OddAnglesMaskedColoured", 300, true, {BLEND_MASK, BLEND_MASK, BLEND_MASK}, true, 0, 10},
    {"OddAnglesAdditive", 300, true, {BLEND_ADD, BLEND_ADD, BLEND_ADD}, true, 0, 10},
    {"OddAnglesMixedModes", 300, true, {BLEND_MASK, BLEND_ADD, BLEND_MULTIPLY}, true, 1, 10},
};

using BackendOpener = GraphicsBackend (*)(const char* title, int width, int height);

// The same frame on one driver: sprites placed as the benchmark places them (the fixed-seed generator,
// whole positions and scales), then a line of text in every blend mode.
RgbaImage DrawFrame(BackendOpener open, const Workload& workload) {
    GraphicsBackend backend = open("drivers agree", 800, 600);
    auto& driver = backend.driver;
    RgbaImage frame;
    {
        Graphics2D graphics(*driver);
        const auto sprite = graphics.CreateImage(
            LoadPngImage(std::string(SPRITEBENCH_ASSETS_DIR) + "/QPlatTrans.png", IMAGE_MASKED));
        Random random;
        driver->Clear();
        for (int i = 0; i < workload.sprites; ++i) {
            const int scale = random.Range(1, 4);
            graphics.SetScale(static_cast<float>(scale), static_cast<float>(scale));
            graphics.SetRotation(workload.oddAngles ? static_cast<float>(random.Range(1, 360))
                                                    : static_cast<float>(90 * random.Range(0, 3)));
            if (workload.coloured) {
                graphics.SetColor(random.Range(0, 255), random.Range(0, 255), random.Range(0, 255));
            } else {
                graphics.SetColor(255, 255, 255);
            }
            graphics.SetBlend(workload.blends[i % 3]);
            graphics.DrawImage(*sprite, static_cast<float>(random.Range(0, 800)),
                               static_cast<float>(random.Range(0, 600)));
        }
        graphics.SetScale(1, 1);
        graphics.SetRotation(0);
        graphics.SetColor(255, 255, 255);
        int y = 4;
        for (int blend : {BLEND_MASK, BLEND_SOLID, BLEND_ALPHA, BLEND_ADD, BLEND_MULTIPLY}) {
            graphics.SetBlend(blend);
            graphics.DrawString("Test 12 : sprites 16->64 : Masked - Coloured 1234567890", 4,
                                static_cast<float>(y));
            y += 18;
        }
        frame = driver->ReadBackBuffer();
    }
    driver.reset();
    return frame;
}

class DriversAgree : public ::testing::TestWithParam<Workload> {};

TEST_P(DriversAgree, Direct3D9AndOpenGLDrawTheSameFrame) {
    const Workload& workload = GetParam();
    const RgbaImage d3d9 = DrawFrame(&OpenDirect3D9Backend, workload);
    const RgbaImage gl = DrawFrame(&OpenOpenGLBackend, workload);
    ASSERT_EQ(d3d9.width, gl.width);
    ASSERT_EQ(d3d9.height, gl.height);

    int differing = 0, drawn = 0, worstChannel = 0;
    std::string firstDifferences;
    for (int y = 0; y < d3d9.height; ++y) {
        for (int x = 0; x < d3d9.width; ++x) {
            const std::size_t at = (static_cast<std::size_t>(y) * d3d9.width + x) * 4;
            int worst = 0;
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(d3d9.pixels[at + c] - gl.pixels[at + c]));
            if (d3d9.pixels[at] || d3d9.pixels[at + 1] || d3d9.pixels[at + 2]) ++drawn;
            if (worst <= workload.channelTolerance) continue;
            worstChannel = std::max(worstChannel, worst);
            if (++differing <= 5)
                firstDifferences += " (" + std::to_string(x) + ", " + std::to_string(y) + ")";
        }
    }
    const int allowed = workload.allowedPixelsPer100 * workload.sprites / 100;
    EXPECT_GT(drawn, 20000) << "the scene drew too little to compare";
    EXPECT_LE(differing, allowed) << differing << " of " << drawn << " drawn pixels differ by more than "
                                  << workload.channelTolerance << " (worst " << worstChannel << "), first at"
                                  << firstDifferences;
}

INSTANTIATE_TEST_SUITE_P(Workloads, DriversAgree, ::testing::ValuesIn(WORKLOADS),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace

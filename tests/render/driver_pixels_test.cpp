// Pixel rules of the Windows drivers, Direct3D 9 and OpenGL over WGL, run unchanged against both:
// coverage and pixel centres, channel order, colour modulation, every blend mode, state switches,
// texture errors. Expected pixels are worked out by hand from the rendering rules.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/d3d9/d3d9_driver.h"
#include "platform/platform.h"
#include "platform/platform_error.h"
#include "platform/gfx2d/render_driver.h"
#include "platform/graphics_backend.h"

namespace {

struct Rgba {
    int r, g, b, a;
};

struct DriverKind {
    const char* name;
    GraphicsBackend (*open)(const char* title, int width, int height);
};

void PrintTo(const DriverKind& kind, std::ostream* out) {
    *out << kind.name;
}

const DriverKind kDirect3D9{"Direct3D9", &OpenDirect3D9Backend};
const DriverKind kOpenGL{"OpenGLOverWgl", &OpenOpenGLBackend};

RgbaImage MakeImage(int width, int height, const std::vector<Rgba>& texels) {
    RgbaImage image;
    image.width = width;
    image.height = height;
    for (const Rgba& t : texels) {
        for (int channel : {t.r, t.g, t.b, t.a}) image.pixels.push_back(static_cast<std::uint8_t>(channel));
    }
    return image;
}

RgbaImage Solid(Rgba texel) {
    return MakeImage(1, 1, {texel});
}

// An axis-aligned quad covering [x, x + w) x [y, y + h) with the whole texture on it.
ScreenQuad Quad(float x, float y, float w, float h) {
    return ScreenQuad{{{x, y, 0, 0}, {x + w, y, 1, 0}, {x + w, y + h, 1, 1}, {x, y + h, 0, 1}}};
}

Rgba PixelAt(const RgbaImage& image, int x, int y) {
    const std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// Colour channels within tolerance of the expectation (blending rounds differently per back end).
::testing::AssertionResult RgbNear(const RgbaImage& image, int x, int y, Rgba expected, int tolerance) {
    const Rgba got = PixelAt(image, x, y);
    if (std::abs(got.r - expected.r) <= tolerance && std::abs(got.g - expected.g) <= tolerance &&
        std::abs(got.b - expected.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "pixel (" << x << ", " << y << ") is " << got.r << "," << got.g << "," << got.b << ", expected "
           << expected.r << "," << expected.g << "," << expected.b << " +-" << tolerance;
}

constexpr Rgb8 kWhite{255, 255, 255};
constexpr Rgba kBlack{0, 0, 0, 255};

class DriverPixels : public ::testing::TestWithParam<DriverKind> {
protected:
    void SetUp() override {
        backend_ = GetParam().open("driver pixels", 800, 600);
        driver_ = backend_.driver.get();
        driver_->Clear();
    }

    GraphicsBackend backend_;
    RenderDriver* driver_ = nullptr;
};

TEST_P(DriverPixels, ClearGivesOpaqueBlackEverywhere) {
    const int white = driver_->CreateTexture(Solid({255, 255, 255, 255}));
    driver_->DrawQuad(white, Quad(0, 0, 800, 600), kWhite, BLEND_SOLID);
    driver_->Clear();
    const RgbaImage frame = driver_->ReadBackBuffer();
    ASSERT_EQ(frame.width, 800);
    ASSERT_EQ(frame.height, 600);
    for (const auto& [x, y] : {std::pair{0, 0}, {799, 0}, {0, 599}, {799, 599}, {400, 300}})
        EXPECT_TRUE(RgbNear(frame, x, y, kBlack, 0));
}

struct CoverageCase {
    const char* name;
    float x, y, w, h;
    int firstX, lastX, firstY, lastY;  // covered pixels, inclusive
};

class DriverCoverage : public DriverPixels {
protected:
    void Check(const CoverageCase& c) {
        const int white = driver_->CreateTexture(Solid({255, 255, 255, 255}));
        driver_->Clear();
        driver_->DrawQuad(white, Quad(c.x, c.y, c.w, c.h), kWhite, BLEND_SOLID);
        const RgbaImage frame = driver_->ReadBackBuffer();
        for (int y = c.firstY - 2; y <= c.lastY + 2; ++y) {
            for (int x = c.firstX - 2; x <= c.lastX + 2; ++x) {
                const bool inside = x >= c.firstX && x <= c.lastX && y >= c.firstY && y <= c.lastY;
                EXPECT_EQ(PixelAt(frame, x, y).r, inside ? 255 : 0) << c.name << " at " << x << ", " << y;
            }
        }
    }
};

// A pixel is covered when its centre (x + 0.5, y + 0.5) is inside the quad, a centre on the left or top
// edge counting as inside and one on the right or bottom edge as outside. The half-pixel cases catch
// a Direct3D 9 offset applied zero times or twice.
const CoverageCase kCoverageCases[] = {
    {"WholePixels", 10, 20, 4, 3, 10, 13, 20, 22},
    {"CentresOnTheEdges", 10.5f, 20.5f, 2, 2, 10, 11, 20, 21},
    {"JustPastTheCentres", 10.51f, 20.51f, 2, 2, 11, 12, 21, 22},
    {"JustShortOfTheCentres", 10.49f, 20.49f, 2, 2, 10, 11, 20, 21},
    {"OnePixel", 100, 100, 1, 1, 100, 100, 100, 100},
};

TEST_P(DriverCoverage, CoversPixelsWhoseCentresAreInside) {
    for (const CoverageCase& c : kCoverageCases) Check(c);
}

TEST_P(DriverPixels, ZeroSizedQuadDrawsNothing) {
    const int white = driver_->CreateTexture(Solid({255, 255, 255, 255}));
    driver_->DrawQuad(white, Quad(50.5f, 50.5f, 0, 0), kWhite, BLEND_SOLID);
    driver_->DrawQuad(white, Quad(60, 60, 0, 0), kWhite, BLEND_SOLID);
    const RgbaImage frame = driver_->ReadBackBuffer();
    for (int y = 48; y < 63; ++y)
        for (int x = 48; x < 63; ++x) EXPECT_EQ(PixelAt(frame, x, y).r, 0) << x << ", " << y;
}

// 2 x 2 texels: red, green / blue, white, shown at 3x: each texel covers a 3 x 3 block.
TEST_P(DriverPixels, TexelsLandInOrderWithTheirOwnChannels) {
    const int texture = driver_->CreateTexture(
        MakeImage(2, 2, {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}}));
    driver_->DrawQuad(texture, Quad(200, 100, 6, 6), kWhite, BLEND_SOLID);
    const RgbaImage frame = driver_->ReadBackBuffer();
    for (int dy = 0; dy < 6; ++dy) {
        for (int dx = 0; dx < 6; ++dx) {
            const int texel = (dy / 3) * 2 + dx / 3;
            const Rgba expected[] = {
                {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
            EXPECT_TRUE(RgbNear(frame, 200 + dx, 100 + dy, expected[texel], 0));
        }
    }
    EXPECT_TRUE(RgbNear(frame, 199, 100, kBlack, 0));
    EXPECT_TRUE(RgbNear(frame, 206, 105, kBlack, 0));
}

// Odd sizes: rows of 5 RGBA texels are 20 bytes, and a 5 x 3 texture is not a power of two.
TEST_P(DriverPixels, OddSizedTextureMapsOneTexelPerPixel) {
    std::vector<Rgba> texels;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) texels.push_back({x * 50, y * 100, 255 - x * 50, 255});
    const int texture = driver_->CreateTexture(MakeImage(5, 3, texels));
    driver_->DrawQuad(texture, Quad(300, 300, 5, 3), kWhite, BLEND_SOLID);
    const RgbaImage frame = driver_->ReadBackBuffer();
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_TRUE(RgbNear(frame, 300 + x, 300 + y, texels[y * 5 + x], 0));
}

struct ModulationCase {
    Rgba texel;
    Rgb8 colour;
    Rgba expected;  // texel * colour / 255 per channel
};

TEST_P(DriverPixels, ColourMultipliesTexelsPerChannel) {
    const ModulationCase cases[] = {
        {{255, 255, 255, 255}, {255, 128, 0}, {255, 128, 0, 255}},
        {{200, 100, 50, 255}, {128, 255, 64}, {100, 100, 13, 255}},  // 100.4, 100, 12.5
        {{255, 0, 0, 255}, {0, 255, 255}, {0, 0, 0, 255}},
        {{10, 20, 30, 255}, {255, 255, 255}, {10, 20, 30, 255}},
    };
    int x = 10;
    for (const ModulationCase& c : cases) {
        const int texture = driver_->CreateTexture(Solid(c.texel));
        driver_->DrawQuad(texture, Quad(static_cast<float>(x), 400, 4, 4), c.colour, BLEND_SOLID);
        x += 10;
    }
    const RgbaImage frame = driver_->ReadBackBuffer();
    x = 10;
    for (const ModulationCase& c : cases) {
        EXPECT_TRUE(RgbNear(frame, x + 1, 401, c.expected, 1));
        x += 10;
    }
}

struct BlendCase {
    const char* name;
    int blend;
    Rgba destination;  // drawn first with BLEND_SOLID
    Rgba source;       // the texel drawn over it
    Rgb8 colour;
    Rgba expected;
};

// Worked out from the rules: MASK writes the texel opaque where alpha >= 128 and nothing below;
// SOLID writes it whatever its alpha; ALPHA mixes by alpha; ADD adds colour x alpha and saturates;
// MULTIPLY multiplies by the source colour and ignores alpha.
const BlendCase kBlendCases[] = {
    {"MaskAlpha128Drawn", BLEND_MASK, {0, 0, 255, 255}, {200, 100, 50, 128}, kWhite, {200, 100, 50, 255}},
    {"MaskAlpha127Dropped", BLEND_MASK, {0, 0, 255, 255}, {200, 100, 50, 127}, kWhite, {0, 0, 255, 255}},
    {"MaskAlpha0Dropped", BLEND_MASK, {0, 0, 255, 255}, {200, 100, 50, 0}, kWhite, {0, 0, 255, 255}},
    {"MaskColoured", BLEND_MASK, {0, 0, 0, 255}, {255, 255, 255, 255}, {255, 0, 128}, {255, 0, 128, 255}},
    {"SolidIgnoresAlpha", BLEND_SOLID, {0, 0, 255, 255}, {200, 100, 50, 0}, kWhite, {200, 100, 50, 255}},
    {"AlphaQuarter", BLEND_ALPHA, {0, 0, 255, 255}, {255, 0, 0, 64}, kWhite, {64, 0, 191, 255}},
    {"AddHalf", BLEND_ADD, {100, 50, 20, 255}, {60, 200, 255, 128}, kWhite, {130, 150, 148, 255}},
    {"AddSaturates", BLEND_ADD, {200, 200, 200, 255}, {255, 255, 255, 255}, kWhite, {255, 255, 255, 255}},
    {"AddZeroAlphaAddsNothing",
     BLEND_ADD,
     {100, 50, 20, 255},
     {255, 255, 255, 0},
     kWhite,
     {100, 50, 20, 255}},
    {"AddColoured", BLEND_ADD, {0, 0, 0, 255}, {255, 255, 255, 255}, {0, 128, 255}, {0, 128, 255, 255}},
    {"MultiplyIgnoresAlpha",
     BLEND_MULTIPLY,
     {200, 100, 50, 255},
     {128, 255, 64, 0},
     kWhite,
     {100, 100, 13, 255}},
    {"MultiplyColoured",
     BLEND_MULTIPLY,
     {200, 200, 200, 255},
     {255, 255, 255, 255},
     {128, 0, 255},
     {100, 0, 200, 255}},
};

TEST_P(DriverPixels, EveryBlendModeFollowsItsRule) {
    int x = 10;
    for (const BlendCase& c : kBlendCases) {
        const int destination = driver_->CreateTexture(Solid(c.destination));
        const int source = driver_->CreateTexture(Solid(c.source));
        driver_->DrawQuad(destination, Quad(static_cast<float>(x), 10, 6, 6), kWhite, BLEND_SOLID);
        driver_->DrawQuad(source, Quad(static_cast<float>(x), 10, 6, 6), c.colour, c.blend);
        x += 10;
    }
    const RgbaImage frame = driver_->ReadBackBuffer();
    x = 10;
    for (const BlendCase& c : kBlendCases) {
        EXPECT_TRUE(RgbNear(frame, x + 3, 13, c.expected, 1)) << c.name;
        x += 10;
    }
}

// Each mode sets its whole state: alpha test from MASK must not survive into ADD (a texel of alpha 50
// still adds), and blending from MULTIPLY must not survive into MASK.
TEST_P(DriverPixels, SwitchingModesLeavesNothingBehind) {
    const int grey = driver_->CreateTexture(Solid({100, 100, 100, 255}));
    const int faint = driver_->CreateTexture(Solid({255, 255, 255, 50}));
    const int half = driver_->CreateTexture(Solid({128, 128, 128, 255}));
    const int red = driver_->CreateTexture(Solid({255, 0, 0, 200}));
    for (int round = 0; round < 3; ++round) {
        const float x = 500.0f + round * 20.0f;
        driver_->DrawQuad(grey, Quad(x, 500, 8, 8), kWhite, BLEND_SOLID);
        driver_->DrawQuad(red, Quad(x, 500, 4, 8), kWhite, BLEND_MASK);
        driver_->DrawQuad(faint, Quad(x, 500, 8, 4), kWhite, BLEND_ADD);
        driver_->DrawQuad(half, Quad(x + 4, 504, 4, 4), kWhite, BLEND_MULTIPLY);
        driver_->DrawQuad(red, Quad(x + 6, 506, 2, 2), kWhite, BLEND_MASK);
    }
    const RgbaImage frame = driver_->ReadBackBuffer();
    for (int round = 0; round < 3; ++round) {
        const int x = 500 + round * 20;
        // red, then + white x 50/255 = 50 on every channel
        EXPECT_TRUE(RgbNear(frame, x + 1, 501, {255, 50, 50, 255}, 1));
        // grey + 50
        EXPECT_TRUE(RgbNear(frame, x + 5, 501, {150, 150, 150, 255}, 1));
        // red alone
        EXPECT_TRUE(RgbNear(frame, x + 1, 505, {255, 0, 0, 255}, 0));
        // grey x 128/255
        EXPECT_TRUE(RgbNear(frame, x + 4, 504, {50, 50, 50, 255}, 1));
        // opaque red over the multiplied grey
        EXPECT_TRUE(RgbNear(frame, x + 7, 507, {255, 0, 0, 255}, 0));
    }
}

TEST_P(DriverPixels, ModeOutsideTheTableDrawsAsSolid) {
    const int clear = driver_->CreateTexture(Solid({90, 80, 70, 0}));
    const int blue = driver_->CreateTexture(Solid({0, 0, 255, 255}));
    int x = 10;
    for (int mode : {0, 6, -1}) {
        driver_->DrawQuad(blue, Quad(static_cast<float>(x), 300, 4, 4), kWhite, BLEND_SOLID);
        driver_->DrawQuad(clear, Quad(static_cast<float>(x), 300, 4, 4), kWhite, mode);
        x += 10;
    }
    const RgbaImage frame = driver_->ReadBackBuffer();
    for (int at : {11, 21, 31}) EXPECT_TRUE(RgbNear(frame, at, 301, {90, 80, 70, 255}, 0)) << at;
}

// A quad whose corners run the other way round (a mirrored image) is drawn too: nothing is culled.
TEST_P(DriverPixels, MirroredQuadIsNotCulled) {
    const int white = driver_->CreateTexture(Solid({255, 255, 255, 255}));
    ScreenQuad mirrored = Quad(600, 100, 4, 4);
    std::swap(mirrored.corner[1], mirrored.corner[3]);
    driver_->DrawQuad(white, mirrored, kWhite, BLEND_SOLID);
    EXPECT_EQ(PixelAt(driver_->ReadBackBuffer(), 601, 101).r, 255);
}

struct BadImageCase {
    const char* name;
    int width, height;
    std::size_t bytes;
    const char* messagePart;
};

TEST_P(DriverPixels, UnusableImagesAreRefusedWithAReason) {
    const BadImageCase cases[] = {
        {"Empty", 0, 0, 0, "no pixels"},
        {"ShortOfBytes", 4, 4, 60, "bytes"},
        {"WiderThanAnyTexture", 1 << 20, 1, std::size_t{4} << 20, "limit"},
    };
    for (const BadImageCase& c : cases) {
        RgbaImage image;
        image.width = c.width;
        image.height = c.height;
        image.pixels.assign(c.bytes, 255);
        try {
            driver_->CreateTexture(image);
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const PlatformError& error) {
            EXPECT_NE(std::string(error.what()).find(c.messagePart), std::string::npos)
                << c.name << ": " << error.what();
        }
    }
}

TEST_P(DriverPixels, TextureIndicesCountFromZero) {
    for (int i = 0; i < 4; ++i) EXPECT_EQ(driver_->CreateTexture(Solid({1, 2, 3, 255})), i);
}

TEST_P(DriverPixels, PresentedFramesStartOverAfterClear) {
    const int white = driver_->CreateTexture(Solid({255, 255, 255, 255}));
    for (int frame = 0; frame < 3; ++frame) {
        driver_->Clear();
        driver_->DrawQuad(white, Quad(10.0f + frame * 10, 10, 4, 4), kWhite, BLEND_ADD);
        const RgbaImage image = driver_->ReadBackBuffer();
        EXPECT_EQ(PixelAt(image, 11 + frame * 10, 11).r, 255);
        if (frame > 0) {
            EXPECT_EQ(PixelAt(image, 1 + frame * 10, 11).r, 0) << "previous frame's quad";
        }
        driver_->Present();
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, DriverPixels, ::testing::Values(kDirect3D9, kOpenGL),
                         [](const auto& testCase) { return std::string(testCase.param.name); });
INSTANTIATE_TEST_SUITE_P(Drivers, DriverCoverage, ::testing::Values(kDirect3D9, kOpenGL),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace

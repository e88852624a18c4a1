// The image-to-screen map: exact quarter turns, clockwise angles on a y-down screen, corner order.
#include "platform/gfx2d/quad_transform.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

struct CosSinCase {
    double degrees;
    double c, s;
};

TEST(CosSinDegrees, IsExactAtQuarterTurnsWhateverTheWinding) {
    const CosSinCase cases[] = {
        {0, 1, 0},    {90, 0, 1},    {180, -1, 0}, {270, 0, -1}, {360, 1, 0},  {450, 0, 1},
        {-90, 0, -1}, {-180, -1, 0}, {-270, 0, 1}, {720, 1, 0},  {-360, 1, 0}, {1080 + 90, 0, 1},
    };
    for (const auto& k : cases) {
        const CosSin cs = CosSinDegrees(k.degrees);
        EXPECT_EQ(cs.c, k.c) << k.degrees;
        EXPECT_EQ(cs.s, k.s) << k.degrees;
    }
}

TEST(CosSinDegrees, MatchesTheTrigonometryOfTheAngle) {
    // sin 30 = 1/2, cos 60 = 1/2, cos 30 = sqrt(3)/2, and so on round the circle.
    const double h = std::sqrt(3.0) / 2;
    const double r = std::sqrt(0.5);
    const CosSinCase cases[] = {
        {30, h, 0.5},   {60, 0.5, h},   {45, r, r},     {135, -r, r},
        {225, -r, -r},  {315, r, -r},   {120, -0.5, h}, {210, -h, -0.5},
        {300, 0.5, -h}, {-30, h, -0.5}, {390, h, 0.5},  {37, 0.79863551004729283, 0.60181502315204827},
    };
    for (const auto& k : cases) {
        const CosSin cs = CosSinDegrees(k.degrees);
        EXPECT_NEAR(cs.c, k.c, 1e-15) << k.degrees;
        EXPECT_NEAR(cs.s, k.s, 1e-15) << k.degrees;
    }
}

TEST(CosSinDegrees, QuarterTurnsAndMirrorsGiveIdenticalMagnitudes) {
    for (int d = 1; d < 90; ++d) {
        const CosSin a = CosSinDegrees(d);
        const CosSin b = CosSinDegrees(d + 90);
        const CosSin m = CosSinDegrees(90 - d);
        EXPECT_EQ(b.c, -a.s) << d;
        EXPECT_EQ(b.s, a.c) << d;
        EXPECT_EQ(m.c, a.s) << d;
        EXPECT_EQ(m.s, a.c) << d;
    }
    const CosSin diagonal = CosSinDegrees(45);
    EXPECT_EQ(diagonal.c, diagonal.s);
}

// The table of whole degrees must give exactly what the computation gives, sign of zero included:
// every whole angle in four turns either way (the benchmark draws 1..360, the overlay 0, the tests
// -360..1170), the ends of the range the table serves, and angles that are not whole numbers or lie
// outside that range, which must reach the computation itself.
TEST(CosSinDegrees, IsTheComputedValueBitForBit) {
    std::vector<double> angles;
    for (int degrees = -1440; degrees <= 1440; ++degrees) angles.push_back(degrees);
    for (double degrees :
         {-2147483648.0, -2147483647.0, 2147483647.0, -2147483520.0, 2147483520.0, 2147483648.0,
          -2147483649.0, 1e12, -1e12, 0.5, -0.5, 22.5, 44.999, 359.75, 1e-20, -1e-20, -0.0, 1170.25})
        angles.push_back(degrees);
    for (double degrees : angles) {
        const CosSin table = CosSinDegrees(degrees);
        const CosSin computed = CosSinDegreesComputed(degrees);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(table.c), std::bit_cast<std::uint64_t>(computed.c)) << degrees;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(table.s), std::bit_cast<std::uint64_t>(computed.s)) << degrees;
    }
}

struct CornerCase {
    const char* name;
    float x, y, rotation, scale;
    float w, h;
    float expected[4][2];  // top-left, top-right, bottom-right, bottom-left of the image
};

TEST(TransformRect, PlacesTheCornersAroundTheTopLeftPivot) {
    // Worked by hand from (x + c*s*px - sn*s*py, y + sn*s*px + c*s*py); positive angles clockwise
    // on a y-down screen, so 90 degrees sends the image's x axis straight down.
    const CornerCase cases[] = {
        {"scale 1", 100, 50, 0, 1, 32, 16, {{100, 50}, {132, 50}, {132, 66}, {100, 66}}},
        {"scale 3", 100, 50, 0, 3, 32, 16, {{100, 50}, {196, 50}, {196, 98}, {100, 98}}},
        {"scale 0", 100, 50, 33, 0, 32, 16, {{100, 50}, {100, 50}, {100, 50}, {100, 50}}},
        {"90 degrees x3", 100, 50, 90, 3, 32, 16, {{100, 50}, {100, 146}, {52, 146}, {52, 50}}},
        {"180 degrees", 100, 50, 180, 1, 32, 16, {{100, 50}, {68, 50}, {68, 34}, {100, 34}}},
        {"270 degrees", 100, 50, 270, 1, 32, 16, {{100, 50}, {100, 18}, {116, 18}, {116, 50}}},
        {"-90 is 270", 100, 50, -90, 1, 32, 16, {{100, 50}, {100, 18}, {116, 18}, {116, 50}}},
        {"fractional pivot",
         10.25f,
         20.5f,
         180,
         2,
         4,
         4,
         {{10.25f, 20.5f}, {2.25f, 20.5f}, {2.25f, 12.5f}, {10.25f, 12.5f}}},
    };
    for (const auto& k : cases) {
        const ScreenQuad q = TransformRect(MakeImageToScreen(k.x, k.y, k.rotation, k.scale, k.scale), 0, 0,
                                           k.w, k.h, WHOLE_TEXTURE);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(q.corner[i].x, k.expected[i][0]) << k.name << " corner " << i;
            EXPECT_EQ(q.corner[i].y, k.expected[i][1]) << k.name << " corner " << i;
        }
    }
}

TEST(TransformRect, TurnsFortyFiveDegreesClockwise) {
    // A 10 x 10 image at scale 2: its edges are 20 long, so the right corner sits 20/sqrt(2) right
    // and down, the left one as far left and down, the bottom one 20*sqrt(2) straight down.
    const double d = 20 / std::sqrt(2.0);
    const ScreenQuad q = TransformRect(MakeImageToScreen(0, 0, 45, 2, 2), 0, 0, 10, 10, WHOLE_TEXTURE);
    EXPECT_EQ(q.corner[0].x, 0.0f);
    EXPECT_EQ(q.corner[0].y, 0.0f);
    EXPECT_FLOAT_EQ(q.corner[1].x, static_cast<float>(d));
    EXPECT_FLOAT_EQ(q.corner[1].y, static_cast<float>(d));
    EXPECT_NEAR(q.corner[2].x, 0.0f, 1e-5);
    EXPECT_FLOAT_EQ(q.corner[2].y, static_cast<float>(2 * d));
    EXPECT_FLOAT_EQ(q.corner[3].x, static_cast<float>(-d));
    EXPECT_FLOAT_EQ(q.corner[3].y, static_cast<float>(d));
}

TEST(TransformRect, ScalesEachAxisOnItsOwn) {
    // Scale (2, 3) at 90 degrees: the image's x axis (length 4*2) points down, its y axis (2*3) left.
    const ScreenQuad q = TransformRect(MakeImageToScreen(50, 60, 90, 2, 3), 0, 0, 4, 2, WHOLE_TEXTURE);
    const float expected[4][2] = {{50, 60}, {50, 68}, {44, 68}, {44, 60}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(q.corner[i].x, expected[i][0]) << i;
        EXPECT_EQ(q.corner[i].y, expected[i][1]) << i;
    }
}

TEST(TransformRect, CarriesTheTextureRectangleInCornerOrder) {
    const TexRect tex{0.25f, 0.5f, 0.75f, 1.0f};
    const ScreenQuad q = TransformRect(MakeImageToScreen(0, 0, 0, 1, 1), 8, 0, 16, 16, tex);
    const float uv[4][2] = {{0.25f, 0.5f}, {0.75f, 0.5f}, {0.75f, 1.0f}, {0.25f, 1.0f}};
    const float xy[4][2] = {{8, 0}, {16, 0}, {16, 16}, {8, 16}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(q.corner[i].u, uv[i][0]) << i;
        EXPECT_EQ(q.corner[i].v, uv[i][1]) << i;
        EXPECT_EQ(q.corner[i].x, xy[i][0]) << i;
        EXPECT_EQ(q.corner[i].y, xy[i][1]) << i;
    }
}

}  // namespace

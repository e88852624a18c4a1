// Which pixel centres a quad covers when a fragment shader decides it: the rule as the shader applies
// it (single precision), against the pixels counted by hand from the top-left rule.
#include "platform/gfx2d/quad_coverage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

namespace {

using Pixels = std::set<std::pair<int, int>>;

// The fragment shader's test, in float as the shader computes it.
bool Covers(const QuadCoverage& coverage, float x, float y) {
    for (int i = 0; i < 4; ++i) {
        const float* a = coverage.corners[i];
        const float* b = coverage.corners[(i + 1) % 4];
        const float inside = (b[0] - a[0]) * (y - a[1]) - (b[1] - a[1]) * (x - a[0]);
        if (inside < 0.0f || (inside == 0.0f && !coverage.onEdgeInside[i])) return false;
    }
    return true;
}

Pixels CoveredPixels(const ScreenQuad& quad) {
    const QuadCoverage coverage = CoverageOf(quad);
    Pixels pixels;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (Covers(coverage, static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f))
                pixels.insert({x, y});
    return pixels;
}

Pixels Block(int x0, int y0, int x1, int y1) {
    Pixels pixels;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) pixels.insert({x, y});
    return pixels;
}

// The rectangle [x0, x1] x [y0, y1] with its corners in the order an image drawn this way gives them
// (top-left, top-right, bottom-right, bottom-left of the image).
enum class Drawn { Upright, MirroredX, MirroredY, Turn90, Turn180, Turn270 };

ScreenQuad Rectangle(float x0, float y0, float x1, float y1, Drawn drawn) {
    const QuadVertex tl{x0, y0, 0, 0}, tr{x1, y0, 0, 0}, br{x1, y1, 0, 0}, bl{x0, y1, 0, 0};
    switch (drawn) {
        case Drawn::Upright:
            return {{tl, tr, br, bl}};
        case Drawn::MirroredX:
            return {{tr, tl, bl, br}};
        case Drawn::MirroredY:
            return {{bl, br, tr, tl}};
        case Drawn::Turn90:
            return {{tr, br, bl, tl}};
        case Drawn::Turn180:
            return {{br, bl, tl, tr}};
        case Drawn::Turn270:
            return {{bl, tl, tr, br}};
    }
    return {};
}

TEST(QuadCoverage, KeepsCentresOnTopAndLeftEdgesOnlyWhicheverWayTheCornersTurn) {
    struct Case {
        float x0, y0, x1, y1;
        Pixels expected;
    };
    const Case cases[] = {
        {10, 20, 14, 23, Block(10, 20, 14, 23)},                  // on whole pixels: no centre on an edge
        {30.5f, 20.5f, 32.5f, 22.5f, Block(30, 20, 32, 22)},      // every edge through centres
        {50.51f, 20.51f, 52.51f, 22.51f, Block(51, 21, 53, 23)},  // just past the centres 50.5, 20.5
        {40.49f, 30.49f, 42.49f, 32.49f, Block(40, 30, 42, 32)},  // just short of them
        {20.5f, 40.5f, 21.5f, 41.5f, Block(20, 40, 21, 41)},      // one pixel, its centre on two edges
    };
    const Drawn ways[] = {Drawn::Upright, Drawn::MirroredX, Drawn::MirroredY,
                          Drawn::Turn90,  Drawn::Turn180,   Drawn::Turn270};
    for (const Case& k : cases)
        for (Drawn drawn : ways)
            EXPECT_EQ(CoveredPixels(Rectangle(k.x0, k.y0, k.x1, k.y1, drawn)), k.expected)
                << k.x0 << "," << k.y0 << " drawn " << static_cast<int>(drawn);
}

TEST(QuadCoverage, AQuadOfNoAreaCoversNothing) {
    const QuadVertex a{20.5f, 20.5f, 0, 0}, b{30.5f, 20.5f, 0, 0}, c{40.5f, 20.5f, 0, 0};
    const ScreenQuad cases[] = {
        {{a, a, a, a}},                                        // a point on a centre
        {{a, b, b, a}},                                        // no height, along a row of centres
        {{a, a, {20.5f, 30.5f, 0, 0}, {20.5f, 30.5f, 0, 0}}},  // no width, along a column
        {{a, b, c, b}},                                        // sheared flat onto the row
    };
    for (const ScreenQuad& quad : cases) {
        EXPECT_TRUE(CoveredPixels(quad).empty()) << quad.corner[0].x << "," << quad.corner[2].x;
        // Nor may a centre on its line get in through rounding of a slanted one: no edge lets it.
        const QuadCoverage coverage = CoverageOf(quad);
        for (bool onEdge : coverage.onEdgeInside)
            EXPECT_FALSE(onEdge) << quad.corner[0].x << "," << quad.corner[2].x;
    }
}

TEST(QuadCoverage, TheStripIsEveryEdgeMovedHalfAPixelOutward) {
    struct Case {
        ScreenQuad quad;
        float strip[4][2];  // in the order of QuadCoverage's corners
    };
    const float d = std::sqrt(0.5f);  // half a pixel across a 45-degree edge, along the axes
    const Case cases[] = {
        {Rectangle(10, 20, 14, 23, Drawn::Upright),
         {{9.5f, 19.5f}, {14.5f, 19.5f}, {14.5f, 23.5f}, {9.5f, 23.5f}}},
        // Mirrored: the corners turn the other way, and are taken in reverse from corner 0.
        {Rectangle(10, 20, 14, 23, Drawn::MirroredX),
         {{14.5f, 19.5f}, {14.5f, 23.5f}, {9.5f, 23.5f}, {9.5f, 19.5f}}},
        // A diamond: its corners move along the axes by half a pixel over sin 45 degrees.
        {{{{10, 0, 0, 0}, {14, 4, 0, 0}, {10, 8, 0, 0}, {6, 4, 0, 0}}},
         {{10, -d}, {14 + d, 4}, {10, 8 + d}, {6 - d, 4}}},
    };
    for (const Case& k : cases) {
        const QuadCoverage coverage = CoverageOf(k.quad);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(coverage.strip[i][0], k.strip[i][0], 1e-5) << "corner " << i;
            EXPECT_NEAR(coverage.strip[i][1], k.strip[i][1], 1e-5) << "corner " << i;
        }
    }
}

}  // namespace

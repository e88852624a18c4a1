// The fast overlap test against the brute-force reference (tests/support/overlap_reference.h) on many
// random placements: a sprite like the benchmark's at the workload's placements and crowded together,
// and large images that are nearly empty, where the fast test walks opaque texels instead of pixels.
// The placements of large images keep the two quads' common box small, so the reference stays quick.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/gfx2d/image_overlap.h"
#include "platform/gfx2d/quad_transform.h"
#include "platform/services/random.h"
#include "tests/support/overlap_reference.h"

namespace {

// A 32 x 32 sprite like the benchmark's: a disc with a ring of holes, a grid of pinholes and a
// notch that makes every rotation look different.
OverlapMask HoledSprite() {
    std::vector<std::uint8_t> opaque;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const double dx = x + 0.5 - 16;
            const double dy = y + 0.5 - 16;
            const double r = std::sqrt(dx * dx + dy * dy);
            bool on = r < 15.5;
            if (r > 9 && r < 11) on = false;           // a transparent ring
            if (x % 4 == 1 && y % 4 == 2) on = false;  // pinholes
            if (x > 20 && y < 8) on = true;            // a solid notch in the top-right corner
            opaque.push_back(on ? 1 : 0);
        }
    }
    return OverlapMask(32, 32, std::move(opaque));
}

// A size x size image, transparent but for the listed texels.
OverlapMask Sparse(int size, const std::vector<std::pair<int, int>>& texels) {
    std::vector<std::uint8_t> opaque(static_cast<std::size_t>(size) * size, 0);
    for (const auto& [x, y] : texels) opaque[static_cast<std::size_t>(y) * size + x] = 1;
    return OverlapMask(size, size, std::move(opaque));
}

// The four corners, every 13th texel along each border and some one texel inside it.
OverlapMask BorderDots(int size) {
    std::vector<std::pair<int, int>> texels = {{0, 0}, {size - 1, 0}, {0, size - 1}, {size - 1, size - 1}};
    for (int k = 6; k < size - 1; k += 13) {
        texels.insert(texels.end(), {{k, 0}, {k, size - 1}, {0, k}, {size - 1, k}});
        if (k % 4 == 0) texels.insert(texels.end(), {{k, 1}, {size - 2, k}});
    }
    return Sparse(size, texels);
}

// The outer ring of texels opaque: sparse, but thousands of texels.
OverlapMask Frame(int size) {
    std::vector<std::pair<int, int>> texels;
    for (int k = 0; k < size; ++k)
        texels.insert(texels.end(), {{k, 0}, {k, size - 1}, {0, k}, {size - 1, k}});
    return Sparse(size, texels);
}

struct Pair {
    Placement first, second;
};

struct Tally {
    int hits = 0;
    int misses = 0;
    int mismatches = 0;
};

// The one agreement loop: `count` pairs from `draw`, each decided by both tests.
template <class Draw>
Tally Compare(const OverlapMask& a, const OverlapMask& b, int count, Draw draw) {
    Random random;
    Tally tally;
    for (int n = 0; n < count; ++n) {
        const Pair pair = draw(random);
        const bool fast = ImagesOverlap(a, pair.first, b, pair.second);
        const bool slow = ImagesOverlapBruteForce(a, pair.first, b, pair.second);
        if (fast != slow && ++tally.mismatches <= 10) {
            const Placement& f = pair.first;
            const Placement& s = pair.second;
            ADD_FAILURE() << "pair " << n << ": fast " << fast << ", reference " << slow << "; first (" << f.x
                          << ", " << f.y << ", " << f.rotation << ", " << f.scaleX << ", " << f.scaleY
                          << "), second (" << s.x << ", " << s.y << ", " << s.rotation << ", " << s.scaleX
                          << ", " << s.scaleY << ")";
        }
        (slow ? tally.hits : tally.misses)++;
    }
    return tally;
}

float Draw(Random& random, int lo, int hi) {
    return static_cast<float>(random.Range(lo, hi));
}

TEST(OverlapAgreement, WorkloadPlacements) {
    // As the collision stages draw them: one scale 0..8 for both copies, rotations 1..360, positions
    // across the 800 x 600 window, the second copy's values first.
    const OverlapMask sprite = HoledSprite();
    const Tally tally = Compare(sprite, sprite, 20000, [](Random& random) {
        const float s = Draw(random, 0, 8);
        Pair p{};
        p.second = {0, 0, Draw(random, 1, 360), s, s};
        p.second.y = Draw(random, 1, 599);
        p.second.x = Draw(random, 1, 799);
        p.first = {0, 0, Draw(random, 1, 360), s, s};
        p.first.y = Draw(random, 1, 599);
        p.first.x = Draw(random, 1, 799);
        return p;
    });
    EXPECT_EQ(tally.mismatches, 0);
    // Both outcomes must be well represented for the comparison to mean anything (about one
    // placement in ten collides).
    EXPECT_GT(tally.hits, 1000);
    EXPECT_GT(tally.misses, 10000);
}

TEST(OverlapAgreement, CrowdedPlacements) {
    // Small windows of placement make near misses and single-pixel contacts common; every other pair
    // meets a one-texel image.
    const OverlapMask sprite = HoledSprite();
    const OverlapMask dot = MaskFromRows({"#"});
    Tally total;
    for (const OverlapMask* other : {&dot, &sprite}) {
        const Tally tally = Compare(sprite, *other, 10000, [](Random& random) {
            const float rotA = Draw(random, 1, 360);
            const float sA = Draw(random, 1, 4);
            const float sB = Draw(random, 1, 3);
            const float rotB = Draw(random, 1, 360);
            Pair p{};
            p.first = {Draw(random, 90, 110), Draw(random, 90, 110), rotA, sA, sA};
            p.second = {Draw(random, 0, 200), Draw(random, 0, 200), rotB, sB, sB};
            return p;
        });
        total.hits += tally.hits;
        total.misses += tally.misses;
        total.mismatches += tally.mismatches;
    }
    EXPECT_EQ(total.mismatches, 0);
    EXPECT_GT(total.hits, 2000);
    EXPECT_GT(total.misses, 2000);
}

// Mostly near a quarter turn, where a large image's borders run along its box's sides; sometimes any.
float LargeImageRotation(Random& random) {
    if (random.Range(0, 3) == 0) return Draw(random, 1, 360);
    return static_cast<float>(90 * random.Range(0, 3) + random.Range(-2, 2));
}

// Two large images whose boxes overlap in a thin strip along one side of the first, near one of its
// corners: the borders of both meet there, and the reference scans only the strip.
Pair EdgeToEdge(Random& random, const OverlapMask& a, const OverlapMask& b) {
    const float sA = Draw(random, 1, 8);
    const float sB = random.Range(0, 1) == 0 ? sA : Draw(random, 1, 8);
    Pair p{};
    p.first = {Draw(random, -200, 1000), Draw(random, -200, 800), LargeImageRotation(random), sA, sA};
    p.second = {0, 0, LargeImageRotation(random), sB, sB};
    const std::array<double, 4> ea = PlacedExtent(p.first, a.Width(), a.Height());
    const std::array<double, 4> eb = PlacedExtent(p.second, b.Width(), b.Height());
    // Across the side: the strip is `depth` pixels deep; along it, `length` pixels long, at one end.
    const double depth = random.Range(-2, static_cast<int>(3 * std::max(sA, sB)) + 4);
    const double length = random.Range(1, 400);
    const int side = random.Range(0, 3);  // 0 right, 1 left, 2 below, 3 above
    const bool atStart = random.Range(0, 1) == 0;
    const int across = side < 2 ? 0 : 1;  // extent index of the axis across the side
    const int along = 1 - across;
    const double acrossShift =
        side % 2 == 0 ? ea[across + 2] - depth - eb[across] : ea[across] + depth - eb[across + 2];
    const double alongShift =
        atStart ? ea[along] + length - eb[along + 2] : ea[along + 2] - length - eb[along];
    const double dx = across == 0 ? acrossShift : alongShift;
    const double dy = across == 0 ? alongShift : acrossShift;
    p.second.x = static_cast<float>(std::round(dx));
    p.second.y = static_cast<float>(std::round(dy));
    return p;
}

TEST(OverlapAgreement, LargeNearlyEmptyImagesEdgeToEdge) {
    constexpr int MASK_SIDE = 1024;
    const OverlapMask dots = BorderDots(MASK_SIDE);
    const OverlapMask corners = Sparse(MASK_SIDE, {{0, 0}, {MASK_SIDE - 1, MASK_SIDE - 1}});
    const OverlapMask lone = Sparse(MASK_SIDE, {{MASK_SIDE - 1, 0}});
    const OverlapMask frame = Frame(MASK_SIDE);
    struct Row {
        const char* name;
        const OverlapMask* a;
        const OverlapMask* b;
        int minHits;
    };
    const Row rows[] = {
        {"border dots on border dots", &dots, &dots, 25},
        {"frame on border dots", &frame, &dots, 75},
        {"frame on frame", &frame, &frame, 100},
        {"two corners on a frame", &corners, &frame, 20},
        {"two corners on two corners", &corners, &corners, 0},
        {"one corner texel on a frame", &lone, &frame, 10},
    };
    for (const Row& row : rows) {
        const Tally tally =
            Compare(*row.a, *row.b, 2000, [&](Random& random) { return EdgeToEdge(random, *row.a, *row.b); });
        EXPECT_EQ(tally.mismatches, 0) << row.name;
        EXPECT_GE(tally.hits, row.minHits) << row.name;
        EXPECT_GT(tally.misses, 100) << row.name;
    }
}

TEST(OverlapAgreement, SpriteOnTheBorderOfALargeNearlyEmptyImage) {
    // The sprite lands within its own size of a random border texel of the large image, at any scale
    // of either.
    constexpr int MASK_SIDE = 1024;
    const OverlapMask dots = BorderDots(MASK_SIDE);
    const OverlapMask frame = Frame(MASK_SIDE);
    const OverlapMask sprite = HoledSprite();
    for (const OverlapMask* large : {&dots, &frame}) {
        const Tally tally = Compare(*large, sprite, 2000, [](Random& random) {
            const float sL = Draw(random, 1, 8);
            const float sS = Draw(random, 1, 3);
            Pair p{};
            p.first = {Draw(random, 0, 800), Draw(random, 0, 600), LargeImageRotation(random), sL, sL};
            // A point on the border, in image coordinates, then on the screen.
            const int k = random.Range(0, MASK_SIDE);
            const int edge = random.Range(0, 3);
            const double u = edge == 0 ? k : edge == 1 ? MASK_SIDE : edge == 2 ? MASK_SIDE - k : 0;
            const double v = edge == 0 ? 0 : edge == 1 ? k : edge == 2 ? MASK_SIDE : MASK_SIDE - k;
            const ImageToScreen t = MakeImageToScreen(p.first.x, p.first.y, p.first.rotation, sL, sL);
            const double x = t.originX + t.xAxisX * u + t.yAxisX * v;
            const double y = t.originY + t.xAxisY * u + t.yAxisY * v;
            const int reach = 32 * static_cast<int>(sS);
            p.second = {static_cast<float>(std::round(x) + random.Range(-reach, reach / 2)),
                        static_cast<float>(std::round(y) + random.Range(-reach, reach / 2)),
                        Draw(random, 1, 360), sS, sS};
            return p;
        });
        EXPECT_EQ(tally.mismatches, 0);
        EXPECT_GT(tally.hits, 100);
        EXPECT_GT(tally.misses, 100);
    }
}

TEST(OverlapAgreement, LargeNearlyEmptyImagesHandWorked) {
    // A 1024 x 1024 image opaque only at texels (0, 0) and (1023, 1023). At scale 8 without rotation,
    // placed at (0, 0), they cover pixels 0..7 and 8184..8191 on both axes. A quarter turn maps image
    // point (px, py) to (x - py, y + px): placed at (8200, 0), texel (1023, 1023) covers x 8..15 and
    // y 8184..8191, texel (0, 0) x 8192..8199 and y 0..7.
    const OverlapMask corners = Sparse(1024, {{0, 0}, {1023, 1023}});
    const OverlapMask dot = MaskFromRows({"#"});
    struct Row {
        const char* name;
        Placement at, dotAt;
        bool expected;
    };
    const Row rows[] = {
        {"far corner, its last pixel", {0, 0, 0, 8, 8}, {8191, 8191, 0, 1, 1}, true},
        {"far corner, its first pixel", {0, 0, 0, 8, 8}, {8184, 8184, 0, 1, 1}, true},
        {"just past the far corner", {0, 0, 0, 8, 8}, {8192, 8191, 0, 1, 1}, false},
        {"just before the far corner", {0, 0, 0, 8, 8}, {8183, 8184, 0, 1, 1}, false},
        {"near corner", {0, 0, 0, 8, 8}, {7, 0, 0, 1, 1}, true},
        {"middle of the image", {0, 0, 0, 8, 8}, {4096, 4096, 0, 1, 1}, false},
        {"quarter turn, far corner", {8200, 0, 90, 8, 8}, {15, 8184, 0, 1, 1}, true},
        {"quarter turn, beside the far corner", {8200, 0, 90, 8, 8}, {16, 8184, 0, 1, 1}, false},
        {"quarter turn, near corner", {8200, 0, 90, 8, 8}, {8192, 7, 0, 1, 1}, true},
        {"quarter turn, below the near corner", {8200, 0, 90, 8, 8}, {8192, 8, 0, 1, 1}, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ImagesOverlap(corners, row.at, dot, row.dotAt), row.expected) << row.name;
        EXPECT_EQ(ImagesOverlap(dot, row.dotAt, corners, row.at), row.expected) << row.name << " (swapped)";
    }
    // The same image against itself: the far corner of one on the near corner of the other.
    EXPECT_TRUE(ImagesOverlap(corners, {0, 0, 0, 8, 8}, corners, {8184, 8184, 0, 8, 8}));
    EXPECT_FALSE(ImagesOverlap(corners, {0, 0, 0, 8, 8}, corners, {8192, 8184, 0, 8, 8}));
}

TEST(OverlapAgreement, AnImageWithoutOpaqueTexelsNeverCollides) {
    const OverlapMask empty = Sparse(1024, {});
    const OverlapMask solid = MaskFromRows({"##", "##"});
    EXPECT_FALSE(ImagesOverlap(empty, {0, 0, 0, 1, 1}, solid, {0, 0, 0, 1, 1}));
    EXPECT_FALSE(ImagesOverlap(solid, {0, 0, 0, 8, 8}, empty, {0, 0, 30, 8, 8}));
}

}  // namespace

// The brute-force overlap yardstick: its own hand-worked cases first (a yardstick must be right before
// it can judge), then agreement with the fast ImagesOverlap on many random placements of the
// benchmark's sprite, scales 0..8, hits and misses both well represented.
#include "perf/overlap_reference.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "perf/perf_sprite.h"
#include "platform/gfx2d/image_overlap.h"
#include "platform/services/random.h"

namespace {

using Mask = PerfSpriteMask;

Mask FromRows(std::initializer_list<const char*> rows) {
    Mask mask;
    for (const char* row : rows) {
        mask.width = static_cast<int>(std::string(row).size());
        for (const char* at = row; *at != '\0'; ++at) mask.opaque.push_back(*at == '#' ? 1 : 0);
        ++mask.height;
    }
    return mask;
}

TEST(OverlapBruteForce, HandWorkedCases) {
    const Mask dot = FromRows({"#"});
    const Mask holed = FromRows({"#.", ".#"});  // opaque on the diagonal only
    struct Row {
        const char* name;
        const Mask* a;
        OverlapPlacement at;
        const Mask* b;
        OverlapPlacement bt;
        bool expected;
    };
    const Row rows[] = {
        // Pixel (10, 10) under both.
        {"same pixel", &dot, {10, 10, 0, 1, 1}, &dot, {10, 10, 0, 1, 1}, true},
        // Neighbours share the edge x = 11; its pixel centres are at 10.5 and 11.5, each in one quad.
        {"neighbours", &dot, {10, 10, 0, 1, 1}, &dot, {11, 10, 0, 1, 1}, false},
        // At x = 10.5 the left edge runs through pixel 10's centre, which the left-edge rule gives to
        // this quad; a dot at 10 covers pixel 10 as well.
        {"centre on a left edge", &dot, {10.5f, 10, 0, 1, 1}, &dot, {10, 10, 0, 1, 1}, true},
        // Pixel 11's centre (11.5) lies on the right edge of a dot at 10.5: not covered; a dot at 11
        // needs pixel 11, so nothing is shared.
        {"centre on a right edge", &dot, {10.5f, 10, 0, 1, 1}, &dot, {11, 10, 0, 1, 1}, false},
        {"centre on a top edge", &dot, {10, 10.5f, 0, 1, 1}, &dot, {10, 10, 0, 1, 1}, true},
        {"centre on a bottom edge", &dot, {10, 10.5f, 0, 1, 1}, &dot, {10, 11, 0, 1, 1}, false},
        // A quarter turn maps image point (px, py) to (x - py, y + px): the dot lands on pixel (9, 10).
        {"quarter turn", &dot, {10, 10, 90, 1, 1}, &dot, {9, 10, 0, 1, 1}, true},
        {"quarter turn, other side", &dot, {10, 10, 90, 1, 1}, &dot, {10, 10, 0, 1, 1}, false},
        // Scale 2: the dot covers pixels 20..21 both ways.
        {"scaled, inside", &dot, {20, 20, 0, 2, 2}, &dot, {21, 21, 0, 1, 1}, true},
        {"scaled, beyond", &dot, {20, 20, 0, 2, 2}, &dot, {22, 21, 0, 1, 1}, false},
        // The holed square's opaque texels are (0, 0) and (1, 1); (1, 0) is transparent.
        {"transparent texel", &holed, {0, 0, 0, 1, 1}, &dot, {1, 0, 0, 1, 1}, false},
        {"opaque texel", &holed, {0, 0, 0, 1, 1}, &dot, {1, 1, 0, 1, 1}, true},
        {"scale zero", &dot, {10, 10, 0, 0, 0}, &dot, {10, 10, 0, 1, 1}, false},
        {"far away", &dot, {10, 10, 0, 1, 1}, &dot, {500, 10, 0, 1, 1}, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ImagesOverlapBruteForce(row.a->View(), row.at, row.b->View(), row.bt), row.expected)
            << row.name;
        EXPECT_EQ(ImagesOverlapBruteForce(row.b->View(), row.bt, row.a->View(), row.at), row.expected)
            << row.name << " (swapped)";
    }
}

struct Tally {
    int hits = 0;
    int misses = 0;
    int mismatches = 0;
};

// Placements drawn as the benchmark's collision stages draw them, or, crowded, all within a small
// square so that near misses and single-pixel contacts are common.
Tally Compare(const Mask& sprite, int count, bool crowded) {
    Random random;
    Tally tally;
    for (int n = 0; n < count; ++n) {
        const auto scale = static_cast<float>(random.Range(0, 8));
        // About the sprite's size at this scale, so both outcomes stay common at every scale.
        const int spread = crowded ? 40 * (scale > 1 ? static_cast<int>(scale) : 1) : 0;
        OverlapPlacement a{};
        OverlapPlacement b{};
        for (OverlapPlacement* p : {&b, &a}) {
            p->rotation = static_cast<float>(random.Range(1, 360));
            p->y = static_cast<float>(crowded ? random.Range(300, 300 + spread) : random.Range(1, 599));
            p->x = static_cast<float>(crowded ? random.Range(400, 400 + spread) : random.Range(1, 799));
            p->scaleX = p->scaleY = scale;
        }
        const bool fast = ImagesOverlap(sprite.View(), a, sprite.View(), b);
        const bool slow = ImagesOverlapBruteForce(sprite.View(), a, sprite.View(), b);
        if (fast != slow) {
            ++tally.mismatches;
            ADD_FAILURE() << "placement " << n << ": fast " << fast << ", brute force " << slow << "; scale "
                          << scale << ", (" << a.x << ", " << a.y << ", " << a.rotation << ") and (" << b.x
                          << ", " << b.y << ", " << b.rotation << ")";
        }
        (slow ? tally.hits : tally.misses)++;
    }
    return tally;
}

TEST(OverlapBruteForce, AgreesWithTheFastTestOnTheWorkloadsPlacements) {
    const Tally tally = Compare(PerfSpriteOpaqueMask(), 20000, false);
    EXPECT_EQ(tally.mismatches, 0);
    EXPECT_GT(tally.hits, 500);
    EXPECT_GT(tally.misses, 10000);
}

TEST(OverlapBruteForce, AgreesWithTheFastTestOnCrowdedPlacements) {
    const Tally tally = Compare(PerfSpriteOpaqueMask(), 20000, true);
    EXPECT_EQ(tally.mismatches, 0);
    EXPECT_GT(tally.hits, 2000);
    EXPECT_GT(tally.misses, 2000);
}

}  // namespace

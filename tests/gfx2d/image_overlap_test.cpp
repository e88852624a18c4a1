// The overlap test on hand-made placements whose answers are worked out in the comments, checked on
// the fast test and on the brute-force reference alike. Agreement on random placements is in
// overlap_agreement_test.cpp.
#include "platform/gfx2d/image_overlap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "tests/support/overlap_reference.h"

namespace {

using Mask = OverlapMask;

bool Overlap(const Mask& a, const Placement& pa, const Mask& b, const Placement& pb) {
    return ImagesOverlap(a, pa, b, pb);
}

// ---- Hand-made cases -----------------------------------------------------------------------------

struct HandCase {
    const char* name;
    const Mask* a;
    Placement pa;
    const Mask* b;
    Placement pb;
    bool expected;
};

TEST(ImagesOverlap, HandMadeCases) {
    const Mask solid4 = MaskFromRows({"####", "####", "####", "####"});
    const Mask dot = MaskFromRows({"#"});
    const Mask bottomRight = MaskFromRows({"....", "....", "....", "...#"});
    const Mask topLeft = MaskFromRows({"#...", "....", "....", "...."});
    const Mask topRight = MaskFromRows({"...#", "....", "....", "...."});
    const Mask checker = MaskFromRows({"#.#.", ".#.#", "#.#.", ".#.#"});
    const Mask antiChecker = MaskFromRows({".#.#", "#.#.", ".#.#", "#.#."});
    const Mask centre2 = MaskFromRows({"..", ".#"});
    const Mask bar = MaskFromRows({"#..."});
    const Mask clear = MaskFromRows({"....", "....", "....", "...."});
    const Mask tenSquare = MaskFromRows({"#"});

    const HandCase cases[] = {
        // Axis-aligned 4 x 4 squares cover pixels x..x+3.
        {"edges touch", &solid4, {0, 0, 0, 1, 1}, &solid4, {4, 0, 0, 1, 1}, false},
        {"one column shared", &solid4, {0, 0, 0, 1, 1}, &solid4, {3, 0, 0, 1, 1}, true},
        {"corners touch", &solid4, {0, 0, 0, 1, 1}, &solid4, {4, 4, 0, 1, 1}, false},
        {"one pixel shared at the corner", &solid4, {0, 0, 0, 1, 1}, &solid4, {3, 3, 0, 1, 1}, true},
        {"far apart", &solid4, {0, 0, 0, 1, 1}, &solid4, {400, 300, 0, 1, 1}, false},
        {"fully transparent image", &clear, {0, 0, 0, 1, 1}, &solid4, {0, 0, 0, 1, 1}, false},
        // Only texel (3,3) of a and (0,0) of b are opaque.
        {"exactly one opaque pixel in common",
         &bottomRight,
         {0, 0, 0, 1, 1},
         &topLeft,
         {3, 3, 0, 1, 1},
         true},
        {"opaque texels one pixel apart", &bottomRight, {0, 0, 0, 1, 1}, &topLeft, {4, 4, 0, 1, 1}, false},
        {"boxes overlap, opaque texels do not",
         &bottomRight,
         {0, 0, 0, 1, 1},
         &topLeft,
         {2, 2, 0, 1, 1},
         false},
        // Interleaved checkerboards: the holes of one hold the other's opaque texels.
        {"interleaved checkers", &checker, {10, 10, 0, 1, 1}, &antiChecker, {10, 10, 0, 1, 1}, false},
        {"interleaved checkers at scale 2",
         &checker,
         {10, 10, 0, 2, 2},
         &antiChecker,
         {10, 10, 0, 2, 2},
         false},
        {"checkers shifted by a pixel", &checker, {10, 10, 0, 1, 1}, &antiChecker, {11, 10, 0, 1, 1}, true},
        {"checker on itself", &checker, {10, 10, 0, 1, 1}, &checker, {10, 10, 0, 1, 1}, true},
        // Scale 0 covers nothing, even on an identical placement.
        {"scale 0 first", &solid4, {5, 5, 0, 0, 0}, &solid4, {5, 5, 0, 1, 1}, false},
        {"scale 0 second", &solid4, {5, 5, 0, 1, 1}, &solid4, {5, 5, 0, 0, 0}, false},
        {"scale 0 in x only", &solid4, {5, 5, 0, 0, 1}, &solid4, {5, 5, 0, 1, 1}, false},
        {"both scale 0", &solid4, {5, 5, 0, 0, 0}, &solid4, {5, 5, 0, 0, 0}, false},
        // Quarter turns of texel (3,0) (centre (3.5, 0.5)) about the pivot (10, 10):
        // 0 -> (13.5, 10.5), 90 -> (9.5, 13.5), 180 -> (6.5, 9.5), 270 -> (10.5, 6.5).
        {"0 hits", &topRight, {10, 10, 0, 1, 1}, &dot, {13, 10, 0, 1, 1}, true},
        {"90 hits", &topRight, {10, 10, 90, 1, 1}, &dot, {9, 13, 0, 1, 1}, true},
        {"90 misses beside", &topRight, {10, 10, 90, 1, 1}, &dot, {10, 13, 0, 1, 1}, false},
        {"90 misses above", &topRight, {10, 10, 90, 1, 1}, &dot, {9, 12, 0, 1, 1}, false},
        {"180 hits", &topRight, {10, 10, 180, 1, 1}, &dot, {6, 9, 0, 1, 1}, true},
        {"180 misses", &topRight, {10, 10, 180, 1, 1}, &dot, {13, 10, 0, 1, 1}, false},
        {"270 hits", &topRight, {10, 10, 270, 1, 1}, &dot, {10, 6, 0, 1, 1}, true},
        {"270 misses", &topRight, {10, 10, 270, 1, 1}, &dot, {9, 13, 0, 1, 1}, false},
        {"-90 is 270", &topRight, {10, 10, -90, 1, 1}, &dot, {10, 6, 0, 1, 1}, true},
        {"450 is 90", &topRight, {10, 10, 450, 1, 1}, &dot, {9, 13, 0, 1, 1}, true},
        // A one-texel image at scale 10 turned 37 degrees about (100, 100): c = 0.79864, sn = 0.60182.
        // Pixel centre (100.5, 106.5): u = (0.5c + 6.5sn)/10 = 0.43, v = (-0.5sn + 6.5c)/10 = 0.49, inside.
        {"37 degrees, inside", &tenSquare, {100, 100, 37, 10, 10}, &dot, {100, 106, 0, 1, 1}, true},
        // (106.5, 106.5): u = 0.91, v = 0.13, inside near the right corner.
        {"37 degrees, near the right corner",
         &tenSquare,
         {100, 100, 37, 10, 10},
         &dot,
         {106, 106, 0, 1, 1},
         true},
        // (107.5, 105.5): u = 0.93, v = -0.012, just outside the top edge.
        {"37 degrees, just outside", &tenSquare, {100, 100, 37, 10, 10}, &dot, {107, 105, 0, 1, 1}, false},
        // (108.5, 100.5): v = -0.47, well outside.
        {"37 degrees, outside", &tenSquare, {100, 100, 37, 10, 10}, &dot, {108, 100, 0, 1, 1}, false},
        // Texel (1,1) of a 2 x 2 image at scale 3 covers pixels 3..5 in x and y.
        {"scale 3 against scale 1, inside", &centre2, {0, 0, 0, 3, 3}, &dot, {5, 5, 0, 1, 1}, true},
        {"scale 3 against scale 1, past it", &centre2, {0, 0, 0, 3, 3}, &dot, {6, 6, 0, 1, 1}, false},
        {"scale 3 against scale 1, before it", &centre2, {0, 0, 0, 3, 3}, &dot, {2, 2, 0, 1, 1}, false},
        {"scale 3 against scale 2, beside", &centre2, {0, 0, 0, 3, 3}, &dot, {6, 4, 0, 2, 2}, false},
        {"scale 3 against scale 2, shared corner", &centre2, {0, 0, 0, 3, 3}, &dot, {5, 5, 0, 2, 2}, true},
        {"scale (3, 1) against (1, 3)", &dot, {0, 0, 0, 3, 1}, &dot, {2, 0, 0, 1, 3}, true},
        // Centres on edges: a pixel-wide quad from x = 0.5 to 1.5 covers pixel 0 (centre 0.5 on its
        // left edge) but not pixel 1 (centre 1.5 on its right edge).
        {"left edge through a centre covers it", &dot, {0.5f, 0, 0, 1, 1}, &dot, {0, 0, 0, 1, 1}, true},
        {"right edge through a centre does not", &dot, {0.5f, 0, 0, 1, 1}, &dot, {1, 0, 0, 1, 1}, false},
        {"top edge through a centre covers it", &dot, {0, 0.5f, 0, 1, 1}, &dot, {0, 0, 0, 1, 1}, true},
        {"bottom edge through a centre does not", &dot, {0, 0.5f, 0, 1, 1}, &dot, {0, 1, 0, 1, 1}, false},
        {"quads sharing an edge through centres", &dot, {0.5f, 0, 0, 1, 1}, &dot, {1.5f, 0, 0, 1, 1}, false},
        // Turned 180 degrees the image's right edge becomes the screen's left edge, and still counts.
        {"180 degrees, left edge on a centre", &dot, {1.5f, 1, 180, 1, 1}, &dot, {0, 0, 0, 1, 1}, true},
        {"180 degrees, right edge on a centre", &dot, {1.5f, 1, 180, 1, 1}, &dot, {1, 0, 0, 1, 1}, false},
        // A mirrored image (scale -1 in x) extends left of its pivot: texel 0 covers pixel 9.
        {"mirrored, hit", &bar, {10, 0, 0, -1, 1}, &dot, {9, 0, 0, 1, 1}, true},
        {"mirrored, miss", &bar, {10, 0, 0, -1, 1}, &dot, {10, 0, 0, 1, 1}, false},
        // Not finite, or beyond the coordinate limit: covers nothing.
        {"not a number", &solid4, {std::nanf(""), 0, 0, 1, 1}, &solid4, {0, 0, 0, 1, 1}, false},
        {"too far out", &solid4, {3e6f, 0, 0, 1, 1}, &solid4, {3e6f, 0, 0, 1, 1}, false},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(Overlap(*k.a, k.pa, *k.b, k.pb), k.expected) << k.name;
        EXPECT_EQ(Overlap(*k.b, k.pb, *k.a, k.pa), k.expected) << k.name << " (swapped)";
        EXPECT_EQ(ImagesOverlapBruteForce(*k.a, k.pa, *k.b, k.pb), k.expected) << k.name << " (reference)";
    }
}

TEST(ImagesOverlap, ReferenceCoversExactlyTheQuadAtQuarterTurns) {
    // With whole-pixel pivots and whole scales the quads' edges fall between pixel centres, so the
    // covered pixels are plain to count: w*s by h*s of them, whatever the quarter turn.
    const Mask m = MaskFromRows({"###", "###"});
    for (float rotation : {0.0f, 90.0f, 180.0f, 270.0f}) {
        for (float scale : {1.0f, 2.0f, 3.0f}) {
            int covered = 0;
            for (std::int64_t j = 0; j < 120; ++j) {
                for (std::int64_t i = 0; i < 120; ++i) {
                    covered +=
                        ReferencePixelCovered(m.Width(), m.Height(), {50, 60, rotation, scale, scale}, i, j);
                }
            }
            EXPECT_EQ(covered, static_cast<int>(6 * scale * scale)) << rotation << " " << scale;
        }
    }
}

}  // namespace

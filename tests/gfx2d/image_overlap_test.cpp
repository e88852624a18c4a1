// The overlap test: hand-made placements, and agreement with a brute-force reference that applies the
// coverage rule pixel by pixel over a generous area, on thousands of placements like the workload's.
#include "platform/gfx2d/image_overlap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx2d/quad_transform.h"
#include "platform/services/random.h"

namespace {

struct Mask {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> opaque;

    OpaqueMaskView View() const { return {width, height, opaque.data()}; }
};

// Rows of '#' (opaque) and '.' (transparent).
Mask MaskFromRows(std::initializer_list<const char*> rows) {
    Mask m;
    for (const char* row : rows) {
        m.width = static_cast<int>(std::string(row).size());
        for (const char* p = row; *p; ++p) m.opaque.push_back(*p == '#' ? 1 : 0);
        ++m.height;
    }
    return m;
}

// A 32 x 32 sprite like the benchmark's: a disc with a ring of holes, a grid of pinholes and a
// notch that makes every rotation look different.
Mask HoledSprite() {
    Mask m;
    m.width = m.height = 32;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const double dx = x + 0.5 - 16;
            const double dy = y + 0.5 - 16;
            const double r = std::sqrt(dx * dx + dy * dy);
            bool on = r < 15.5;
            if (r > 9 && r < 11) on = false;           // a transparent ring
            if (x % 4 == 1 && y % 4 == 2) on = false;  // pinholes
            if (x > 20 && y < 8) on = true;            // a solid notch in the top-right corner
            m.opaque.push_back(on ? 1 : 0);
        }
    }
    return m;
}

// ---- Reference: the coverage rule applied directly, one pixel at a time ---------------------------

// The driver's float corners snapped to 1/256 pixel, rounded half up.
std::int64_t SnapRef(float v) {
    return static_cast<std::int64_t>(std::floor(static_cast<double>(v) * 256.0 + 0.5));
}

struct RefPlacement {
    bool valid = false;
    std::int64_t x[4], y[4];  // snapped corners
    CosSin cs{};
    double ox = 0, oy = 0, sx = 1, sy = 1;
    double minX = 0, maxX = 0, minY = 0, maxY = 0;  // float corner extent
};

RefPlacement MakeRef(const Mask& mask, const OverlapPlacement& at) {
    RefPlacement r;
    if (at.scaleX == 0 || at.scaleY == 0) return r;
    const ScreenQuad q = TransformRect(MakeImageToScreen(at.x, at.y, at.rotation, at.scaleX, at.scaleY), 0, 0,
                                       mask.width, mask.height, kWholeTexture);
    r.minX = r.maxX = q.corner[0].x;
    r.minY = r.maxY = q.corner[0].y;
    for (int k = 0; k < 4; ++k) {
        r.x[k] = SnapRef(q.corner[k].x);
        r.y[k] = SnapRef(q.corner[k].y);
        r.minX = std::min<double>(r.minX, q.corner[k].x);
        r.maxX = std::max<double>(r.maxX, q.corner[k].x);
        r.minY = std::min<double>(r.minY, q.corner[k].y);
        r.maxY = std::max<double>(r.maxY, q.corner[k].y);
    }
    r.cs = CosSinDegrees(at.rotation);
    r.ox = at.x;
    r.oy = at.y;
    r.sx = at.scaleX;
    r.sy = at.scaleY;
    r.valid = true;
    return r;
}

// Is the centre of pixel (i, j) inside the snapped quad? The inside side of each edge is the side the
// quad's centroid is on; a centre on an edge counts when the edge is a top edge (horizontal, inside
// below it) or a left edge (inside to its right).
bool CoversRef(const RefPlacement& r, long i, long j) {
    const std::int64_t px = i * 256 + 128;
    const std::int64_t py = j * 256 + 128;
    const std::int64_t sumX = r.x[0] + r.x[1] + r.x[2] + r.x[3];  // 4 * centroid
    const std::int64_t sumY = r.y[0] + r.y[1] + r.y[2] + r.y[3];
    for (int k = 0; k < 4; ++k) {
        const std::int64_t ax = r.x[k], ay = r.y[k];
        const std::int64_t bx = r.x[(k + 1) % 4], by = r.y[(k + 1) % 4];
        const std::int64_t side = (bx - ax) * (py - ay) - (by - ay) * (px - ax);
        const std::int64_t centroidSide = (bx - ax) * (sumY - 4 * ay) - (by - ay) * (sumX - 4 * ax);
        if (centroidSide == 0) return false;  // degenerate quad
        const std::int64_t inward = centroidSide > 0 ? 1 : -1;
        if (side * inward > 0) continue;
        if (side != 0) return false;
        const bool top = by == ay && (bx - ax) * inward > 0;    // moving down from the edge goes inside
        const bool left = by != ay && -(by - ay) * inward > 0;  // moving right from the edge goes inside
        if (!top && !left) return false;
    }
    return true;
}

bool OpaqueAtRef(const Mask& mask, const RefPlacement& r, long i, long j) {
    const double dx = i + 0.5 - r.ox;
    const double dy = j + 0.5 - r.oy;
    const double u = (r.cs.c * dx + r.cs.s * dy) / r.sx;
    const double v = (-r.cs.s * dx + r.cs.c * dy) / r.sy;
    const int col = std::clamp(static_cast<int>(std::floor(u)), 0, mask.width - 1);
    const int row = std::clamp(static_cast<int>(std::floor(v)), 0, mask.height - 1);
    return mask.opaque[static_cast<std::size_t>(row) * mask.width + col] != 0;
}

// Scans every pixel whose centre lies within a pixel of both quads' corner extents.
bool OverlapRef(const Mask& a, const OverlapPlacement& pa, const Mask& b, const OverlapPlacement& pb) {
    const RefPlacement ra = MakeRef(a, pa);
    const RefPlacement rb = MakeRef(b, pb);
    if (!ra.valid || !rb.valid) return false;
    const long x0 = static_cast<long>(std::floor(std::max(ra.minX, rb.minX))) - 1;
    const long x1 = static_cast<long>(std::ceil(std::min(ra.maxX, rb.maxX))) + 1;
    const long y0 = static_cast<long>(std::floor(std::max(ra.minY, rb.minY))) - 1;
    const long y1 = static_cast<long>(std::ceil(std::min(ra.maxY, rb.maxY))) + 1;
    for (long j = y0; j <= y1; ++j)
        for (long i = x0; i <= x1; ++i)
            if (CoversRef(ra, i, j) && CoversRef(rb, i, j) && OpaqueAtRef(a, ra, i, j) &&
                OpaqueAtRef(b, rb, i, j))
                return true;
    return false;
}

bool Overlap(const Mask& a, const OverlapPlacement& pa, const Mask& b, const OverlapPlacement& pb) {
    return ImagesOverlap(a.View(), pa, b.View(), pb);
}

// ---- Hand-made cases -----------------------------------------------------------------------------

struct HandCase {
    const char* name;
    const Mask* a;
    OverlapPlacement pa;
    const Mask* b;
    OverlapPlacement pb;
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
        if (std::isfinite(k.pa.x) && std::fabs(k.pa.x) < 1e5f) {
            EXPECT_EQ(OverlapRef(*k.a, k.pa, *k.b, k.pb), k.expected) << k.name << " (reference)";
        }
    }
}

TEST(ImagesOverlap, ReferenceCoversExactlyTheQuadAtQuarterTurns) {
    // With whole-pixel pivots and whole scales the quads' edges fall between pixel centres, so the
    // covered pixels are plain to count: w*s by h*s of them, whatever the quarter turn.
    const Mask m = MaskFromRows({"###", "###"});
    for (float rotation : {0.0f, 90.0f, 180.0f, 270.0f}) {
        for (float scale : {1.0f, 2.0f, 3.0f}) {
            const RefPlacement r = MakeRef(m, {50, 60, rotation, scale, scale});
            int covered = 0;
            for (long j = 0; j < 120; ++j)
                for (long i = 0; i < 120; ++i) covered += CoversRef(r, i, j) ? 1 : 0;
            EXPECT_EQ(covered, static_cast<int>(6 * scale * scale)) << rotation << " " << scale;
        }
    }
}

TEST(ImagesOverlap, KeepsNothingBetweenCalls) {
    const Mask sprite = HoledSprite();
    const OverlapPlacement p{300, 300, 30, 2, 2};
    const OverlapPlacement hit{310, 305, 40, 2, 2};  // the discs' centres a few pixels apart
    const OverlapPlacement miss{700, 50, 10, 2, 2};
    const bool first = Overlap(sprite, p, sprite, hit);
    EXPECT_TRUE(first);
    EXPECT_TRUE(OverlapRef(sprite, p, sprite, hit));
    EXPECT_FALSE(Overlap(sprite, p, sprite, miss));
    EXPECT_EQ(Overlap(sprite, p, sprite, hit), first);
    EXPECT_FALSE(Overlap(sprite, p, sprite, miss));
}

// ---- Randomised agreement with the reference -----------------------------------------------------

struct Tally {
    int hits = 0, misses = 0, mismatches = 0;
};

// Placements drawn as the benchmark's collision stages draw them: one scale 0..8 for both copies,
// rotations 1..360, positions across the 800 x 600 window.
Tally CompareWithReference(int count) {
    const Mask sprite = HoledSprite();
    Random random;
    Tally tally;
    for (int n = 0; n < count; ++n) {
        const auto s = static_cast<float>(random.Range(0, 8));
        OverlapPlacement second{};
        second.rotation = static_cast<float>(random.Range(1, 360));
        second.y = static_cast<float>(random.Range(1, 599));
        second.x = static_cast<float>(random.Range(1, 799));
        second.scaleX = second.scaleY = s;
        OverlapPlacement first{};
        first.rotation = static_cast<float>(random.Range(1, 360));
        first.y = static_cast<float>(random.Range(1, 599));
        first.x = static_cast<float>(random.Range(1, 799));
        first.scaleX = first.scaleY = s;
        const bool fast = Overlap(sprite, first, sprite, second);
        const bool slow = OverlapRef(sprite, first, sprite, second);
        if (fast != slow) {
            ++tally.mismatches;
            ADD_FAILURE() << "placement " << n << ": fast " << fast << ", reference " << slow << "; first ("
                          << first.x << ", " << first.y << ", " << first.rotation << "), second (" << second.x
                          << ", " << second.y << ", " << second.rotation << "), scale " << s;
        }
        (slow ? tally.hits : tally.misses)++;
    }
    return tally;
}

TEST(ImagesOverlap, AgreesWithTheReferenceOnTheWorkloadsPlacements) {
    const Tally tally = CompareWithReference(20000);
    EXPECT_EQ(tally.mismatches, 0);
    // Both outcomes must be well represented for the comparison to mean anything (about one
    // placement in ten collides).
    EXPECT_GT(tally.hits, 1000);
    EXPECT_GT(tally.misses, 10000);
}

TEST(ImagesOverlap, AgreesWithTheReferenceOnCrowdedPlacements) {
    // Small windows of placement make near misses and single-pixel contacts common.
    const Mask sprite = HoledSprite();
    const Mask dot = MaskFromRows({"#"});
    Random random;
    int mismatches = 0, hits = 0;
    for (int n = 0; n < 20000; ++n) {
        const auto rotA = static_cast<float>(random.Range(1, 360));
        const auto sA = static_cast<float>(random.Range(1, 4));
        const auto sB = static_cast<float>(random.Range(1, 3));
        const auto rotB = static_cast<float>(random.Range(1, 360));
        const OverlapPlacement a{static_cast<float>(random.Range(90, 110)),
                                 static_cast<float>(random.Range(90, 110)), rotA, sA, sA};
        const OverlapPlacement b{static_cast<float>(random.Range(0, 200)),
                                 static_cast<float>(random.Range(0, 200)), rotB, sB, sB};
        const Mask& other = (n % 2 == 0) ? dot : sprite;
        const bool fast = Overlap(sprite, a, other, b);
        const bool slow = OverlapRef(sprite, a, other, b);
        mismatches += fast != slow;
        hits += slow;
        EXPECT_EQ(fast, slow) << n;
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(hits, 2000);
    EXPECT_GT(20000 - hits, 2000);
}

}  // namespace

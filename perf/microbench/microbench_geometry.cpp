// Microbenchmarks of the 2D layer's CPU geometry: the image-to-screen transform and quad of one draw,
// and the pixel-accurate overlap test against the brute-force application of the same rule.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "perf/common/perf_sprite.h"
#include "platform/gfx2d/image_overlap.h"
#include "platform/gfx2d/quad_transform.h"
#include "platform/services/random.h"
#include "tests/support/overlap_reference.h"

namespace {

struct DrawPlacement {
    float x, y, rotation, scale;
};

// Placements as the workload draws them: position 250..550 x 250..350, rotation 1..360, scale 0..8.
std::vector<DrawPlacement> WorkloadPlacements(int count) {
    Random random;
    std::vector<DrawPlacement> placements;
    for (int n = 0; n < count; ++n) {
        DrawPlacement p{};
        p.scale = static_cast<float>(random.Range(0, 8));
        p.rotation = static_cast<float>(random.Range(1, 360));
        p.y = static_cast<float>(random.Range(250, 350));
        p.x = static_cast<float>(random.Range(250, 550));
        placements.push_back(p);
    }
    return placements;
}

// What Graphics2D::DrawImage computes before it calls the driver.
void BM_QuadTransform(benchmark::State& state) {
    const std::vector<DrawPlacement> placements = WorkloadPlacements(1024);
    const RgbaImage& sprite = PerfSprite();
    std::size_t next = 0;
    for (auto _ : state) {
        const DrawPlacement& p = placements[next];
        next = (next + 1) & 1023;
        const ImageToScreen t = MakeImageToScreen(p.x, p.y, p.rotation, p.scale, p.scale);
        ScreenQuad quad = TransformRect(t, 0, 0, sprite.width, sprite.height, WHOLE_TEXTURE);
        benchmark::DoNotOptimize(quad);
    }
}
BENCHMARK(BM_QuadTransform);

struct OverlapPair {
    Placement first, second;
};

// Which pairs a benchmark times. The boxes of "overlapping" pairs overlap (the second copy within one
// sprite size of the first) and about half of them share an opaque pixel; the split kinds keep only
// the pairs that do (a hit stops the scan early) or only those that do not (every candidate pixel
// is looked at); "apart" pairs have disjoint boxes (decided before any pixel).
enum PairKind { APART, OVERLAPPING, OVERLAPPING_MISS, OVERLAPPING_HIT };

std::vector<OverlapPair> Pairs(float scale, PairKind kind, int count) {
    const OverlapMask& mask = PerfSpriteCollision();
    Random random;
    std::vector<OverlapPair> pairs;
    const int size = static_cast<int>(scale) * mask.Width();
    while (static_cast<int>(pairs.size()) < count) {
        OverlapPair pair{};
        pair.first = {400, 300, static_cast<float>(random.Range(1, 360)), scale, scale};
        const int reach = kind == APART ? 3 * size : size;
        pair.second = {static_cast<float>(400 + random.Range(-reach, reach)),
                       static_cast<float>(300 + random.Range(-reach, reach)),
                       static_cast<float>(random.Range(1, 360)), scale, scale};
        const auto a = PlacedExtent(pair.first, mask.Width(), mask.Height());
        const auto b = PlacedExtent(pair.second, mask.Width(), mask.Height());
        const bool boxes = a[0] <= b[2] && b[0] <= a[2] && a[1] <= b[3] && b[1] <= a[3];
        if (boxes != (kind != APART)) continue;
        if (kind == OVERLAPPING_MISS || kind == OVERLAPPING_HIT) {
            const bool hit = ImagesOverlapBruteForce(mask, pair.first, mask, pair.second);
            if (hit != (kind == OVERLAPPING_HIT)) continue;
        }
        pairs.push_back(pair);
    }
    return pairs;
}

template <bool (*Test)(const OverlapMask&, const Placement&, const OverlapMask&, const Placement&)>
void BM_Overlap(benchmark::State& state) {
    const auto scale = static_cast<float>(state.range(0));
    const auto kind = static_cast<PairKind>(state.range(1));
    const std::vector<OverlapPair> pairs = Pairs(scale, kind, 256);
    const OverlapMask& mask = PerfSpriteCollision();
    // Both tests must give the same answers on these pairs, or the timing compares different work.
    int hits = 0;
    for (const OverlapPair& pair : pairs) {
        const bool fast = ImagesOverlap(mask, pair.first, mask, pair.second);
        if (fast != ImagesOverlapBruteForce(mask, pair.first, mask, pair.second)) {
            state.SkipWithError("the fast and brute-force overlap tests disagree");
            return;
        }
        hits += fast ? 1 : 0;
    }
    std::size_t next = 0;
    for (auto _ : state) {
        const OverlapPair& pair = pairs[next];
        next = (next + 1) & 255;
        benchmark::DoNotOptimize(Test(mask, pair.first, mask, pair.second));
    }
    state.counters["hit_fraction"] = hits / 256.0;
}

// kind: 0 apart, 1 overlapping boxes, 2 overlapping boxes without a common pixel, 3 with one.
void OverlapArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"scale", "kind"});
    for (int scale : {1, 2, 4, 8})
        for (int kind : {OVERLAPPING, OVERLAPPING_MISS, OVERLAPPING_HIT, APART}) b->Args({scale, kind});
}

BENCHMARK(BM_Overlap<ImagesOverlap>)->Name("BM_ImagesOverlap")->Apply(OverlapArgs);
BENCHMARK(BM_Overlap<ImagesOverlapBruteForce>)->Name("BM_ImagesOverlapBruteForce")->Apply(OverlapArgs);

}  // namespace

// Which pixel centres a quad covers, for drivers that decide it in the fragment shader rather than
// leave it to the rasteriser: rasterisers snap corners to their sub-pixel grid (SwiftShader's is 1/16
// pixel: an edge 0.01 past a centre lands on it) and some break ties on horizontal edges in their own
// framebuffer's orientation. The driver draws the strip, the quad widened by half a pixel, and keeps a
// fragment when its centre p is inside all four edges, where edge i runs from corner i to i + 1 and
//   inside(i) = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)
// is positive, or zero with onEdgeInside[i] (a top or left edge). In single precision that is exact in
// sign for edges along the axes, the ones pixel centres fall on.
#pragma once

#include <cmath>

#include "platform/gfx2d/render_driver.h"

struct QuadCoverage {
    // The quad's corners turning clockwise on the screen (y down), so that the inside is to the right
    // of every edge: ScreenQuad's order, or the reverse (0, 3, 2, 1) for a mirrored quad.
    float corners[4][2];
    // Per edge of `corners`: a pixel centre exactly on it belongs to the quad. None for a quad of no
    // area, which then keeps no fragment.
    bool onEdgeInside[4];
    // `corners`, each edge moved half a pixel outward: every centre inside the quad is well inside it
    // wherever the rasteriser snaps them. A quad of no area keeps its corners.
    float strip[4][2];
};

// The quad is a parallelogram (corners 0, 1 and 3 fix it).
inline QuadCoverage CoverageOf(const ScreenQuad& quad) {
    const QuadVertex* c = quad.corner;
    const double ax = static_cast<double>(c[1].x) - c[0].x, ay = static_cast<double>(c[1].y) - c[0].y;
    const double bx = static_cast<double>(c[3].x) - c[0].x, by = static_cast<double>(c[3].y) - c[0].y;
    // Twice the signed area, positive when the corners turn clockwise on a y-down screen.
    const double det = ax * by - bx * ay;
    const int order[2][4] = {{0, 1, 2, 3}, {0, 3, 2, 1}};
    const int* from = order[det < 0.0 ? 1 : 0];
    QuadCoverage coverage{};
    for (int i = 0; i < 4; ++i) {
        coverage.corners[i][0] = c[from[i]].x;
        coverage.corners[i][1] = c[from[i]].y;
    }
    // Half a pixel across the edges along b is this much of a, and likewise the other way.
    const double alongA = det != 0.0 ? 0.5 * std::hypot(bx, by) / std::abs(det) : 0.0;
    const double alongB = det != 0.0 ? 0.5 * std::hypot(ax, ay) / std::abs(det) : 0.0;
    // Corner k of ScreenQuad's order is c0 + s * a + t * b with (s, t) = (0,0), (1,0), (1,1), (0,1).
    const double signA[4] = {-1, 1, 1, -1}, signB[4] = {-1, -1, 1, 1};
    for (int i = 0; i < 4; ++i) {
        const int k = from[i];
        coverage.strip[i][0] = static_cast<float>(c[k].x + signA[k] * alongA * ax + signB[k] * alongB * bx);
        coverage.strip[i][1] = static_cast<float>(c[k].y + signA[k] * alongA * ay + signB[k] * alongB * by);
    }
    if (det == 0.0) return coverage;
    for (int i = 0; i < 4; ++i) {
        // With the inside on the right (y down), a top edge runs rightward and a left edge upward.
        const double dx = static_cast<double>(coverage.corners[(i + 1) % 4][0]) - coverage.corners[i][0];
        const double dy = static_cast<double>(coverage.corners[(i + 1) % 4][1]) - coverage.corners[i][1];
        coverage.onEdgeInside[i] = (dy == 0.0 && dx > 0.0) || dy < 0.0;
    }
    return coverage;
}

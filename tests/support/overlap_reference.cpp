// Brute-force overlap: per pixel, an edge-function inside test with the top-left rule on corners
// snapped to 1/256 pixel, then the texel under the pixel centre from the inverse transform.
#include "tests/support/overlap_reference.h"

#include <algorithm>
#include <utility>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/gfx2d/quad_transform.h"

namespace {

constexpr double GRID = 256.0;  // subpixel steps per pixel

struct SnappedQuad {
    std::int64_t x[4];
    std::int64_t y[4];
    std::int64_t sign;                // +1 or -1: the sign every edge function takes inside
    double left, top, right, bottom;  // float extent of the corners, in pixels
    CosSin rotation;
    double originX, originY, scaleX, scaleY;
};

bool MakeQuad(int width, int height, const Placement& at, SnappedQuad& q) {
    if (width <= 0 || height <= 0 || at.scaleX == 0 || at.scaleY == 0) return false;
    const ImageToScreen t = MakeImageToScreen(at.x, at.y, at.rotation, at.scaleX, at.scaleY);
    const ScreenQuad corners = TransformRect(t, 0, 0, width, height, WHOLE_TEXTURE);
    for (int k = 0; k < 4; ++k) {
        const double cx = corners.corner[k].x;
        const double cy = corners.corner[k].y;
        if (!std::isfinite(cx) || !std::isfinite(cy) || std::fabs(cx) > OVERLAP_COORDINATE_LIMIT ||
            std::fabs(cy) > OVERLAP_COORDINATE_LIMIT) {
            return false;
        }
        q.x[k] = static_cast<std::int64_t>(std::floor(cx * GRID + 0.5));
        q.y[k] = static_cast<std::int64_t>(std::floor(cy * GRID + 0.5));
        q.left = k == 0 ? cx : std::min(q.left, cx);
        q.right = k == 0 ? cx : std::max(q.right, cx);
        q.top = k == 0 ? cy : std::min(q.top, cy);
        q.bottom = k == 0 ? cy : std::max(q.bottom, cy);
    }
    std::int64_t twiceArea = 0;
    for (int k = 0; k < 4; ++k) twiceArea += q.x[k] * q.y[(k + 1) % 4] - q.x[(k + 1) % 4] * q.y[k];
    if (twiceArea == 0) return false;
    q.sign = twiceArea > 0 ? 1 : -1;
    q.rotation = CosSinDegrees(at.rotation);
    q.originX = at.x;
    q.originY = at.y;
    q.scaleX = at.scaleX;
    q.scaleY = at.scaleY;
    return true;
}

// The centre of pixel (i, j) is inside when every edge function, signed so the inside is positive,
// is positive; zero counts only on a top edge (level, inside below) or a left edge (inside to the
// right), screen y growing downward.
bool Covers(const SnappedQuad& q, std::int64_t i, std::int64_t j) {
    const std::int64_t px = i * 256 + 128;
    const std::int64_t py = j * 256 + 128;
    for (int k = 0; k < 4; ++k) {
        const std::int64_t dx = q.x[(k + 1) % 4] - q.x[k];
        const std::int64_t dy = q.y[(k + 1) % 4] - q.y[k];
        const std::int64_t e = q.sign * (dx * (py - q.y[k]) - dy * (px - q.x[k]));
        if (e > 0) continue;
        if (e < 0) return false;
        // The inside lies along the edge function's gradient, sign * (-dy, dx).
        const bool top = dy == 0 && q.sign * dx > 0;
        const bool left = q.sign * -dy > 0;
        if (!top && !left) return false;
    }
    return true;
}

// The texel under the centre of pixel (i, j), through the inverse of the rotation and scale.
bool OpaqueAt(const OverlapMask& mask, const SnappedQuad& q, std::int64_t i, std::int64_t j) {
    const double dx = static_cast<double>(i) + 0.5 - q.originX;
    const double dy = static_cast<double>(j) + 0.5 - q.originY;
    const double u = (q.rotation.c * dx + q.rotation.s * dy) / q.scaleX;
    const double v = (q.rotation.c * dy - q.rotation.s * dx) / q.scaleY;
    const int column = std::clamp(static_cast<int>(std::floor(u)), 0, mask.Width() - 1);
    const int row = std::clamp(static_cast<int>(std::floor(v)), 0, mask.Height() - 1);
    return mask.Opaque(column, row);
}

}  // namespace

bool ImagesOverlapBruteForce(const OverlapMask& first, const Placement& firstAt, const OverlapMask& second,
                             const Placement& secondAt) {
    SnappedQuad a;
    SnappedQuad b;
    if (!MakeQuad(first.Width(), first.Height(), firstAt, a) ||
        !MakeQuad(second.Width(), second.Height(), secondAt, b)) {
        return false;
    }
    // Every pixel whose centre could lie in both quads, with a pixel to spare on each side.
    const auto left = static_cast<std::int64_t>(std::floor(std::max(a.left, b.left))) - 1;
    const auto right = static_cast<std::int64_t>(std::ceil(std::min(a.right, b.right))) + 1;
    const auto top = static_cast<std::int64_t>(std::floor(std::max(a.top, b.top))) - 1;
    const auto bottom = static_cast<std::int64_t>(std::ceil(std::min(a.bottom, b.bottom))) + 1;
    for (std::int64_t j = top; j <= bottom; ++j) {
        for (std::int64_t i = left; i <= right; ++i) {
            if (Covers(a, i, j) && Covers(b, i, j) && OpaqueAt(first, a, i, j) && OpaqueAt(second, b, i, j)) {
                return true;
            }
        }
    }
    return false;
}

bool ReferencePixelCovered(int width, int height, const Placement& at, std::int64_t i, std::int64_t j) {
    SnappedQuad q;
    return MakeQuad(width, height, at, q) && Covers(q, i, j);
}

OverlapMask MaskFromRows(std::initializer_list<const char*> rows) {
    std::vector<std::uint8_t> opaque;
    int width = 0;
    for (const char* row : rows) {
        width = static_cast<int>(std::strlen(row));
        for (const char* at = row; *at != '\0'; ++at) opaque.push_back(*at == '#' ? 1 : 0);
    }
    return OverlapMask(width, static_cast<int>(rows.size()), std::move(opaque));
}

std::array<double, 4> PlacedExtent(const Placement& at, int width, int height) {
    const ScreenQuad q = TransformRect(MakeImageToScreen(at.x, at.y, at.rotation, at.scaleX, at.scaleY), 0, 0,
                                       width, height, WHOLE_TEXTURE);
    std::array<double, 4> e{q.corner[0].x, q.corner[0].y, q.corner[0].x, q.corner[0].y};
    for (const QuadVertex& c : q.corner) {
        e[0] = std::min<double>(e[0], c.x);
        e[1] = std::min<double>(e[1], c.y);
        e[2] = std::max<double>(e[2], c.x);
        e[3] = std::max<double>(e[3], c.y);
    }
    return e;
}

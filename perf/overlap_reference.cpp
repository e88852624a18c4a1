// Brute-force overlap: per pixel, an edge-function inside test with the top-left rule on corners
// snapped to 1/256 pixel, then the texel under the pixel centre from the inverse transform.
#include "perf/overlap_reference.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/gfx2d/quad_transform.h"

namespace {

constexpr double kGrid = 256.0;  // subpixel steps per pixel

struct SnappedQuad {
    std::int64_t x[4];
    std::int64_t y[4];
    std::int64_t sign;                // +1 or -1: the sign every edge function takes inside
    double left, top, right, bottom;  // float extent of the corners, in pixels
    CosSin rotation;
    double originX, originY, scaleX, scaleY;
    int width, height;
    const std::uint8_t* opaque;
};

bool MakeQuad(const OpaqueMaskView& mask, const OverlapPlacement& at, SnappedQuad& q) {
    if (mask.width <= 0 || mask.height <= 0 || at.scaleX == 0 || at.scaleY == 0) return false;
    const ImageToScreen t = MakeImageToScreen(at.x, at.y, at.rotation, at.scaleX, at.scaleY);
    const ScreenQuad corners = TransformRect(t, 0, 0, mask.width, mask.height, kWholeTexture);
    for (int k = 0; k < 4; ++k) {
        const double cx = corners.corner[k].x;
        const double cy = corners.corner[k].y;
        if (!std::isfinite(cx) || !std::isfinite(cy) || std::fabs(cx) > kOverlapCoordinateLimit ||
            std::fabs(cy) > kOverlapCoordinateLimit) {
            return false;
        }
        q.x[k] = static_cast<std::int64_t>(std::floor(cx * kGrid + 0.5));
        q.y[k] = static_cast<std::int64_t>(std::floor(cy * kGrid + 0.5));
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
    q.width = mask.width;
    q.height = mask.height;
    q.opaque = mask.opaque;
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
bool OpaqueAt(const SnappedQuad& q, std::int64_t i, std::int64_t j) {
    const double dx = static_cast<double>(i) + 0.5 - q.originX;
    const double dy = static_cast<double>(j) + 0.5 - q.originY;
    const double u = (q.rotation.c * dx + q.rotation.s * dy) / q.scaleX;
    const double v = (q.rotation.c * dy - q.rotation.s * dx) / q.scaleY;
    const int column = std::clamp(static_cast<int>(std::floor(u)), 0, q.width - 1);
    const int row = std::clamp(static_cast<int>(std::floor(v)), 0, q.height - 1);
    return q.opaque[static_cast<std::size_t>(row) * q.width + column] != 0;
}

}  // namespace

bool ImagesOverlapBruteForce(const OpaqueMaskView& first, const OverlapPlacement& firstAt,
                             const OpaqueMaskView& second, const OverlapPlacement& secondAt) {
    SnappedQuad a;
    SnappedQuad b;
    if (!MakeQuad(first, firstAt, a) || !MakeQuad(second, secondAt, b)) return false;
    // Every pixel whose centre could lie in both quads, with a pixel to spare on each side.
    const auto left = static_cast<std::int64_t>(std::floor(std::max(a.left, b.left))) - 1;
    const auto right = static_cast<std::int64_t>(std::ceil(std::min(a.right, b.right))) + 1;
    const auto top = static_cast<std::int64_t>(std::floor(std::max(a.top, b.top))) - 1;
    const auto bottom = static_cast<std::int64_t>(std::ceil(std::min(a.bottom, b.bottom))) + 1;
    for (std::int64_t j = top; j <= bottom; ++j) {
        for (std::int64_t i = left; i <= right; ++i) {
            if (Covers(a, i, j) && Covers(b, i, j) && OpaqueAt(a, i, j) && OpaqueAt(b, i, j)) return true;
        }
    }
    return false;
}

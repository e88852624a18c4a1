// The overlap test: exact integer coverage on the snapped quads, row spans from edges walked down the
// rows, and an incremental inverse map along each span. Only pixels inside both quads reach the masks.
#include "platform/image_overlap.h"

#include <algorithm>
#include <cmath>

#include "platform/quad_transform.h"

namespace {

// Subpixel grid the corners are snapped to, and a pixel centre's offset on it.
constexpr std::int64_t kSubpixel = 256;
constexpr std::int64_t kHalfPixel = kSubpixel / 2;

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {  // b > 0
    std::int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

std::int64_t CeilDiv(std::int64_t a, std::int64_t b) {
    return -FloorDiv(-a, b);
}

// One directed edge of the quad, oriented so that the inside has a positive edge function
// E(P) = dx * (P.y - ay) - dy * (P.x - ax), all in subpixel units.
struct Edge {
    std::int64_t dx, dy;
    std::int64_t ax, ay;
    std::int64_t threshold;  // E must reach this: 0 on a top or left edge, 1 on the others
};

// The edge function less the edge's threshold at the centre of pixel (0, row): pixel i of the row is
// inside the edge when this reaches kSubpixel * dy * i. It grows by kSubpixel * dx per row.
std::int64_t RowStart(const Edge& e, std::int64_t row) {
    return e.dx * (row * kSubpixel + kHalfPixel - e.ay) - e.dy * (kHalfPixel - e.ax) - e.threshold;
}

// Walks a sloped edge down the rows. Its bound on the row's pixels is floor(n / divisor), with
// divisor = kSubpixel * |dy| (the last pixel inside when dy > 0, minus the first when dy < 0); it is
// kept as a quotient and remainder that each row only adds to: exact, and no division per row.
struct BoundWalker {
    std::int64_t quotient, remainder, divisor, quotientStep, remainderStep;

    void Start(std::int64_t n, std::int64_t nStep, std::int64_t d) {
        divisor = d;
        quotient = FloorDiv(n, d);
        remainder = n - quotient * d;
        quotientStep = FloorDiv(nStep, d);
        remainderStep = nStep - quotientStep * d;
    }

    void NextRow() {
        quotient += quotientStep;
        remainder += remainderStep;
        if (remainder >= divisor) {
            remainder -= divisor;
            ++quotient;
        }
    }
};

// A horizontal edge decides whole rows: narrows [top, bottom] to the rows inside it.
void ClipRows(const Edge& e, std::int64_t& top, std::int64_t& bottom) {
    const std::int64_t n = RowStart(e, top);
    const std::int64_t step = kSubpixel * e.dx;
    if (step > 0) {
        if (n < 0) top += CeilDiv(-n, step);
    } else if (step < 0) {
        bottom = std::min(bottom, top + FloorDiv(n, -step));
    } else if (n < 0) {
        bottom = top - 1;
    }
}

struct PreparedImage {
    Edge edge[4];
    std::int64_t left, right, top, bottom;  // pixels whose centres lie in the quad's bounding box
    double originX, originY;
    double uPerX, uPerY, vPerX, vPerY;  // inverse map: u = uPerX * (X - originX) + uPerY * (Y - originY)
    int width, height;
    const std::uint8_t* opaque;
};

bool Snap(float value, std::int64_t& snapped) {
    double v = value;
    if (!(std::fabs(v) <= kOverlapCoordinateLimit)) return false;  // also rejects NaN
    snapped = static_cast<std::int64_t>(std::floor(v * static_cast<double>(kSubpixel) + 0.5));
    return true;
}

bool Prepare(const OpaqueMaskView& mask, const OverlapPlacement& at, PreparedImage& out) {
    if (mask.width <= 0 || mask.height <= 0 || at.scaleX == 0 || at.scaleY == 0) return false;
    const ImageToScreen t = MakeImageToScreen(at.x, at.y, at.rotation, at.scaleX, at.scaleY);
    const ScreenQuad quad = TransformRect(t, 0, 0, mask.width, mask.height, kWholeTexture);

    std::int64_t cx[4];
    std::int64_t cy[4];
    for (int k = 0; k < 4; ++k) {
        if (!Snap(quad.corner[k].x, cx[k]) || !Snap(quad.corner[k].y, cy[k])) return false;
    }
    std::int64_t twiceArea = 0;
    for (int k = 0; k < 4; ++k) twiceArea += cx[k] * cy[(k + 1) % 4] - cx[(k + 1) % 4] * cy[k];
    if (twiceArea == 0) return false;
    // A mirrored placement (negative scale) winds the other way; flipping its edges keeps "inside"
    // positive, and the top-left classification below assumes that orientation.
    const std::int64_t orientation = twiceArea > 0 ? 1 : -1;
    for (int k = 0; k < 4; ++k) {
        Edge& e = out.edge[k];
        e.ax = cx[k];
        e.ay = cy[k];
        e.dx = orientation * (cx[(k + 1) % 4] - cx[k]);
        e.dy = orientation * (cy[(k + 1) % 4] - cy[k]);
        const bool topLeft = e.dy < 0 || (e.dy == 0 && e.dx > 0);
        e.threshold = topLeft ? 0 : 1;
    }

    const auto [minX, maxX] = std::minmax({cx[0], cx[1], cx[2], cx[3]});
    const auto [minY, maxY] = std::minmax({cy[0], cy[1], cy[2], cy[3]});
    out.left = CeilDiv(minX - kHalfPixel, kSubpixel);
    out.right = FloorDiv(maxX - kHalfPixel, kSubpixel);
    out.top = CeilDiv(minY - kHalfPixel, kSubpixel);
    out.bottom = FloorDiv(maxY - kHalfPixel, kSubpixel);

    // The rotation is orthonormal, so the inverse is its transpose divided by the scales.
    out.originX = t.originX;
    out.originY = t.originY;
    out.uPerX = t.cosA / t.scaleX;
    out.uPerY = t.sinA / t.scaleX;
    out.vPerX = -t.sinA / t.scaleY;
    out.vPerY = t.cosA / t.scaleY;
    out.width = mask.width;
    out.height = mask.height;
    out.opaque = mask.opaque;
    return true;
}

// floor(t) clamped into 0..size-1: a covered pixel centre can map a hair outside the image because
// the quad's corners were rounded and snapped. Truncation already gives 0 for -1 < t < 0, and the
// integer clamp compiles to conditional moves instead of branches.
inline int TexelIndex(double t, int size) {
    return std::clamp(static_cast<int>(t), 0, size - 1);
}

bool SpanHasCommonOpaque(const PreparedImage& a, const PreparedImage& b, std::int64_t row, std::int64_t lo,
                         std::int64_t hi) {
    const double x = static_cast<double>(lo) + 0.5;
    const double y = static_cast<double>(row) + 0.5;
    double ua = a.uPerX * (x - a.originX) + a.uPerY * (y - a.originY);
    double va = a.vPerX * (x - a.originX) + a.vPerY * (y - a.originY);
    double ub = b.uPerX * (x - b.originX) + b.uPerY * (y - b.originY);
    double vb = b.vPerX * (x - b.originX) + b.vPerY * (y - b.originY);
    for (std::int64_t i = lo; i <= hi; ++i) {
        const int texelA = TexelIndex(va, a.height) * a.width + TexelIndex(ua, a.width);
        if (a.opaque[texelA] != 0) {
            const int texelB = TexelIndex(vb, b.height) * b.width + TexelIndex(ub, b.width);
            if (b.opaque[texelB] != 0) return true;
        }
        ua += a.uPerX;
        va += a.vPerX;
        ub += b.uPerX;
        vb += b.vPerX;
    }
    return false;
}

}  // namespace

bool ImagesOverlap(const OpaqueMaskView& first, const OverlapPlacement& firstAt, const OpaqueMaskView& second,
                   const OverlapPlacement& secondAt) {
    PreparedImage a;
    PreparedImage b;
    if (!Prepare(first, firstAt, a) || !Prepare(second, secondAt, b)) return false;

    const std::int64_t left = std::max(a.left, b.left);
    const std::int64_t right = std::min(a.right, b.right);
    std::int64_t top = std::max(a.top, b.top);
    std::int64_t bottom = std::min(a.bottom, b.bottom);
    const Edge* edges[8];
    for (int k = 0; k < 4; ++k) {
        edges[k] = &a.edge[k];
        edges[4 + k] = &b.edge[k];
    }
    for (const Edge* e : edges) {
        if (e->dy == 0) ClipRows(*e, top, bottom);
    }
    if (left > right || top > bottom) return false;

    // Edges going down bound each row's span on the right, edges going up on the left.
    BoundWalker rightBounds[8];
    BoundWalker leftBounds[8];
    int rightCount = 0;
    int leftCount = 0;
    for (const Edge* e : edges) {
        if (e->dy > 0)
            rightBounds[rightCount++].Start(RowStart(*e, top), kSubpixel * e->dx, kSubpixel * e->dy);
        if (e->dy < 0)
            leftBounds[leftCount++].Start(RowStart(*e, top), kSubpixel * e->dx, -kSubpixel * e->dy);
    }
    for (std::int64_t row = top; row <= bottom; ++row) {
        std::int64_t lo = left;
        std::int64_t hi = right;
        for (int k = 0; k < rightCount; ++k) hi = std::min(hi, rightBounds[k].quotient);
        for (int k = 0; k < leftCount; ++k) lo = std::max(lo, -leftBounds[k].quotient);
        if (lo <= hi && SpanHasCommonOpaque(a, b, row, lo, hi)) return true;
        for (int k = 0; k < rightCount; ++k) rightBounds[k].NextRow();
        for (int k = 0; k < leftCount; ++k) leftBounds[k].NextRow();
    }
    return false;
}

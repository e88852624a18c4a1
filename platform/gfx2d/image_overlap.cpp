// The overlap test: exact integer coverage on the snapped quads, row spans from edges walked down the
// rows, and an incremental inverse map along each span. Only pixels inside both quads reach the masks,
// and of those only the ones that can map into each image's opaque outline (a conservative octagon).
// When one image has few opaque texels, the test walks those texels' footprints instead: its cost is
// then bounded by the opaque content, however large the images or their overlap.
#include "platform/gfx2d/image_overlap.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/gfx2d/quad_transform.h"

// The sparse walk is the rare path: kept out of line so that it does not crowd the span walk's
// registers and code.
#if defined(_MSC_VER)
#define OVERLAP_NOINLINE __declspec(noinline)
#else
#define OVERLAP_NOINLINE __attribute__((noinline))
#endif

namespace {

// Subpixel grid the corners are snapped to, and a pixel centre's offset on it.
constexpr std::int64_t SUBPIXEL = 256;
constexpr std::int64_t HALF_PIXEL = SUBPIXEL / 2;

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
// inside the edge when this reaches SUBPIXEL * dy * i. It grows by SUBPIXEL * dx per row.
std::int64_t RowStart(const Edge& e, std::int64_t row) {
    return e.dx * (row * SUBPIXEL + HALF_PIXEL - e.ay) - e.dy * (HALF_PIXEL - e.ax) - e.threshold;
}

// Walks a sloped edge down the rows. Its bound on the row's pixels is floor(n / divisor), with
// divisor = SUBPIXEL * |dy| (the last pixel inside when dy > 0, minus the first when dy < 0); it is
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
    const std::int64_t step = SUBPIXEL * e.dx;
    if (step > 0) {
        if (n < 0) top += CeilDiv(-n, step);
    } else if (step < 0) {
        bottom = std::min(bottom, top + FloorDiv(n, -step));
    } else if (n < 0) {
        bottom = top - 1;
    }
}

// Slack, in texels, for the rounding of the inverse map: far larger than its error, far smaller than
// a texel, so the outline never drops a pixel the span walk would find opaque.
constexpr double OUTLINE_SLACK = 1.0 / 1024.0;
constexpr double OPEN = 1e300;
// Candidate boxes of at most this many pixels skip the outlines: narrowing each row costs more than
// walking it there.
constexpr std::int64_t OUTLINE_MIN_PIXELS = 2048;

OpaqueOutline OutlineOf(int width, int height, const std::uint8_t* opaque, bool& empty) {
    OpaqueOutline o;
    int x0 = width, x1 = -1, y0 = -1, y1 = -1;
    int s0 = 0, s1 = 0, d0 = 0, d1 = 0;
    for (int r = 0; r < height; ++r) {
        const std::uint8_t* row = opaque + static_cast<std::size_t>(r) * width;
        int first = 0;
        while (first < width && row[first] == 0) ++first;
        if (first == width) continue;
        int last = width - 1;
        while (row[last] == 0) --last;
        if (y0 < 0) {
            y0 = r;
            s0 = first + r;
            s1 = last + r;
            d0 = first - r;
            d1 = last - r;
        }
        y1 = r;
        x0 = std::min(x0, first);
        x1 = std::max(x1, last);
        s0 = std::min(s0, first + r);
        s1 = std::max(s1, last + r);
        d0 = std::min(d0, first - r);
        d1 = std::max(d1, last - r);
    }
    empty = y0 < 0;
    if (empty) return o;
    // A texel index c inside 1..size-2 can only come from u in [c, c + 1); at the border the clamp
    // also maps everything beyond it there, so that side has no bound.
    const bool left = x0 > 0;
    const bool right = x1 < width - 1;
    const bool top = y0 > 0;
    const bool bottom = y1 < height - 1;
    o.uMin = left ? x0 - OUTLINE_SLACK : -OPEN;
    o.uMax = right ? x1 + 1 + OUTLINE_SLACK : OPEN;
    o.vMin = top ? y0 - OUTLINE_SLACK : -OPEN;
    o.vMax = bottom ? y1 + 1 + OUTLINE_SLACK : OPEN;
    o.closed = left && right && top && bottom;
    // Texel (c, r) spans c + r <= u + v < c + r + 2 and c - r - 1 < u - v < c - r + 1, once neither
    // index is clamped.
    o.sumMin = s0 - OUTLINE_SLACK;
    o.sumMax = s1 + 2 + OUTLINE_SLACK;
    o.diffMin = d0 - 1 - OUTLINE_SLACK;
    o.diffMax = d1 + 1 + OUTLINE_SLACK;
    return o;
}

struct PreparedImage {
    Edge edge[4];
    std::int64_t left, right, top, bottom;  // pixels whose centres lie in the quad's bounding box
    double originX, originY;
    double uPerX, uPerY, vPerX, vPerY;  // inverse map: u = uPerX * (X - originX) + uPerY * (Y - originY)
    int width, height;
    const std::uint8_t* opaque;
    const OverlapMask* mask;
    const Placement* at;  // the forward map, rebuilt only by the sparse walk
};

bool Snap(float value, std::int64_t& snapped) {
    double v = value;
    if (!(std::fabs(v) <= OVERLAP_COORDINATE_LIMIT)) return false;  // also rejects NaN
    snapped = static_cast<std::int64_t>(std::floor(v * static_cast<double>(SUBPIXEL) + 0.5));
    return true;
}

bool Prepare(const OverlapMask& mask, const Placement& at, PreparedImage& out) {
    if (mask.Width() <= 0 || mask.Height() <= 0 || at.scaleX == 0 || at.scaleY == 0) return false;
    const ImageToScreen t = MakeImageToScreen(at.x, at.y, at.rotation, at.scaleX, at.scaleY);
    const ScreenQuad quad = TransformRect(t, 0, 0, mask.Width(), mask.Height(), WHOLE_TEXTURE);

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
    out.left = CeilDiv(minX - HALF_PIXEL, SUBPIXEL);
    out.right = FloorDiv(maxX - HALF_PIXEL, SUBPIXEL);
    out.top = CeilDiv(minY - HALF_PIXEL, SUBPIXEL);
    out.bottom = FloorDiv(maxY - HALF_PIXEL, SUBPIXEL);

    // The rotation is orthonormal, so the inverse is its transpose divided by the scales.
    out.originX = t.originX;
    out.originY = t.originY;
    out.uPerX = t.cosA / t.scaleX;
    out.uPerY = t.sinA / t.scaleX;
    out.vPerX = -t.sinA / t.scaleY;
    out.vPerY = t.cosA / t.scaleY;
    out.width = mask.Width();
    out.height = mask.Height();
    out.opaque = mask.Texels();
    out.mask = &mask;
    out.at = &at;
    return true;
}

// Narrows the pixel box [left, right] x [top, bottom] to the screen box of the image's closed outline,
// mapped forward through the inverse of the inverse map, with a pixel to spare.
void ClipToOutlineBox(const PreparedImage& p, std::int64_t& left, std::int64_t& right, std::int64_t& top,
                      std::int64_t& bottom) {
    const OpaqueOutline& o = p.mask->Outline();
    if (!o.closed) return;
    const double det = p.uPerX * p.vPerY - p.uPerY * p.vPerX;
    if (!(std::fabs(det) > 0)) return;
    // The octagon's vertices: each corner of the u, v rectangle, or the two points where its
    // diagonal cut meets the rectangle's sides. A cut that would leave a side keeps its corner, which
    // only makes the box larger.
    double pu[8];
    double pv[8];
    int count = 0;
    const auto corner = [&](double cu, double cv, double du, double dv, bool cut) {
        // (du, dv): where the cut meets the horizontal side (v = cv) and the vertical side (u = cu).
        const bool inside = du >= o.uMin && du <= o.uMax && dv >= o.vMin && dv <= o.vMax;
        if (cut && inside) {
            pu[count] = du;
            pv[count++] = cv;
            pu[count] = cu;
            pv[count++] = dv;
        } else {
            pu[count] = cu;
            pv[count++] = cv;
        }
    };
    corner(o.uMin, o.vMin, o.sumMin - o.vMin, o.sumMin - o.uMin, o.uMin + o.vMin < o.sumMin);
    corner(o.uMax, o.vMax, o.sumMax - o.vMax, o.sumMax - o.uMax, o.uMax + o.vMax > o.sumMax);
    corner(o.uMax, o.vMin, o.diffMax + o.vMin, o.uMax - o.diffMax, o.uMax - o.vMin > o.diffMax);
    corner(o.uMin, o.vMax, o.diffMin + o.vMax, o.uMin - o.diffMin, o.uMin - o.vMax < o.diffMin);
    double minX = OPEN, maxX = -OPEN, minY = OPEN, maxY = -OPEN;
    for (int k = 0; k < count; ++k) {
        const double x = p.originX + (p.vPerY * pu[k] - p.uPerY * pv[k]) / det;
        const double y = p.originY + (p.uPerX * pv[k] - p.vPerX * pu[k]) / det;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    // Pixel centre i + 0.5 in [minX, maxX] means i in [minX - 0.5, maxX - 0.5].
    const auto clampFloor = [](double value, std::int64_t lo, std::int64_t hi) {
        return static_cast<std::int64_t>(
            std::floor(std::clamp(value, static_cast<double>(lo), static_cast<double>(hi))));
    };
    left = std::max(left, clampFloor(minX - 1.5, left - 1, right + 1));
    right = std::min(right, clampFloor(maxX + 0.5, left - 1, right + 1));
    top = std::max(top, clampFloor(minY - 1.5, top - 1, bottom + 1));
    bottom = std::min(bottom, clampFloor(maxY + 0.5, top - 1, bottom + 1));
}

// One side of an outline as a bound on a row's pixel centres: X >= at + perRow * Y (lower) or
// X <= at + perRow * Y (upper). A side nearly parallel to the rows bounds whole rows instead:
// g(X, Y) = gx * X + gy * Y + g0 >= 0 there.
struct RowBound {
    double at, perRow;
    double gx, gy, g0;
};

struct RowBounds {
    RowBound lower[16], upper[16], level[16];
    int lowerCount = 0, upperCount = 0, levelCount = 0;

    // Adds the half-plane fx * X + fy * Y + f0 >= 0.
    void Add(double fx, double fy, double f0) {
        constexpr double LEVEL = 1e-9;  // texels per pixel below which a side counts as level
        if (fx > LEVEL) {
            lower[lowerCount++] = {-f0 / fx, -fy / fx, 0, 0, 0};
        } else if (fx < -LEVEL) {
            upper[upperCount++] = {-f0 / fx, -fy / fx, 0, 0, 0};
        } else {
            level[levelCount++] = {0, 0, fx, fy, f0};
        }
    }

    // The bounds lo <= f <= hi on f = fx * X + fy * Y + f0, open sides skipped.
    void AddRange(double fx, double fy, double f0, double lo, double hi) {
        if (lo > -OPEN) Add(fx, fy, f0 - lo);
        if (hi < OPEN) Add(-fx, -fy, hi - f0);
    }

    void AddOutline(const PreparedImage& p) {
        const OpaqueOutline& o = p.mask->Outline();
        // u = uPerX * X + uPerY * Y + u0, likewise v.
        const double u0 = -p.uPerX * p.originX - p.uPerY * p.originY;
        const double v0 = -p.vPerX * p.originX - p.vPerY * p.originY;
        AddRange(p.uPerX, p.uPerY, u0, o.uMin, o.uMax);
        AddRange(p.vPerX, p.vPerY, v0, o.vMin, o.vMax);
        if (o.closed) {
            AddRange(p.uPerX + p.vPerX, p.uPerY + p.vPerY, u0 + v0, o.sumMin, o.sumMax);
            AddRange(p.uPerX - p.vPerX, p.uPerY - p.vPerY, u0 - v0, o.diffMin, o.diffMax);
        }
    }

    // Narrows [lo, hi] to the row's pixels that can lie inside every outline, with a pixel to spare.
    void Narrow(std::int64_t row, std::int64_t& lo, std::int64_t& hi) const {
        const double y = static_cast<double>(row) + 0.5;
        const double loX = static_cast<double>(lo) + 0.5;
        const double hiX = static_cast<double>(hi) + 0.5;
        for (int k = 0; k < levelCount; ++k) {
            const RowBound& b = level[k];
            if (b.gx * loX + b.gy * y + b.g0 < 0 && b.gx * hiX + b.gy * y + b.g0 < 0) {
                hi = lo - 1;
                return;
            }
        }
        double xMin = loX;
        double xMax = hiX;
        for (int k = 0; k < lowerCount; ++k) xMin = std::max(xMin, lower[k].at + lower[k].perRow * y);
        for (int k = 0; k < upperCount; ++k) xMax = std::min(xMax, upper[k].at + upper[k].perRow * y);
        if (xMin > xMax) {
            hi = lo - 1;
            return;
        }
        // Both now lie in [loX, hiX], so the conversions stay in range.
        lo = std::max(lo, static_cast<std::int64_t>(std::floor(xMin - 1.5)));
        hi = std::min(hi, static_cast<std::int64_t>(std::floor(xMax + 0.5)));
    }
};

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

// Whether the pixel centre (px, py), in subpixel units, is inside all four edges of a quad.
inline bool Inside(const Edge (&edge)[4], std::int64_t px, std::int64_t py) {
    for (const Edge& e : edge) {
        if (e.dx * (py - e.ay) - e.dy * (px - e.ax) < e.threshold) return false;
    }
    return true;
}

// The texel under the pixel centre (x, y), as a row-major index; by the same inverse map as the spans.
inline int TexelAt(const PreparedImage& p, double x, double y) {
    const double dx = x - p.originX;
    const double dy = y - p.originY;
    const double u = p.uPerX * dx + p.uPerY * dy;
    const double v = p.vPerX * dx + p.vPerY * dy;
    return TexelIndex(v, p.height) * p.width + TexelIndex(u, p.width);
}

// How far, in pixels, the snapped quad strays from the exact image rectangle (float corners, then
// the subpixel grid). Each corner moved at most this far, so by convexity did every point of the
// quad: a pixel that shows a texel lies within this of the texel's exact footprint, even where the
// lookup clamps at the border.
double QuadSlack(const PreparedImage& p, const ImageToScreen& t) {
    const double exactU[4] = {0, static_cast<double>(p.width), static_cast<double>(p.width), 0};
    const double exactV[4] = {0, 0, static_cast<double>(p.height), static_cast<double>(p.height)};
    double slack = 0;
    for (int k = 0; k < 4; ++k) {
        const double x = t.originX + t.xAxisX * exactU[k] + t.yAxisX * exactV[k];
        const double y = t.originY + t.xAxisY * exactU[k] + t.yAxisY * exactV[k];
        slack = std::max({slack, std::fabs(static_cast<double>(p.edge[k].ax) / SUBPIXEL - x),
                          std::fabs(static_cast<double>(p.edge[k].ay) / SUBPIXEL - y)});
    }
    return slack;
}

// Half the width and height of the screen box around one texel's footprint, with a pixel to spare
// for the rounding of pixel centres, and the quad's slack.
void FootprintHalfExtent(const PreparedImage& p, const ImageToScreen& t, double& halfX, double& halfY) {
    const double slack = QuadSlack(p, t);
    halfX = 0.5 * (std::fabs(t.xAxisX) + std::fabs(t.yAxisX)) + 1 + slack;
    halfY = 0.5 * (std::fabs(t.xAxisY) + std::fabs(t.yAxisY)) + 1 + slack;
}

// The sparse way to the same answer: for each opaque texel of `walked`, the pixels of the candidate
// box that show it (inside its quad, mapped back to it) are probed in `other`. A pixel that shows an
// opaque texel of `walked` shows exactly one, so every pixel the span walk would find is probed once.
OVERLAP_NOINLINE bool SparseTexelsMeetOpaque(const PreparedImage& walked, const PreparedImage& other,
                                             std::int64_t left, std::int64_t right, std::int64_t top,
                                             std::int64_t bottom) {
    const Placement& at = *walked.at;
    const ImageToScreen t = MakeImageToScreen(at.x, at.y, at.rotation, at.scaleX, at.scaleY);
    double halfX = 0;
    double halfY = 0;
    FootprintHalfExtent(walked, t, halfX, halfY);
    // Pixel centres i + 0.5 within [centre - half, centre + half]; a box entirely outside the
    // candidate box is skipped before any conversion, so the casts below stay in range.
    const double boxLeft = static_cast<double>(left) + 0.5 - halfX;
    const double boxRight = static_cast<double>(right) + 0.5 + halfX;
    const double boxTop = static_cast<double>(top) + 0.5 - halfY;
    const double boxBottom = static_cast<double>(bottom) + 0.5 + halfY;
    for (const std::uint32_t index : walked.mask->SparseTexels()) {
        const double u = static_cast<double>(index % static_cast<std::uint32_t>(walked.width)) + 0.5;
        const double v = static_cast<double>(index / static_cast<std::uint32_t>(walked.width)) + 0.5;
        const double centreX = t.originX + t.xAxisX * u + t.yAxisX * v;
        const double centreY = t.originY + t.xAxisY * u + t.yAxisY * v;
        if (!(centreX >= boxLeft && centreX <= boxRight && centreY >= boxTop && centreY <= boxBottom))
            continue;
        const std::int64_t i0 = std::max(left, static_cast<std::int64_t>(std::ceil(centreX - halfX - 0.5)));
        const std::int64_t i1 = std::min(right, static_cast<std::int64_t>(std::floor(centreX + halfX - 0.5)));
        const std::int64_t j0 = std::max(top, static_cast<std::int64_t>(std::ceil(centreY - halfY - 0.5)));
        const std::int64_t j1 =
            std::min(bottom, static_cast<std::int64_t>(std::floor(centreY + halfY - 0.5)));
        for (std::int64_t j = j0; j <= j1; ++j) {
            const double y = static_cast<double>(j) + 0.5;
            const std::int64_t py = j * SUBPIXEL + HALF_PIXEL;
            for (std::int64_t i = i0; i <= i1; ++i) {
                const std::int64_t px = i * SUBPIXEL + HALF_PIXEL;
                if (!Inside(walked.edge, px, py)) continue;
                const double x = static_cast<double>(i) + 0.5;
                if (TexelAt(walked, x, y) != static_cast<int>(index)) continue;
                if (Inside(other.edge, px, py) && other.opaque[TexelAt(other, x, y)] != 0) return true;
            }
        }
    }
    return false;
}

// Weight of one probe of the sparse walk against one pixel of the span walk: a probe makes up to two
// inside tests and two inverse maps where a span pixel makes two additions and a lookup or two. Only
// the order of magnitude matters: the choice is between costs that differ by factors of hundreds.
constexpr double PROBE_COST = 3.0;

// The probes walking `p`'s listed texels would take; infinite when it keeps no list.
double SparseWalkCost(const PreparedImage& p) {
    const auto& texels = p.mask->SparseTexels();
    if (texels.empty()) return OPEN;
    const ImageToScreen t = MakeImageToScreen(p.at->x, p.at->y, p.at->rotation, p.at->scaleX, p.at->scaleY);
    double halfX = 0;
    double halfY = 0;
    FootprintHalfExtent(p, t, halfX, halfY);
    return PROBE_COST * static_cast<double>(texels.size()) * (2 * halfX + 1) * (2 * halfY + 1);
}

}  // namespace

OverlapMask::OverlapMask(int width, int height, std::vector<std::uint8_t> opaque)
    : opaque_(std::move(opaque)) {
    if (width <= 0 || height <= 0) {
        opaque_.clear();
        return;
    }
    const std::size_t total = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (opaque_.size() != total) {
        throw std::invalid_argument("a " + std::to_string(width) + " x " + std::to_string(height) +
                                    " collision mask needs " + std::to_string(total) + " bytes, not " +
                                    std::to_string(opaque_.size()));
    }
    width_ = width;
    height_ = height;
    for (std::uint8_t& texel : opaque_) {
        texel = texel != 0 ? 1 : 0;
        opaqueCount_ += texel;
    }
    if (opaqueCount_ == 0) return;
    bool empty = false;
    outline_ = OutlineOf(width_, height_, opaque_.data(), empty);
    if (static_cast<std::size_t>(opaqueCount_) <= total / SPARSE_TEXEL_RATIO &&
        total <= std::numeric_limits<std::uint32_t>::max()) {
        sparse_.reserve(static_cast<std::size_t>(opaqueCount_));
        for (std::size_t i = 0; i < total; ++i) {
            if (opaque_[i] != 0) sparse_.push_back(static_cast<std::uint32_t>(i));
        }
    }
}

OverlapMask OverlapMask::FromAlpha(const RgbaImage& image) {
    const std::size_t total = static_cast<std::size_t>(std::max(image.width, 0)) * std::max(image.height, 0);
    std::vector<std::uint8_t> opaque(std::min(total, image.pixels.size() / 4));
    for (std::size_t i = 0; i < opaque.size(); ++i) opaque[i] = image.pixels[i * 4 + 3] >= 128 ? 1 : 0;
    return OverlapMask(image.width, image.height, std::move(opaque));
}

bool ImagesOverlap(const OverlapMask& first, const Placement& firstAt, const OverlapMask& second,
                   const Placement& secondAt) {
    if (first.OpaqueCount() == 0 || second.OpaqueCount() == 0) return false;
    PreparedImage a;
    PreparedImage b;
    if (!Prepare(first, firstAt, a) || !Prepare(second, secondAt, b)) return false;

    std::int64_t left = std::max(a.left, b.left);
    std::int64_t right = std::min(a.right, b.right);
    std::int64_t top = std::max(a.top, b.top);
    std::int64_t bottom = std::min(a.bottom, b.bottom);
    if (left > right || top > bottom) return false;
    // Narrowing rows by the outlines costs more than it saves on small candidate boxes (sprites near
    // their natural size), which are walked as they are.
    const bool useOutlines = (right - left + 1) * (bottom - top + 1) > OUTLINE_MIN_PIXELS;
    if (useOutlines) {
        ClipToOutlineBox(a, left, right, top, bottom);
        ClipToOutlineBox(b, left, right, top, bottom);
    }
    const Edge* edges[8];
    for (int k = 0; k < 4; ++k) {
        edges[k] = &a.edge[k];
        edges[4 + k] = &b.edge[k];
    }
    for (const Edge* e : edges) {
        if (e->dy == 0) ClipRows(*e, top, bottom);
    }
    if (left > right || top > bottom) return false;

    // Few opaque texels: walk them rather than the pixels the quads share. Small boxes are walked as
    // they are: there the choice would cost more than it could save.
    if (useOutlines) {
        const double scanCost = static_cast<double>(right - left + 1) * static_cast<double>(bottom - top + 1);
        const double walkA = SparseWalkCost(a);
        const double walkB = SparseWalkCost(b);
        if (std::min(walkA, walkB) < scanCost) {
            return walkA <= walkB ? SparseTexelsMeetOpaque(a, b, left, right, top, bottom)
                                  : SparseTexelsMeetOpaque(b, a, left, right, top, bottom);
        }
    }

    // Edges going down bound each row's span on the right, edges going up on the left.
    BoundWalker rightBounds[8];
    BoundWalker leftBounds[8];
    int rightCount = 0;
    int leftCount = 0;
    for (const Edge* e : edges) {
        if (e->dy > 0) rightBounds[rightCount++].Start(RowStart(*e, top), SUBPIXEL * e->dx, SUBPIXEL * e->dy);
        if (e->dy < 0) leftBounds[leftCount++].Start(RowStart(*e, top), SUBPIXEL * e->dx, -SUBPIXEL * e->dy);
    }
    RowBounds outlines;
    if (useOutlines) {
        outlines.AddOutline(a);
        outlines.AddOutline(b);
    }
    for (std::int64_t row = top; row <= bottom; ++row) {
        std::int64_t lo = left;
        std::int64_t hi = right;
        for (int k = 0; k < rightCount; ++k) hi = std::min(hi, rightBounds[k].quotient);
        for (int k = 0; k < leftCount; ++k) lo = std::max(lo, -leftBounds[k].quotient);
        if (useOutlines && lo <= hi) outlines.Narrow(row, lo, hi);
        if (lo <= hi && SpanHasCommonOpaque(a, b, row, lo, hi)) return true;
        for (int k = 0; k < rightCount; ++k) rightBounds[k].NextRow();
        for (int k = 0; k < leftCount; ++k) leftBounds[k].NextRow();
    }
    return false;
}

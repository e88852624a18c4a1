// The pixel-accurate overlap test of two transformed images: do an opaque texel of each land on the
// same screen pixel? "Lands on" follows the rasterisation rule the drivers draw by.
//
// Rule, for one image placed by ImageToScreen (quad_transform.h):
// - The quad's corners are the float corners the driver receives, snapped to 1/256 pixel (the
//   rasteriser's subpixel grid), which keeps every inside test exact in 64-bit integers.
// - Screen pixel (i, j) is covered when its centre (i + 0.5, j + 0.5) is inside the snapped quad;
//   a centre exactly on an edge counts only for a top or left edge (y down), so two quads sharing
//   an edge never both cover a pixel on it.
// - A covered pixel shows texel (floor(u), floor(v)), clamped into the image, where (u, v) is the
//   pixel centre mapped back, in double precision, through the inverse of the image-to-screen map.
// - Pixels count wherever they are: the test is not clipped to the window.
// - Scale 0, an empty image, or a corner that is not finite or lies beyond OVERLAP_COORDINATE_LIMIT
//   pixels from the origin covers nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/platform.h"
#include "platform/image/rgba_image.h"

inline constexpr double OVERLAP_COORDINATE_LIMIT = 1048576.0;  // 2^20 pixels keeps edge sums in 64 bits

// A convex outline around an image's opaque texels, in unclamped texel coordinates (u, v): every
// pixel whose texel is opaque maps inside it. Bounds on u, v, u + v and u - v; a side stays open
// (infinite) where opaque texels touch the image's border, because the texel lookup clamps there.
struct OpaqueOutline {
    bool closed = false;  // all four u and v bounds finite
    double uMin = 0, uMax = 0, vMin = 0, vMax = 0;
    double sumMin = 0, sumMax = 0, diffMin = 0, diffMax = 0;  // u + v and u - v, when closed
};

// An image's collision data. Everything that depends on the image alone is derived here, once, when
// the image is loaded: the test itself then only pays for the placements.
class OverlapMask {
public:
    OverlapMask() = default;
    // `opaque`: width * height bytes, rows from the top, non-zero where the texel is opaque.
    OverlapMask(int width, int height, std::vector<std::uint8_t> opaque);
    // Opaque where the alpha is at least 128, the threshold BLEND_MASK draws by.
    static OverlapMask FromAlpha(const RgbaImage& image);

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Opaque(int x, int y) const { return opaque_[static_cast<std::size_t>(y) * width_ + x] != 0; }
    // 1 where opaque, 0 elsewhere, row-major.
    const std::uint8_t* Texels() const { return opaque_.data(); }
    std::int64_t OpaqueCount() const { return opaqueCount_; }
    const OpaqueOutline& Outline() const { return outline_; }
    // The opaque texels as row-major indices, kept when they are few (at most one texel in
    // SPARSE_TEXEL_RATIO): then a test may walk them instead of the pixels the two images share.
    // Empty when there are too many, or none.
    const std::vector<std::uint32_t>& SparseTexels() const { return sparse_; }

    static constexpr int SPARSE_TEXEL_RATIO = 16;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> opaque_;
    std::int64_t opaqueCount_ = 0;
    OpaqueOutline outline_;
    std::vector<std::uint32_t> sparse_;
};

// True when some screen pixel is covered by an opaque texel of both placed images. Keeps no state:
// each call costs the same whatever came before.
bool ImagesOverlap(const OverlapMask& first, const Placement& firstAt, const OverlapMask& second,
                   const Placement& secondAt);

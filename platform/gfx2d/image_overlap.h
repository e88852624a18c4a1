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
// - Scale 0, an empty image, or a corner that is not finite or lies beyond kOverlapCoordinateLimit
//   pixels from the origin covers nothing.
#pragma once

#include <cstdint>

inline constexpr double kOverlapCoordinateLimit = 1048576.0;  // 2^20 pixels keeps edge sums in 64 bits

// An image's collision data: 1 where the texel is opaque (alpha >= 128), row-major.
struct OpaqueMaskView {
    int width;
    int height;
    const std::uint8_t* opaque;
};

struct OverlapPlacement {
    float x, y;
    float rotation;  // degrees, clockwise
    float scaleX, scaleY;
};

// True when some screen pixel is covered by an opaque texel of both placed images. Keeps no state.
bool ImagesOverlap(const OpaqueMaskView& first, const OverlapPlacement& firstAt, const OpaqueMaskView& second,
                   const OverlapPlacement& secondAt);

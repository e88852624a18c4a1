// The map of a quad from screen pixels to texels, for drivers that find the texel under a pixel centre
// from the centre itself rather than from interpolated texture coordinates: a rasteriser that snaps
// corners to its sub-pixel grid interpolates coordinates that land a centre near a texel boundary on
// either side of it, where the reference takes the texel at or after it (nearest sampling).
#pragma once

#include "platform/gfx2d/render_driver.h"

// texel = origin + (toTexels[0] * x + toTexels[1] * y, toTexels[2] * x + toTexels[3] * y).
struct TexelMap {
    float toTexels[4];
    float origin[2];
};

// The quad is a parallelogram (corners 0, 1 and 3 fix it), u running from corner 0 to 1 and v from 0
// to 3, over a texture of width x height. A quad of no area covers no pixel centre: any map does.
inline TexelMap ScreenToTexels(const ScreenQuad& quad, int width, int height) {
    const QuadVertex& c0 = quad.corner[0];
    const QuadVertex& c1 = quad.corner[1];
    const QuadVertex& c3 = quad.corner[3];
    // p = c0 + s * (c1 - c0) + t * (c3 - c0); in double, so that the map is exact to float.
    const double ax = c1.x - c0.x, ay = c1.y - c0.y, bx = c3.x - c0.x, by = c3.y - c0.y;
    const double det = ax * by - bx * ay;
    if (det == 0.0) return TexelMap{{0, 0, 0, 0}, {0, 0}};
    // s = (by * dx - bx * dy) / det, t = (-ay * dx + ax * dy) / det, with d = p - c0.
    const double du = (static_cast<double>(c1.u) - c0.u) * width;
    const double dv = (static_cast<double>(c3.v) - c0.v) * height;
    const double sx = by / det, sy = -bx / det, tx = -ay / det, ty = ax / det;
    return TexelMap{{static_cast<float>(du * sx), static_cast<float>(du * sy), static_cast<float>(dv * tx),
                     static_cast<float>(dv * ty)},
                    {static_cast<float>(c0.u * static_cast<double>(width) - du * (sx * c0.x + sy * c0.y)),
                     static_cast<float>(c0.v * static_cast<double>(height) - dv * (tx * c0.x + ty * c0.y))}};
}

// A quad's corners as drivers that draw from vertex buffers store them, each carrying the quad's
// mode code for the dual-source programs, and the quad's two triangles for APIs without fans.
#pragma once

#include <cstdint>

#include "platform/gfx2d/render_driver.h"

struct ModeVertex {
    float x, y;            // screen pixels
    float u, v;            // texture coordinates, 0..1
    std::uint8_t r, g, b;  // the drawing colour
    std::uint8_t mode;     // QuadStates::vertexAlpha: the mode's code on the dual-source state, 255 elsewhere
};
static_assert(sizeof(ModeVertex) == 20, "the vertex layout the pipelines declare");

// Two triangles from the corners in ScreenQuad order, split along the 0-2 diagonal as the other
// drivers' fans and quads are.
inline constexpr std::uint16_t QUAD_TRIANGLE_INDICES[6] = {0, 1, 2, 0, 2, 3};

// The quad's four corners, in ScreenQuad order, from `out` on.
inline void WriteModeQuad(ModeVertex* out, const ScreenQuad& quad, Rgb8 colour, std::uint8_t mode) {
    for (const QuadVertex& corner : quad.corner)
        *out++ = ModeVertex{corner.x, corner.y, corner.u, corner.v, colour.r, colour.g, colour.b, mode};
}

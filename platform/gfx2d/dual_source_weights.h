// Every blend mode through one blend function (BLEND_STATES[DUAL_SOURCE_BLEND_STATE]), for drivers
// whose API offers dual-source blending (OpenGL 3.3, Vulkan's dualSrcBlend): a fragment program writes
// two colours and the blender combines them with the destination as result = colour0 * colour0.a +
// destination * colour1. The mode then travels with each vertex instead of being device state, so
// sprites of different modes follow each other with no state change between them.
#pragma once

#include <cstdint>
#include <iterator>

#include "platform/gfx2d/blend_states.h"
#include "platform/platform.h"

// How one mode sets the program's two outputs from the modulated texel m = texel * colour:
//   fragment discarded when m.a < alphaCut
//   colour0 = (m.rgb, alphaConstant + alphaFromTexel * m.a)
//   colour1 = keep + keepPerAlpha * m.a + source * m               (each channel)
// With the blend factors (source alpha, second source colour) the device then writes, per colour
// channel, m * colour0.a + destination * colour1. The products are the blender's, on the 8-bit
// colours, as in the fixed pipelines' modes, so the two give the same pixels. (The destination's
// alpha channel is not kept as a fixed blend would keep it: no mode reads it and no window shows it.)
struct DualSourceWeights {
    float alphaConstant;
    float alphaFromTexel;
    float alphaCut;
    float keep;
    float keepPerAlpha;
    float source;
};

// Indexed by blend mode number; row 0 (no mode) draws as BLEND_SOLID does.
inline constexpr DualSourceWeights DUAL_SOURCE_WEIGHTS[] = {
    {1, 0, -1, 0, 0, 0},    // (no mode 0, a code beyond the table): as BLEND_SOLID
    {1, 0, 0.5f, 0, 0, 0},  // BLEND_MASK: m where m.a >= 0.5, nothing elsewhere
    {1, 0, -1, 0, 0, 0},    // BLEND_SOLID: m
    {0, 1, -1, 1, -1, 0},   // BLEND_ALPHA: m * m.a + dst * (1 - m.a)
    {0, 1, -1, 1, 0, 0},    // BLEND_ADD: m * m.a + dst
    {0, 0, -1, 0, 0, 1},    // BLEND_MULTIPLY: dst * m
};
inline constexpr int DUAL_SOURCE_MODE_COUNT = 6;
static_assert(std::size(DUAL_SOURCE_WEIGHTS) == DUAL_SOURCE_MODE_COUNT, "one row per blend mode and row 0");
static_assert(DUAL_SOURCE_MODE_COUNT == BLEND_MULTIPLY + 1, "the table covers every blend mode");

// The byte a driver sends as the vertex colour's alpha to select a mode (the drawing colour's own
// alpha is always 255, so the program takes 1 for it): the mode's number, BLEND_SOLID's for a number
// outside the modes. The programs take row 0 for any code beyond the table.
constexpr std::uint8_t DualSourceModeCode(int blend) {
    return static_cast<std::uint8_t>(ClampBlendMode(blend));
}

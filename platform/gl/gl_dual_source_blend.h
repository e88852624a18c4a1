// Every blend mode through one blend function: a small GLSL program writes two colours per fragment
// and dual-source blending (GL 3.3 or ARB_blend_func_extended) combines them with the destination as
// result = colour0 * colour0.a + destination * colour1. The mode travels with each vertex instead of
// being device state, so sprites of different modes follow each other with no state change between
// them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/gl/gl_api.h"
#include "platform/platform.h"
#include "platform/gl/gl_context.h"

// How one mode sets the program's two outputs from the modulated texel m = texel * colour:
//   fragment discarded when m.a < alphaCut
//   colour0 = (m.rgb, alphaConstant + alphaFromTexel * m.a)
//   colour1 = keep + keepPerAlpha * m.a + source * m               (each channel)
// With glBlendFunc(GL_SRC_ALPHA, GL_SRC1_COLOR) the device then writes, per colour channel,
// m * colour0.a + destination * colour1. The products are the blender's, on the 8-bit colours, as in
// the fixed pipeline's modes, so the two give the same pixels. (The destination's alpha channel is
// not kept as the fixed pipeline would keep it: no mode reads it and the window does not show it.)
struct GlDualSourceWeights {
    float alphaConstant;
    float alphaFromTexel;
    float alphaCut;
    float keep;
    float keepPerAlpha;
    float source;
};

// Indexed by blend mode number; row 0 (no mode) draws as BLEND_SOLID does.
inline constexpr GlDualSourceWeights kGlDualSourceWeights[] = {
    {1, 0, -1, 0, 0, 0},    // (no mode 0): as BLEND_SOLID
    {1, 0, 0.5f, 0, 0, 0},  // BLEND_MASK: m where m.a >= 0.5, nothing elsewhere
    {1, 0, -1, 0, 0, 0},    // BLEND_SOLID: m
    {0, 1, -1, 1, -1, 0},   // BLEND_ALPHA: m * m.a + dst * (1 - m.a)
    {0, 1, -1, 1, 0, 0},    // BLEND_ADD: m * m.a + dst
    {0, 0, -1, 0, 0, 1},    // BLEND_MULTIPLY: dst * m
};
inline constexpr int kGlDualSourceModeCount = 6;

// The byte the driver sends as the vertex colour's alpha to select a mode (the drawing colour's own
// alpha is always 255, so the program takes 1 for it). Modes outside 1..5 select row 0. Inline: the
// driver sends one with every quad.
inline std::uint8_t GlDualSourceModeCode(int blend) {
    return static_cast<std::uint8_t>(blend >= BLEND_MASK && blend <= BLEND_MULTIPLY ? blend : 0);
}

// The shader sources, built from kGlDualSourceWeights (GLSL 1.30, compatibility profile: immediate-mode
// vertices, the fixed-function matrices through ftransform so positions match the fixed pipeline's).
std::string GlDualSourceVertexShader();
std::string GlDualSourceFragmentShader();

class GlDualSourceBlend {
public:
    // Checks the context (GL 3.3, or GL 3.0 with ARB_blend_func_extended, and a dual-source draw
    // buffer), loads the entry points and builds the program. Returns nullptr and says why when any
    // of that fails; leaves no GL error behind either way.
    static std::unique_ptr<GlDualSourceBlend> Create(GlContext& gl, std::string& whyNot);
    ~GlDualSourceBlend();
    GlDualSourceBlend(const GlDualSourceBlend&) = delete;
    GlDualSourceBlend& operator=(const GlDualSourceBlend&) = delete;

    // Binds the program and sets the one blend function. The fixed-function alpha test is turned off:
    // in a compatibility context it would still act on colour0's alpha; the program discards instead.
    void Apply() const;
    // Back to the fixed-function pipeline (program 0); blending and alpha test are left to the caller.
    void Release() const;

private:
    GlDualSourceBlend() = default;

    GLuint program_ = 0;
    GlUseProgramProc useProgram_ = nullptr;
    GlDeleteProgramProc deleteProgram_ = nullptr;
};

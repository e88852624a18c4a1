// Every blend mode through one blend function on OpenGL: a small GLSL program built from the weight
// table (gfx2d/dual_source_weights.h) and dual-source blending (GL 3.3 or ARB_blend_func_extended),
// glBlendFunc(GL_SRC_ALPHA, GL_SRC1_COLOR). The mode rides in the vertex colour's alpha.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/gfx2d/dual_source_weights.h"
#include "platform/gl/gl_api.h"
#include "platform/gl/gl_context.h"

// The shader sources, built from DUAL_SOURCE_WEIGHTS (GLSL 1.30, compatibility profile: immediate-mode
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

// The OpenGL reference: a frame's quads in one immediate-mode call per texture run, on the fixed
// pipeline for a frame of one mode and on the dual-source program for a frame of mixed modes, with the
// driver's own textures.
#include <cstdint>
#include <memory>
#include <string>

#include "perf/references/batched_reference.h"
#include "platform/gfx2d/blend_states.h"
#include "platform/gfx2d/native_device.h"
#include "platform/gl/gl_api.h"
#include "platform/gl/gl_context.h"
#include "platform/gl/gl_dual_source_blend.h"
#include "platform/platform.h"
#include "platform/platform_error.h"

namespace {

// The fixed-pipeline state of one mode, as the driver sets it when it switches states. The alpha
// test's reference is set here too: the driver sets it once, and the reference must not rely on that.
void SetFixedBlend(int mode) {
    GlApplyBlendState(BLEND_STATES[ClampBlendMode(mode)]);
    glAlphaFunc(GL_GEQUAL, 0.5f);
}

class BatchedGlReference final : public BatchedReference {
public:
    BatchedGlReference(RenderDriver& driver, GlContext& gl, GlReferenceBlend blend, std::size_t capacity)
        : BatchedReference(driver, capacity), blend_(blend) {
        std::string whyNot;
        dualSource_ = GlDualSourceBlend::Create(gl, whyNot);
        // A missing program is fatal here only when every frame is to use it; otherwise
        // construction succeeds and BeginBatch throws at the first mixed frame.
        if (dualSource_ == nullptr && blend_ == GlReferenceBlend::DualSource)
            throw PlatformError("the batched reference cannot use the dual-source program: " + whyNot);
    }

private:
    bool BeginBatch(std::span<const RecordedQuad> /*quads*/, int blend) override {
        useProgram_ = blend_ == GlReferenceBlend::DualSource || blend == MIXED_BLEND_MODES;
        if (useProgram_ && dualSource_ == nullptr)
            throw PlatformError("a frame of mixed blend modes needs the dual-source program for one draw");
        glEnable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        if (useProgram_) {
            dualSource_->Apply();
        } else {
            if (dualSource_ != nullptr) dualSource_->Release();
            SetFixedBlend(blend);
        }
        return true;
    }

    void DrawRun(const ReferenceRun& run, int /*blend*/) override {
        // The driver's own textures, so that both sides sample alike.
        const NativeDevice texture = DriverNativeDevice(Target(), run.quads.front().texture);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture.texture));
        glBegin(GL_QUADS);
        for (const RecordedQuad& r : run.quads) {
            const std::uint8_t alpha = useProgram_ ? DualSourceModeCode(r.blend) : 255;
            glColor4ub(r.colour.r, r.colour.g, r.colour.b, alpha);
            for (const QuadVertex& corner : r.quad.corner) {
                glTexCoord2f(corner.u, corner.v);
                glVertex2f(corner.x, corner.y);
            }
        }
        glEnd();
    }

    void EndBatch(int /*blend*/) override {
        // Mirrors the Apply in BeginBatch; a fixed-pipeline frame has nothing to release.
        if (useProgram_) dualSource_->Release();
    }

    GlReferenceBlend blend_;
    std::unique_ptr<GlDualSourceBlend> dualSource_;
    bool useProgram_ = false;
};

}  // namespace

std::unique_ptr<BatchedReference> CreateOpenGLReference(RenderDriver& driver, GlContext& gl,
                                                        GlReferenceBlend blend, std::size_t capacity) {
    return std::make_unique<BatchedGlReference>(driver, gl, blend, capacity);
}

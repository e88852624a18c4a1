// The batched reference: quads recorded per frame, drawn in one immediate-mode call per texture run.
#include "perf/references/batched_gl_reference.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "platform/platform_error.h"

namespace {

// The fixed-pipeline state of one mode, as the blend rules give it.
struct ReferenceFixedBlend {
    bool blend;
    GLenum source, destination;
    bool alphaTest;
};

ReferenceFixedBlend FixedBlendOf(int mode) {
    switch (mode) {
        case BLEND_MASK:
            return {false, GL_ONE, GL_ZERO, true};
        case BLEND_ALPHA:
            return {true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, false};
        case BLEND_ADD:
            return {true, GL_SRC_ALPHA, GL_ONE, false};
        case BLEND_MULTIPLY:
            return {true, GL_DST_COLOR, GL_ZERO, false};
        default:
            return {false, GL_ONE, GL_ZERO, false};
    }
}

}  // namespace

BatchedGlReference::BatchedGlReference(GlContext& gl, BatchedReferenceBlend blend, std::size_t expectedQuads)
    : gl_(gl), blend_(blend) {
    std::string whyNot;
    dualSource_ = GlDualSourceBlend::Create(gl_, whyNot);
    if (dualSource_ == nullptr && blend_ == BatchedReferenceBlend::DualSource) {
        throw PlatformError("the batched reference cannot use the dual-source program: " + whyNot);
    }
    // Sized once for the largest frame, so recording never allocates while frames are timed.
    quads_.reserve(expectedQuads);
}

BatchedGlReference::~BatchedGlReference() {
    if (!textures_.empty()) glDeleteTextures(static_cast<GLsizei>(textures_.size()), textures_.data());
}

int BatchedGlReference::CreateTexture(const RgbaImage& image) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.pixels.data());
    if (glGetError() != GL_NO_ERROR) throw PlatformError("the batched reference cannot create a texture");
    textures_.push_back(name);
    return static_cast<int>(textures_.size()) - 1;
}

void BatchedGlReference::Clear() {
    quads_.clear();
    glClear(GL_COLOR_BUFFER_BIT);
}

void BatchedGlReference::DrawQuad(int texture, const ScreenQuad& quad, Rgb8 colour, int blend) {
    quads_.push_back(Recorded{quad, colour, texture, blend});
}

void BatchedGlReference::Present() {
    DrawBatch();
    gl_.SwapBuffers();
}

RgbaImage BatchedGlReference::ReadBackBuffer() {
    DrawBatch();
    RgbaImage image;
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    image.width = viewport[2];
    image.height = viewport[3];
    const std::size_t rowBytes = static_cast<std::size_t>(image.width) * 4;
    std::vector<std::uint8_t> bottomUp(rowBytes * image.height);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    image.pixels.resize(bottomUp.size());
    for (int row = 0; row < image.height; ++row) {
        std::memcpy(&image.pixels[row * rowBytes], &bottomUp[(image.height - 1 - row) * rowBytes], rowBytes);
    }
    return image;
}

void BatchedGlReference::SetFixedBlend(int blend) const {
    const ReferenceFixedBlend state = FixedBlendOf(blend);
    if (state.blend) {
        glEnable(GL_BLEND);
        glBlendFunc(state.source, state.destination);
    } else {
        glDisable(GL_BLEND);
    }
    if (state.alphaTest) {
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GEQUAL, 0.5f);
    } else {
        glDisable(GL_ALPHA_TEST);
    }
}

void BatchedGlReference::DrawBatch() {
    lastDrawCalls_ = 0;
    if (quads_.empty()) return;
    bool oneMode = true;
    for (const Recorded& r : quads_) oneMode = oneMode && r.blend == quads_.front().blend;
    const bool useProgram = blend_ == BatchedReferenceBlend::DualSource || !oneMode;
    if (useProgram && dualSource_ == nullptr) {
        throw PlatformError("a frame of mixed blend modes needs the dual-source program for one draw");
    }

    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    if (useProgram) {
        dualSource_->Apply();
    } else {
        if (dualSource_ != nullptr) dualSource_->Release();
        SetFixedBlend(quads_.front().blend);
    }

    // One call per run of quads on the same texture: a single call for the workload's frames.
    std::size_t start = 0;
    while (start < quads_.size()) {
        const int texture = quads_[start].texture;
        glBindTexture(GL_TEXTURE_2D, textures_[static_cast<std::size_t>(texture)]);
        glBegin(GL_QUADS);
        std::size_t at = start;
        for (; at < quads_.size() && quads_[at].texture == texture; ++at) {
            const Recorded& r = quads_[at];
            const std::uint8_t alpha = useProgram ? DualSourceModeCode(r.blend) : 255;
            glColor4ub(r.colour.r, r.colour.g, r.colour.b, alpha);
            for (const QuadVertex& corner : r.quad.corner) {
                glTexCoord2f(corner.u, corner.v);
                glVertex2f(corner.x, corner.y);
            }
        }
        glEnd();
        ++lastDrawCalls_;
        start = at;
    }
    lastUsedProgram_ = useProgram;
    if (useProgram) dualSource_->Release();
    quads_.clear();
}

// The yardstick of the throughput tool: a RenderDriver that batches. DrawQuad only records the quad;
// the frame's quads are drawn at Present (or before a read-back) in ONE glBegin(GL_QUADS)..glEnd, which
// is the most a per-sprite renderer can hope to reach on a driver that merges draws.
//
// When every recorded quad has one blend mode the batch runs on the fixed pipeline with that mode's
// state (as the state-switching driver would set it); when modes are mixed (the benchmark's "Added
// and Multiplied") it runs on the dual-source blend program, each quad's mode in its vertex colour,
// since no fixed-function state draws add and multiply in one call. BatchedReferenceBlend::DualSource
// takes the program for every frame, to separate the program's own cost from that of the draws.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "perf/recorded_quad.h"
#include "platform/gfx2d/render_driver.h"
#include "platform/gl/gl_context.h"
#include "platform/gl/gl_driver.h"
#include "platform/gl/gl_dual_source_blend.h"

enum class BatchedReferenceBlend { FixedWhereOneMode, DualSource };

class BatchedGlReference final : public RenderDriver {
public:
    // The context must be current and set up by the GL driver (viewport, projection); the reference
    // sets its own blend, texture and program state at every batch. Throws PlatformError when
    // DualSource is asked for and the context cannot run the program.
    BatchedGlReference(GlContext& gl, BatchedReferenceBlend blend, std::size_t expectedQuads);
    ~BatchedGlReference() override;
    BatchedGlReference(const BatchedGlReference&) = delete;
    BatchedGlReference& operator=(const BatchedGlReference&) = delete;

    int CreateTexture(const RgbaImage& image) override;
    void Clear() override;
    void Present() override;
    void DrawQuad(int texture, const ScreenQuad& quad, Rgb8 colour, int blend) override;
    RgbaImage ReadBackBuffer() override;
    RendererInfo Describe() const override { return DescribeOpenGLContext(); }
    // Nothing to forget: every batch sets its whole state.
    void ResetDeviceState() override {}

    // GL draw calls the last batch took: 1 when the frame used one texture, as the workload does.
    int LastDrawCalls() const { return lastDrawCalls_; }
    bool LastBatchUsedProgram() const { return lastUsedProgram_; }

private:
    using Recorded = RecordedQuad;

    void DrawBatch();
    void SetFixedBlend(int blend) const;

    GlContext& gl_;
    BatchedReferenceBlend blend_;
    std::unique_ptr<GlDualSourceBlend> dualSource_;
    std::vector<GLuint> textures_;
    std::vector<Recorded> quads_;
    int lastDrawCalls_ = 0;
    bool lastUsedProgram_ = false;
};

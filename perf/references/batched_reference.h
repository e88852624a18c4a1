// The throughput tool's yardsticks: RenderDrivers that record a frame's quads and draw them in as few
// calls as the graphics API allows (one for the workload's frames), on the context or device of the
// real driver they stand beside, into the same window. The base records, keeps room for the frames,
// splits the batch into calls and counts them; each API supplies its draw.
#pragma once

#include <cstddef>
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include "platform/gfx2d/render_driver.h"

class GlContext;

// One DrawQuad call as a reference keeps it until its frame's batch is drawn.
struct RecordedQuad {
    ScreenQuad quad;
    Rgb8 colour;
    int texture;
    int blend;
};

// The blend mode of a batch whose quads do not all share one.
inline constexpr int MIXED_BLEND_MODES = -1;

// Quads that go to the API in one call: consecutive, on one texture (and of one mode where the API's
// calls cannot mix modes). `first` is the index of the first of them in the frame's batch.
struct ReferenceRun {
    std::span<const RecordedQuad> quads;
    std::size_t first;
};

// Where an API's calls split a batch besides a change of texture.
struct ReferenceCallLimits {
    bool oneModePerCall = false;
    std::size_t maxQuads = std::numeric_limits<std::size_t>::max();
};

class BatchedReference : public RenderDriver {
public:
    BatchedReference(const BatchedReference&) = delete;
    BatchedReference& operator=(const BatchedReference&) = delete;

    // The target's textures, unless the API keeps its own.
    int CreateTexture(const RgbaImage& image) override { return target_.CreateTexture(image); }
    void Clear() final;
    void DrawQuad(int texture, const ScreenQuad& quad, Rgb8 colour, int blend) final;
    // Both draw the recorded batch first.
    void Present() final;
    RgbaImage ReadBackBuffer() final;
    RendererInfo Describe() const final { return target_.Describe(); }
    // Nothing to forget: every batch sets the whole state it draws with.
    void ResetDeviceState() final {}

    // Draw calls the last batch took: one per run (1 for the workload's frames of one texture, where
    // the API draws every mode in one call).
    int LastDrawCalls() const { return lastDrawCalls_; }

protected:
    // `target` is the real driver whose context or device the reference draws on, and which clears,
    // presents and reads back for it; it must outlive the reference. Room for `capacity` quads is
    // made now: an API's own storage is sized by Capacity() too, so that no frame up to that size
    // allocates while it is timed.
    BatchedReference(RenderDriver& target, std::size_t capacity, ReferenceCallLimits limits = {});

    RenderDriver& Target() const { return target_; }
    // Quads a frame holds without allocating: the capacity given, doubled at once whenever a frame
    // needs more; storage an API sizes by it grows at its next batch that needs more.
    std::size_t Capacity() const { return quads_.capacity(); }

    // A frame's batch, drawn only when it has quads. `blend` is the mode every quad shares, or
    // MIXED_BLEND_MODES. BeginBatch sets up what the batch's calls share, and returns false when the
    // target has nothing to draw into (a window without area), which drops the batch; DrawRun is one
    // call of the API; EndBatch hands the context or device back to the target.
    virtual bool BeginBatch(std::span<const RecordedQuad> quads, int blend) = 0;
    virtual void DrawRun(const ReferenceRun& run, int blend) = 0;
    virtual void EndBatch(int /*blend*/) {}

private:
    void DrawRecorded();

    RenderDriver& target_;
    ReferenceCallLimits limits_;
    std::vector<RecordedQuad> quads_;
    int lastDrawCalls_ = 0;
};

// Each API's reference over a driver of that API. Throw PlatformError.

// OpenGL, on the driver's context (whose viewport and projection the driver set) with its textures: one
// glBegin(GL_QUADS)..glEnd per frame, the most a per-sprite renderer can hope to reach on a driver that
// merges draws. A frame of one mode runs on the fixed pipeline with that mode's state (as the
// state-switching driver sets it), a frame of mixed modes on the dual-source blend program, each quad's
// mode in its vertex colour, since no fixed-function state draws add and multiply in one call.
// DualSource takes the program for every frame, to tell the program's own cost from the draws'.
enum class GlReferenceBlend { FixedWhereOneMode, DualSource };
std::unique_ptr<BatchedReference> CreateOpenGLReference(RenderDriver& driver, GlContext& gl,
                                                        GlReferenceBlend blend, std::size_t capacity);

// Vulkan, into the driver's own frames with its pipelines and textures: one indexed draw per frame on
// the pipeline of the frame's one mode, or on the dual-source pipeline (every mode, by vertex) for a
// frame of mixed modes, from vertex and index buffers of its own.
std::unique_ptr<BatchedReference> CreateVulkanReference(RenderDriver& driver, std::size_t capacity);

// Direct3D 9, on the driver's device: one DrawPrimitiveUP triangle list per frame with the blend state
// of its mode (more only past the device's largest primitive count per call). Fixed-function blending
// has one colour output and one blend function per draw, and none gives both "destination + source x
// alpha" and "destination x source": a frame that mixes add and multiply is drawn either one call per
// run of quads of one mode, the fewest calls that draw it right (CallPerModeRun), or in one call in
// its first quad's mode (OneCall): the cost floor of those sprites, with the wrong pixels. The driver
// must be told to send all of its state again before it draws after the reference.
enum class D3D9ReferenceMixed { CallPerModeRun, OneCall };
std::unique_ptr<BatchedReference> CreateDirect3D9Reference(RenderDriver& driver, D3D9ReferenceMixed mixed,
                                                           std::size_t capacity);

// Direct3D 11, on the driver's device and context with the driver's drawing state: one DrawIndexed per
// frame from a vertex buffer of its own, on the blend state of the frame's one mode, or on the
// dual-source state (every mode, by vertex) for a frame of mixed modes. The driver must be told to send
// all of its state again before it draws after the reference.
std::unique_ptr<BatchedReference> CreateDirect3D11Reference(RenderDriver& driver, std::size_t capacity);

// Direct3D 12, into the driver's open frame with its root signature, pipelines and textures: one
// DrawIndexedInstanced per frame from upload-heap buffers of its own, on the pipeline of the frame's
// one mode, or on the dual-source pipeline (every mode, by vertex) for a frame of mixed modes.
std::unique_ptr<BatchedReference> CreateDirect3D12Reference(RenderDriver& driver, std::size_t capacity);

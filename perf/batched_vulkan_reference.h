// The throughput tool's yardstick on Vulkan: a RenderDriver that batches on the Vulkan driver's own
// device and frames. DrawQuad only records the quad; at Present (or before a read-back) the frame's
// quads go into ONE indexed draw, recorded into the driver's open frame: the pipeline of the frame's
// one blend mode, or the dual-source pipeline (every mode, by vertex) for a frame of mixed modes.
// The same pipelines as the driver's, so the two draw the same pixels; its own vertex and index buffers.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "perf/recorded_quad.h"
#include "platform/gfx2d/render_driver.h"
#include "platform/vulkan/vulkan_buffer.h"
#include "platform/vulkan/vulkan_driver.h"

class BatchedVulkanReference final : public RenderDriver {
public:
    // `driver` is a driver made by CreateVulkanDriver; it must outlive the reference. Room for
    // `capacity` quads is made now, so that recording and drawing never allocate while frames are
    // timed. Throws PlatformError.
    BatchedVulkanReference(RenderDriver& driver, std::size_t capacity);

    // Through the driver, so the reference draws with the driver's descriptor sets.
    int CreateTexture(const RgbaImage& image) override { return driver_.CreateTexture(image); }
    void Clear() override;
    void Present() override;
    void DrawQuad(int texture, const ScreenQuad& quad, Rgb8 colour, int blend) override;
    RgbaImage ReadBackBuffer() override;
    RendererInfo Describe() const override { return driver_.Describe(); }
    // Nothing to forget: every batch binds its whole state.
    void ResetDeviceState() override {}

    // Draw calls the last batch took: 1 when the frame used one texture, as the workload does.
    int LastDrawCalls() const { return lastDrawCalls_; }

private:
    using Recorded = RecordedQuad;

    void DrawBatch();

    RenderDriver& driver_;
    std::size_t capacity_;
    // One vertex buffer per frame in flight: a frame's vertices stay untouched until it is done.
    std::array<VulkanBuffer, kVulkanFramesInFlight> vertices_;
    VulkanBuffer indices_;
    std::vector<Recorded> quads_;
    int lastDrawCalls_ = 0;
};

// The Direct3D 12 rig (Windows builds): the Direct3D 12 driver and its one-call reference in its frames.
#include <cstdio>

#include "perf/references/batched_reference.h"
#include "perf/throughput/throughput_rig.h"
#include "platform/d3d12/d3d12_driver.h"
#include "platform/window/window.h"

namespace {

// Puts a driver and a batched reference on one window and exposes both, so a caller can time them
// in turn under the same conditions. The reference is created from the driver and lives no longer
// than it. PrepareDriverFrame asks the driver to forget what it believes is still set, which
// matters once the reference has drawn.
class D3D12ThroughputRig final : public ThroughputRig {
public:
    // The reserve is never below 50000 quads: a count of 0 or 2000 gives 50000, a count of 80000
    // gives 80000. If a later step throws, the members already built are destroyed.
    explicit D3D12ThroughputRig(const ThroughputOptions& options)
        : window_(OpenDesktopWindow("spritebench throughput", kThroughputWidth, kThroughputHeight)),
          driver_(CreateDirect3D12Driver(*window_)),
          reference_(CreateDirect3D12Reference(*driver_, ThroughputReferenceCapacity(options))) {}

    RenderDriver& Driver() override { return *driver_; }
    BatchedReference& Reference() override { return *reference_; }
    void PrepareDriverFrame() override { driver_->ResetDeviceState(); }

    void PrintSetup() const override {
        const RendererInfo info = driver_->Describe();
        std::printf("renderer: Direct3D 12 | %s | %s | %s\n", info.renderer.c_str(), info.version.c_str(),
                    info.presentation.c_str());
        std::printf(
            "driver: Direct3D 12, four upload-ring vertices and one DrawIndexedInstanced per sprite; mode "
            "pipelines, the dual-source pipeline from a frame's first change of mode\n");
        std::printf(
            "reference: one DrawIndexedInstanced per frame, the frame's mode's pipeline for one-mode frames, "
            "the dual-source pipeline for mixed ones\n");
    }

private:
    // Members are destroyed in reverse order: reference, driver, window. Keep this order.
    std::unique_ptr<Window> window_;
    std::unique_ptr<RenderDriver> driver_;
    std::unique_ptr<BatchedReference> reference_;
};

}  // namespace

std::unique_ptr<ThroughputRig> OpenD3D12ThroughputRig(const ThroughputOptions& options) {
    return std::make_unique<D3D12ThroughputRig>(options);
}

// The Direct3D 11 rig (Windows builds): the Direct3D 11 driver and its one-call reference on its device.
#include <cstdio>

#include "perf/references/batched_reference.h"
#include "perf/throughput/throughput_rig.h"
#include "platform/d3d11/d3d11_driver.h"
#include "platform/window/window.h"

namespace {

// Opens a window, a driver on it and a batched reference on that driver, and hands the last two
// out through the base interface so both sides can be timed on one device. Each member is built
// from the one before it, so the chain runs window, driver, reference. The driver and reference
// share device state, so PrepareDriverFrame must run before each driver frame. Of the options,
// this rig uses only the sprite count, through the capacity helper.
class D3D11ThroughputRig final : public ThroughputRig {
public:
    explicit D3D11ThroughputRig(const ThroughputOptions& options)
        : window_(OpenDesktopWindow("spritebench throughput", kThroughputWidth, kThroughputHeight)),
          driver_(CreateDirect3D11Driver(*window_)),
          reference_(CreateDirect3D11Reference(*driver_, ThroughputReferenceCapacity(options))) {}

    RenderDriver& Driver() override { return *driver_; }
    BatchedReference& Reference() override { return *reference_; }
    void PrepareDriverFrame() override { driver_->ResetDeviceState(); }

    void PrintSetup() const override {
        const RendererInfo info = driver_->Describe();
        std::printf("renderer: Direct3D 11 | %s | %s | %s\n", info.renderer.c_str(), info.version.c_str(),
                    info.presentation.c_str());
        // Both descriptions are fixed text, not read from the driver, so a change to how either
        // side draws has to be made here too.
        std::printf(
            "driver: Direct3D 11, one Map (NO_OVERWRITE) and DrawIndexed per sprite; mode blend states, "
            "dual-source state from a frame's first change of mode\n");
        std::printf(
            "reference: one DrawIndexed per frame, the frame's mode's state for one-mode frames, the "
            "dual-source state for mixed ones\n");
    }

private:
    std::unique_ptr<Window> window_;
    std::unique_ptr<RenderDriver> driver_;
    std::unique_ptr<BatchedReference> reference_;
};

}  // namespace

std::unique_ptr<ThroughputRig> OpenD3D11ThroughputRig(const ThroughputOptions& options) {
    return std::make_unique<D3D11ThroughputRig>(options);
}

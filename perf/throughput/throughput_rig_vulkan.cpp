// The Vulkan rig: the Vulkan driver and its one-call reference on one device, in one window.
#include <cstdio>
#include <string>

#include "perf/references/batched_reference.h"
#include "perf/throughput/throughput_rig.h"
#include "platform/vulkan/vulkan_driver.h"
#include "platform/window/window.h"

namespace {

// Carries over the one option that steers the driver; its other settings keep their defaults. The
// flag is the same stateSwitching that the OpenGL rig uses.
VulkanDriverOptions DriverOptions(const ThroughputOptions& options) {
    VulkanDriverOptions driver;
    driver.forceModePipelines = options.stateSwitching;
    return driver;
}

// Shares one device between the driver and a reference created from it. The reference's drawing is
// not selectable here: options.reference is not read, and only the sprite count reaches it, as a
// capacity.
class VulkanThroughputRig final : public ThroughputRig {
public:
    // The driver gets the same width and height as the window, so change them together.
    explicit VulkanThroughputRig(const ThroughputOptions& options)
        : window_(OpenDesktopWindow("spritebench throughput", kThroughputWidth, kThroughputHeight)),
          driver_(CreateVulkanDriver(*window_, kThroughputWidth, kThroughputHeight, DriverOptions(options))),
          reference_(CreateVulkanReference(*driver_, ThroughputReferenceCapacity(options))) {}

    RenderDriver& Driver() override { return *driver_; }
    BatchedReference& Reference() override { return *reference_; }
    // The reference records into the driver's own frames and has the driver bind again after it.
    void PrepareDriverFrame() override {}

    void PrintSetup() const override {
        // Kept in a local so that the c_str() pointers below stay valid while printf reads them.
        const RendererInfo info = driver_->Describe();
        std::printf("renderer: %s (%s) | Vulkan %s | %s | %s\n", info.renderer.c_str(),
                    info.deviceType.c_str(), info.version.c_str(), info.driver.c_str(),
                    info.presentation.c_str());
        // Reports the path the driver settled on rather than the option. Any value other than
        // DualSource prints as mode pipelines only, so a new path would need its own text.
        std::printf("driver: Vulkan, %s\n",
                    VulkanDriverBlendPath(*driver_) == VulkanBlendPath::DualSource
                        ? "mode pipelines, dual-source pipeline from a frame's first change of mode"
                        : "mode pipelines only");
        std::printf(
            "reference: one vkCmdDrawIndexed per frame, the frame's mode pipeline for one-mode frames, "
            "the dual-source pipeline for mixed ones\n");
    }

private:
    // The driver is built on this window and the reference on the driver, so this order makes
    // teardown run reference, driver, window.
    std::unique_ptr<Window> window_;
    std::unique_ptr<RenderDriver> driver_;
    std::unique_ptr<BatchedReference> reference_;
};

}  // namespace

// A throw during construction passes straight to the caller, with the members built so far already
// destroyed.
std::unique_ptr<ThroughputRig> OpenVulkanThroughputRig(const ThroughputOptions& options) {
    return std::make_unique<VulkanThroughputRig>(options);
}

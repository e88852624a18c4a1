// What the throughput tool compares, per graphics API: one window, the real driver on it, and a
// batched yardstick drawing through the same context or device.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>

#include "perf/references/batched_reference.h"
#include "perf/throughput/throughput_options.h"
#include "platform/gfx2d/render_driver.h"

// Every rig opens the benchmark's window.
constexpr int kThroughputWidth = 800;
constexpr int kThroughputHeight = 600;

// Quads a reference reserves room for: the fixed count or a ramp's largest frames, so recording never
// allocates while frames are timed.
inline std::size_t ThroughputReferenceCapacity(const ThroughputOptions& options) {
    return static_cast<std::size_t>(std::max(options.count, 50000));
}

class ThroughputRig {
public:
    virtual ~ThroughputRig() = default;
    virtual RenderDriver& Driver() = 0;
    virtual BatchedReference& Reference() = 0;
    // Called before every driver frame: the reference has drawn through the same context or device
    // and left its own state there, so the driver is told to send all of its state again.
    virtual void PrepareDriverFrame() = 0;
    // Lines for the head of the output: renderer, the driver's path, what the reference does.
    virtual void PrintSetup() const = 0;
};

// Each throws PlatformError when the machine cannot open it (Direct3D outside Windows among them).
std::unique_ptr<ThroughputRig> OpenGlThroughputRig(const ThroughputOptions& options);
std::unique_ptr<ThroughputRig> OpenVulkanThroughputRig(const ThroughputOptions& options);
std::unique_ptr<ThroughputRig> OpenD3D9ThroughputRig(const ThroughputOptions& options);
std::unique_ptr<ThroughputRig> OpenD3D11ThroughputRig(const ThroughputOptions& options);
std::unique_ptr<ThroughputRig> OpenD3D12ThroughputRig(const ThroughputOptions& options);

// What the throughput tool compares, per graphics API: one window, the real driver on it, and a
// batched yardstick drawing through the same context or device.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>

#include "perf/references/batched_reference.h"
#include "perf/throughput/throughput_options.h"
#include "platform/gfx2d/render_driver.h"
#include "platform/window/window.h"

// Every rig opens the benchmark's window.
constexpr int THROUGHPUT_WIDTH = 800;
constexpr int THROUGHPUT_HEIGHT = 600;

// Quads a reference reserves room for: the fixed count or a ramp's largest frames, so recording never
// allocates while frames are timed.
inline std::size_t ThroughputReferenceCapacity(const ThroughputOptions& options) {
    return static_cast<std::size_t>(std::max(options.count, 50000));
}

// In this order, so that they close in the reverse one: the reference, the driver, its window. The
// reference draws through the driver's context or device and leaves its own state there, so before
// every driver frame the driver is told to send all of its state again (ResetDeviceState).
struct ThroughputRig {
    std::unique_ptr<Window> window;
    std::unique_ptr<RenderDriver> driver;
    std::unique_ptr<BatchedReference> reference;
    // Lines for the head of the output: renderer, the driver's path, what the reference does.
    std::string setup;
};

// Throws PlatformError when the machine cannot open it (Direct3D outside Windows among them).
ThroughputRig OpenThroughputRig(const ThroughputOptions& options);

// The Direct3D rigs, in a file of their own: the Windows build's, or one that says where they are
// measured.
ThroughputRig OpenDirect3DThroughputRig(const ThroughputOptions& options);

// printf into a string, for the setup lines.
std::string SetupText(const char* format, ...) __attribute__((format(printf, 1, 2)));

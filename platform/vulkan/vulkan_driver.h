// The Vulkan back end of the 2D layer: a swap chain on the program's window, textures sampled
// nearest, and one indexed draw per DrawQuad from a per-frame vertex ring, with at most two frames in
// flight.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/gfx2d/render_driver.h"
#include "platform/vulkan/vulkan_device.h"
#include "platform/window/window.h"

// How the driver expresses the blend modes, decided once when it starts.
enum class VulkanBlendPath {
    // A frame (Clear to Clear) starts on the pipeline of its first mode; at its first change of mode
    // the rest of it moves to the one dual-source pipeline that draws every mode, with the mode in
    // each vertex, so sprites of mixed modes cost no pipeline change.
    DualSource,
    // One pipeline per mode, bound at every change of mode; for devices without dualSrcBlend.
    ModePipelines,
};

// The calls whose results decide the frame loop's path.
enum class VulkanCall { AcquireNextImage, QueueSubmit, QueuePresent, WaitForFences };

struct VulkanDriverOptions {
    // Hears every validation warning and error (tests fail on any); empty in the programs.
    VulkanMessageSink validationMessages;
    // Takes the mode pipelines even where the dual-source one would run (tests of that path).
    bool forceModePipelines = false;
    // Sees each result of the calls above and returns the one the driver acts on, so a test can run
    // the failure paths on a healthy device. Empty: the device's results stand.
    std::function<VkResult(VulkanCall call, VkResult result)> resultFilter;
};

// The window must outlive the driver. `width` x `height` is the window's client area, for surfaces that
// leave the size to the swap chain. Throws PlatformError naming what is missing or which call failed.
std::unique_ptr<RenderDriver> CreateVulkanDriver(Window& window, int width, int height,
                                                 VulkanDriverOptions options = {});

// The blend path a driver made by CreateVulkanDriver took. Throws PlatformError for any other driver.
VulkanBlendPath VulkanDriverBlendPath(const RenderDriver& driver);

// Frames the driver records ahead of the device, each with a slot of its own.
inline constexpr int kVulkanFramesInFlight = 2;

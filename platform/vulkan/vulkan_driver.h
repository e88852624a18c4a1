// The Vulkan back end of the 2D layer: a swap chain on the program's window, textures sampled
// nearest, and one indexed draw per DrawQuad from a per-frame vertex ring, with at most two frames in
// flight.
#pragma once

#include <memory>

#include "platform/gfx2d/native_device.h"
#include "platform/gfx2d/render_driver.h"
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

// The window must outlive the driver. `width` x `height` is the window's client area, for surfaces that
// leave the size to the swap chain. Throws PlatformError naming what is missing or which call failed.
// The hooks filter AcquireNextImage, QueueSubmit, Present and WaitForFences, whose results decide the
// frame loop's path; forceStateSwitching takes the mode pipelines.
std::unique_ptr<RenderDriver> CreateVulkanDriver(Window& window, int width, int height,
                                                 DriverTestHooks hooks = {});

// The blend path a driver made by CreateVulkanDriver took. Throws PlatformError for any other driver.
VulkanBlendPath VulkanDriverBlendPath(const RenderDriver& driver);

// Frames the driver records ahead of the device, each with a slot of its own.
inline constexpr int VULKAN_FRAMES_IN_FLIGHT = 2;

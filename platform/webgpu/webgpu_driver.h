// The WebGPU back end of the 2D layer, in the browser (Emscripten with -sASYNCIFY): frames drawn into
// a texture of the driver's own and copied to the page's canvas, one pipeline per blend mode, one
// draw per DrawQuad, at most two frames in flight.
#pragma once

#include <memory>

#include "platform/gfx2d/render_driver.h"

// Frames submitted ahead of the device, each with a vertex buffer of its own.
inline constexpr int WEB_GPU_FRAMES_IN_FLIGHT = 2;

// `canvasSelector` names the page's canvas ("#canvas"), `width` x `height` its size in device pixels.
// Waits (yielding to the browser) for the adapter and the device. Throws PlatformError when the
// browser has no WebGPU or no adapter, or the device cannot be had; later, from any call, when the
// device was lost or reported an error.
std::unique_ptr<RenderDriver> CreateWebGpuDriver(const char* canvasSelector, int width, int height);

// The WebGL 2 back end of the 2D layer: OpenGL ES 3.0 calls through emscripten onto the page's canvas.
#pragma once

#include <memory>

#include "platform/gfx2d/render_driver.h"

// The WebGL 2 context of the canvas must be current and outlive the driver; width x height is its
// drawing buffer. Throws PlatformError when the context cannot be set up.
std::unique_ptr<RenderDriver> CreateWebGL2Driver(int width, int height);

// The page's unmasked vendor and renderer (WEBGL_debug_renderer_info) where the browser tells them,
// else WebGL's own strings, and the context's version: what Describe reports.
RendererInfo DescribeWebGL2Context();

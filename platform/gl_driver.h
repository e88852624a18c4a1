// The OpenGL back end of the 2D layer, written against GL 1.1 plus what the context can load, so the
// same code runs on a GLX context (Linux) and a WGL context (Windows).
#pragma once

#include <memory>

#include "platform/render_driver.h"
#include "platform/window.h"

// The context must be current on this thread and must outlive the driver. The drawing area is the
// context's initial viewport, which GL sets to the window's size when the context is first made
// current on it. Throws PlatformError when the context cannot be set up.
std::unique_ptr<RenderDriver> CreateOpenGLDriver(GlContext& gl);

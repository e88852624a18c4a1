// Creates the build's graphics back end on an open window (driver_factory_posix.cpp,
// driver_factory_win32.cpp).
#pragma once

#include <memory>

#include "platform/platform.h"
#include "platform/render_driver.h"
#include "platform/window.h"

// Throws PlatformError when the driver is not available on this system or cannot start.
std::unique_ptr<RenderDriver> CreateRenderDriver(GraphicsDriver driver, Window& window);

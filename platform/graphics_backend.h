// The graphics back end a program runs on: a window with its driver. Each back end library offers
// its own Open...Backend; a deliverable links exactly one of them, and with it one definition of
// OpenGraphicsBackend (gl/gl_backend_selection.cpp, d3d9/d3d9_backend_selection.cpp), so it carries
// and imports only its own graphics API.
#pragma once

#include <memory>

#include "platform/gfx2d/render_driver.h"
#include "platform/platform.h"
#include "platform/window/window.h"

struct GraphicsBackend {
    // Members go in reverse order: the driver before the window it draws into.
    std::unique_ptr<Window> window;
    std::unique_ptr<RenderDriver> driver;
};

// The back end of this program. Naming a driver the program does not carry is a PlatformError
// that says so. Throws PlatformError naming what failed otherwise.
GraphicsBackend OpenGraphicsBackend(GraphicsDriver driver, const char* title, int width, int height);

// The readable name of a driver, as messages spell it.
inline const char* GraphicsDriverName(GraphicsDriver driver) {
    return driver == GraphicsDriver::OpenGL ? "OpenGL" : "Direct3D 9";
}

// Each back end library's own opener (gl_backend.cpp, d3d9_backend.cpp).
GraphicsBackend OpenOpenGLBackend(const char* title, int width, int height);
GraphicsBackend OpenDirect3D9Backend(const char* title, int width, int height);

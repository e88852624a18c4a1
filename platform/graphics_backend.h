// The graphics back end a program runs on: a window with its driver. Each back end library offers
// its own Open...Backend; a deliverable links exactly one of them, and with it one definition of
// OpenGraphicsBackend (its selection, made from backend_selection.cpp.in), so it carries and
// imports only its own graphics API. The results companion links every_backend_selection.cpp instead,
// which carries them all.
#pragma once

#include <memory>
#include <string>

#include "platform/backend_table.h"
#include "platform/gfx2d/render_driver.h"
#include "platform/platform.h"
#include "platform/platform_error.h"
#include "platform/window/window.h"

struct GraphicsBackend {
    // Members go in reverse order: the driver before the window it draws into.
    std::unique_ptr<Window> window;
    std::unique_ptr<RenderDriver> driver;
};

// The back end of this program. Naming a driver the program does not carry is a PlatformError
// that says so. Throws PlatformError naming what failed otherwise.
GraphicsBackend OpenGraphicsBackend(GraphicsDriver driver, const char* title, int width, int height);

// What a program built with `carried` alone says when asked for `asked`.
[[noreturn]] inline void ThrowBackendNotCarried(GraphicsDriver asked, GraphicsDriver carried) {
    throw PlatformError(std::string("this program has no ") + GraphicsDriverName(asked) +
                        " driver: it is built with " + GraphicsDriverName(carried) + " only");
}

// Each back end library's own opener (gl_backend.cpp, d3d9_backend.cpp, vulkan_backend.cpp,
// d3d11_backend.cpp, d3d12_backend.cpp, webgl_backend.cpp, webgpu_backend.cpp). Where a back end does
// not exist (Direct3D 9, 11 and 12 outside Windows, the browser ones on the desktop), its opener
// throws PlatformError saying so.
GraphicsBackend OpenOpenGLBackend(const char* title, int width, int height);
GraphicsBackend OpenDirect3D9Backend(const char* title, int width, int height);
GraphicsBackend OpenVulkanBackend(const char* title, int width, int height);
GraphicsBackend OpenDirect3D11Backend(const char* title, int width, int height);
GraphicsBackend OpenDirect3D12Backend(const char* title, int width, int height);
GraphicsBackend OpenWebGL2Backend(const char* title, int width, int height);
GraphicsBackend OpenWebGPUBackend(const char* title, int width, int height);

// An OpenGL context on a window, as the GL driver uses it, and the window that carries one
// (glx_window.cpp on Linux, wgl_window.cpp on Windows).
#pragma once

#include <memory>
#include <string>

#include "platform/window/window.h"

class GlContext {
public:
    virtual ~GlContext() = default;
    // nullptr when the entry point is not available.
    virtual void* GetProcAddress(const char* name) = 0;
    virtual bool HasExtension(const char* name) = 0;
    virtual void SwapBuffers() = 0;
    // The swap interval as the window system reads it back ("swap interval 0"; a driver's settings
    // may hold it above what was set), or that it cannot be read.
    virtual std::string SwapIntervalText() = 0;
    // Whether the window the context draws into can show a frame now (Window::Showing).
    virtual bool SurfaceShowing() = 0;
};

// Loads an entry point by name into `proc`; false when the context has none.
template <typename Proc>
bool LoadGlProc(GlContext& gl, const char* name, Proc& proc) {
    proc = reinterpret_cast<Proc>(gl.GetProcAddress(name));
    return proc != nullptr;
}

// A desktop window with a current double-buffered GL context (no depth or stencil) whose swap
// interval is 0 where the driver lets it be set. The context goes before the window.
class GlWindow : public Window {
public:
    virtual GlContext& Gl() = 0;
};

// Same window rules as OpenDesktopWindow. Throws PlatformError naming what failed.
std::unique_ptr<GlWindow> OpenGlWindow(const char* title, int width, int height);

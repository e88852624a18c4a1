// The program's one window and its input, per operating system (x11_window.cpp, win32_window.cpp).
// An OpenGL window also owns the GL context on its surface; a Direct3D 9 window only hands out its
// native handle for the device.
#pragma once

#include <memory>

#include "platform/platform.h"

class GlContext {
public:
    virtual ~GlContext() = default;
    // nullptr when the entry point is not available.
    virtual void* GetProcAddress(const char* name) = 0;
    virtual bool HasExtension(const char* name) = 0;
    virtual void SwapBuffers() = 0;
};

class Window {
public:
    virtual ~Window() = default;
    // Drains the whole message queue (the only place messages are handled), then answers.
    virtual bool KeyDown(int key) = 0;
    // The GL context of an OpenGL window, nullptr otherwise.
    virtual GlContext* Gl() = 0;
    // HWND on Windows, the X11 Window id on Linux.
    virtual void* NativeHandle() = 0;
};

// Client area width x height, centred on the primary screen, titled as given, not resizable.
// For GraphicsDriver::OpenGL a double-buffered context without depth or stencil is made current and
// its swap interval set to 0. Throws PlatformError naming what failed.
std::unique_ptr<Window> OpenDesktopWindow(const char* title, int width, int height, GraphicsDriver driver);

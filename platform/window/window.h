// The program's one window and its input, per operating system (x11_window.cpp, win32_window.cpp).
// The window knows no graphics API: a back end puts its surface on the window's native handles
// (the OpenGL windows in platform/gl/, the Direct3D 9 device in platform/d3d9/, the Vulkan surface in
// platform/vulkan/).
#pragma once

#include <memory>

class Window {
public:
    virtual ~Window() = default;
    // Drains the whole message queue (the only place messages are handled), then answers.
    virtual bool KeyDown(int key) = 0;
    // HWND on Windows, the X11 Window id on Linux.
    virtual void* NativeHandle() = 0;
    // The connection the window lives on, which a surface on it needs beside the handle: the X11
    // Display* on Linux; nullptr on Windows, where the handle is enough.
    virtual void* NativeDisplay() = 0;
    // False while the window can show no frame (minimised, unmapped), as far as the messages drained
    // so far tell; true otherwise.
    virtual bool Showing() = 0;
};

// Client area width x height, centred on the primary screen, titled as given (UTF-8), not resizable,
// with the system's default visual. Throws PlatformError naming what failed.
std::unique_ptr<Window> OpenDesktopWindow(const char* title, int width, int height);

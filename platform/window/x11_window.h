// The X11 window, for code that needs more than the Window interface: the GLX surface chooses the
// window's visual before the window exists and creates its context on the window's connection.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "platform/window/window.h"
#include "platform/window/x11_include.h"

// Turns X protocol errors of the requests made in its lifetime (a BadMatch from a visual the server
// refuses, say) into PlatformErrors instead of Xlib's default handler, which ends the process.
class X11ErrorTrap {
public:
    explicit X11ErrorTrap(Display* display);
    ~X11ErrorTrap();
    X11ErrorTrap(const X11ErrorTrap&) = delete;
    X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;

    bool Failed();
    // The server's text for the first error trapped, empty when there was none.
    std::string ErrorText() const;
    void ThrowIfFailed(const std::string& what);

private:
    Display* display_;
    XErrorHandler previous_;
};

// The visual a window is created with; the chooser keeps ownership of `info`.
struct X11Visual {
    Visual* visual = nullptr;
    int depth = 0;
};
using X11VisualChooser = std::function<X11Visual(Display* display, int screen)>;

class X11Window final : public Window {
public:
    // Opens the display and the window. `chooseVisual` runs once the display is open and before the
    // window is created; without one the screen's default visual is used. Throws PlatformError.
    static std::unique_ptr<X11Window> Open(const char* title, int width, int height,
                                           const X11VisualChooser& chooseVisual = {});
    ~X11Window() override;
    X11Window(const X11Window&) = delete;
    X11Window& operator=(const X11Window&) = delete;

    bool KeyDown(int key) override;
    void* NativeHandle() override;
    void* NativeDisplay() override { return display_; }
    // Mapped, by the last MapNotify or UnmapNotify drained.
    bool Showing() override { return mapped_; }

    Display* XDisplay() const { return display_; }
    int XScreen() const { return screen_; }
    X11WindowId XWindow() const { return window_; }

private:
    X11Window() = default;
    void OpenDisplay();
    void CreateNativeWindow(const X11Visual& visual, const char* title, int width, int height);
    void DrainEvents();
    bool IsRepeatRelease(const XKeyEvent& release);

    Display* display_ = nullptr;
    int screen_ = 0;
    X11WindowId window_ = 0;
    bool mapped_ = false;
    Colormap colormap_ = 0;
    Atom wmDeleteWindow_ = 0;
    XIOErrorHandler previousIoHandler_ = nullptr;
    std::array<bool, 256> keys_{};
};

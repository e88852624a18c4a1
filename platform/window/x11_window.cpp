// The Linux window: an X11 window of a fixed size, centred on the screen. Its event queue is read only
// inside KeyDown, which is the program's one message pump. Graphics come from elsewhere: the GLX
// surface (platform/gl/glx_window.cpp) picks the visual and makes its context on this window.
#include "platform/window/x11_window.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "platform/platform_error.h"

namespace {

// Motif window-manager hints: which frame functions and decorations the window offers.
constexpr long X11_MOTIF_HINTS_FUNCTIONS = 1L << 0;
constexpr long X11_MOTIF_HINTS_DECORATIONS = 1L << 1;
constexpr long X11_MOTIF_FUNCTION_MOVE = 1L << 2;
constexpr long X11_MOTIF_FUNCTION_MINIMISE = 1L << 3;
constexpr long X11_MOTIF_FUNCTION_CLOSE = 1L << 5;
constexpr long X11_MOTIF_DECORATION_BORDER = 1L << 1;
constexpr long X11_MOTIF_DECORATION_TITLE = 1L << 3;
constexpr long X11_MOTIF_DECORATION_MENU = 1L << 4;
constexpr long X11_MOTIF_DECORATION_MINIMISE = 1L << 5;

constexpr long X11_EVENT_MASK = KeyPressMask | KeyReleaseMask | FocusChangeMask | StructureNotifyMask;

// Xlib's error handlers are plain functions without user data, so what they need lives here.
struct X11HandlerState {
    int lastError = Success;  // the first error since the current X11ErrorTrap was set
    char errorText[256] = "";
    char programName[256] = "spritebench";
};
X11HandlerState x11State;

int X11RecordError(Display* display, XErrorEvent* event) {
    if (x11State.lastError == Success) {
        x11State.lastError = event->error_code;
        XGetErrorText(display, event->error_code, x11State.errorText, sizeof x11State.errorText);
    }
    return 0;
}

// Xlib cannot go on after losing the server; it would exit with its own message otherwise.
int X11LostConnection(Display*) {
    std::fprintf(stderr, "%s: lost the connection to the X display\n", x11State.programName);
    std::fflush(stderr);
    // _Exit: exit handlers of the GL and X libraries would talk to the dead connection again.
    std::_Exit(1);
}

void X11RememberProgramName() {
    char path[sizeof x11State.programName] = "";
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return;
    path[length] = '\0';
    const char* slash = std::strrchr(path, '/');
    const char* base = slash != nullptr ? slash + 1 : path;
    std::snprintf(x11State.programName, sizeof x11State.programName, "%s", base);
}

// Key codes are the Windows virtual-key numbers, so the body asks for the same keys everywhere.
int X11KeyCode(KeySym symbol) {
    if (symbol >= XK_a && symbol <= XK_z) return 'A' + static_cast<int>(symbol - XK_a);
    if (symbol >= XK_0 && symbol <= XK_9) return '0' + static_cast<int>(symbol - XK_0);
    switch (symbol) {
        case XK_Escape:
            return KEY_ESCAPE;
        case XK_BackSpace:
            return 8;
        case XK_Tab:
            return 9;
        case XK_Return:
        case XK_KP_Enter:
            return 13;
        case XK_space:
            return 32;
        case XK_Left:
            return 37;
        case XK_Up:
            return 38;
        case XK_Right:
            return 39;
        case XK_Down:
            return 40;
        default:
            return -1;
    }
}

Bool X11IsMapNotify(Display*, XEvent* event, XPointer window) {
    return event->type == MapNotify && event->xmap.window == *reinterpret_cast<X11WindowId*>(window);
}

Bool X11IsDestroyNotify(Display*, XEvent* event, XPointer window) {
    return event->type == DestroyNotify &&
           event->xdestroywindow.window == *reinterpret_cast<X11WindowId*>(window);
}

}  // namespace

X11ErrorTrap::X11ErrorTrap(Display* display) : display_(display) {
    XSync(display_, False);
    x11State.lastError = Success;
    x11State.errorText[0] = '\0';
    previous_ = XSetErrorHandler(X11RecordError);
}

X11ErrorTrap::~X11ErrorTrap() {
    XSync(display_, False);
    XSetErrorHandler(previous_);
}

bool X11ErrorTrap::Failed() {
    XSync(display_, False);
    return x11State.lastError != Success;
}

std::string X11ErrorTrap::ErrorText() const {
    return x11State.errorText;
}

void X11ErrorTrap::ThrowIfFailed(const std::string& what) {
    if (Failed()) throw PlatformError(what + ": " + x11State.errorText);
}

X11Window::~X11Window() {
    if (display_ == nullptr) return;
    if (window_ != 0) {
        XDestroyWindow(display_, window_);
        XEvent event;
        XIfEvent(display_, &event, X11IsDestroyNotify, reinterpret_cast<XPointer>(&window_));
    }
    if (colormap_ != 0) XFreeColormap(display_, colormap_);
    XCloseDisplay(display_);
    XSetIOErrorHandler(previousIoHandler_);
}

std::unique_ptr<X11Window> X11Window::Open(const char* title, int width, int height,
                                           const X11VisualChooser& chooseVisual) {
    if (width <= 0 || height <= 0) {
        throw PlatformError("cannot open a " + std::to_string(width) + " x " + std::to_string(height) +
                            " window");
    }
    // On failure the half-opened window's destructor releases what was made.
    std::unique_ptr<X11Window> window(new X11Window());
    window->OpenDisplay();
    X11Visual visual{DefaultVisual(window->display_, window->screen_),
                     DefaultDepth(window->display_, window->screen_)};
    if (chooseVisual) visual = chooseVisual(window->display_, window->screen_);
    window->CreateNativeWindow(visual, title, width, height);
    return window;
}

void X11Window::OpenDisplay() {
    X11RememberProgramName();
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) {
        const char* name = XDisplayName(nullptr);
        const bool unset = name == nullptr || *name == '\0';
        throw PlatformError(std::string("cannot open the X display \"") + (unset ? "" : name) +
                            "\": " + (unset ? "DISPLAY is not set" : "no X server accepts the connection"));
    }
    previousIoHandler_ = XSetIOErrorHandler(X11LostConnection);
    screen_ = DefaultScreen(display_);
    // Holding a key reports releases between the repeated presses unless the server is told not to;
    // IsRepeatRelease covers servers without XKB.
    Bool detectable = False;
    XkbSetDetectableAutoRepeat(display_, True, &detectable);
}

void* X11Window::NativeHandle() {
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(window_));
}

void X11Window::CreateNativeWindow(const X11Visual& visual, const char* title, int width, int height) {
    const X11WindowId root = RootWindow(display_, screen_);
    // Centred with the halves truncated; the position is that of the client area's corner.
    const int left = DisplayWidth(display_, screen_) / 2 - width / 2;
    const int top = DisplayHeight(display_, screen_) / 2 - height / 2;

    X11ErrorTrap trap(display_);
    const Colormap colormap = XCreateColormap(display_, root, visual.visual, AllocNone);
    trap.ThrowIfFailed("cannot create a colormap for the window's visual");
    colormap_ = colormap;

    XSetWindowAttributes attributes{};
    attributes.colormap = colormap_;
    attributes.background_pixel = BlackPixel(display_, screen_);
    attributes.border_pixel = 0;  // without it a visual that differs from the root's is a BadMatch
    attributes.event_mask = X11_EVENT_MASK;
    const X11WindowId window =
        XCreateWindow(display_, root, left, top, static_cast<unsigned>(width), static_cast<unsigned>(height),
                      0, visual.depth, InputOutput, visual.visual,
                      CWColormap | CWBackPixel | CWBorderPixel | CWEventMask, &attributes);
    trap.ThrowIfFailed("cannot create the window");
    window_ = window;

    XSizeHints* sizeHints = XAllocSizeHints();
    if (sizeHints == nullptr) throw PlatformError("cannot create the window: out of memory");
    sizeHints->flags = USPosition | PPosition | USSize | PSize | PMinSize | PMaxSize | PWinGravity;
    sizeHints->x = left;
    sizeHints->y = top;
    sizeHints->width = sizeHints->min_width = sizeHints->max_width = width;
    sizeHints->height = sizeHints->min_height = sizeHints->max_height = height;
    // StaticGravity: the position names the client area's corner, wherever the frame goes.
    sizeHints->win_gravity = StaticGravity;
    XSetWMNormalHints(display_, window_, sizeHints);
    XFree(sizeHints);

    XWMHints wmHints{};
    wmHints.flags = InputHint | StateHint;
    wmHints.input = True;
    wmHints.initial_state = NormalState;
    XSetWMHints(display_, window_, &wmHints);

    XClassHint classHint{};
    classHint.res_name = x11State.programName;
    classHint.res_class = const_cast<char*>("Spritebench");
    XSetClassHint(display_, window_, &classHint);

    XStoreName(display_, window_, title);
    const Atom netWmName = XInternAtom(display_, "_NET_WM_NAME", False);
    const Atom utf8String = XInternAtom(display_, "UTF8_STRING", False);
    XChangeProperty(display_, window_, netWmName, utf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title), static_cast<int>(std::strlen(title)));

    // Close and minimise, but neither maximise nor resize.
    const long motifHints[5] = {
        X11_MOTIF_HINTS_FUNCTIONS | X11_MOTIF_HINTS_DECORATIONS,
        X11_MOTIF_FUNCTION_MOVE | X11_MOTIF_FUNCTION_MINIMISE | X11_MOTIF_FUNCTION_CLOSE,
        X11_MOTIF_DECORATION_BORDER | X11_MOTIF_DECORATION_TITLE | X11_MOTIF_DECORATION_MENU |
            X11_MOTIF_DECORATION_MINIMISE,
        0, 0};
    const Atom motifAtom = XInternAtom(display_, "_MOTIF_WM_HINTS", False);
    XChangeProperty(display_, window_, motifAtom, motifAtom, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(motifHints), 5);

    // Taking part in the delete protocol keeps the window manager from killing the connection when
    // the close button is pressed; the message itself is dropped.
    wmDeleteWindow_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display_, window_, &wmDeleteWindow_, 1);

    XMapWindow(display_, window_);
    XEvent event;
    XIfEvent(display_, &event, X11IsMapNotify, reinterpret_cast<XPointer>(&window_));
    mapped_ = true;
    // Some window managers place a new window by their own policy despite the hints.
    XMoveWindow(display_, window_, left, top);
    trap.ThrowIfFailed("cannot show the window");
}

bool X11Window::KeyDown(int key) {
    DrainEvents();
    return key >= 0 && static_cast<std::size_t>(key) < keys_.size() && keys_[static_cast<std::size_t>(key)];
}

void X11Window::DrainEvents() {
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        switch (event.type) {
            case KeyPress:
            case KeyRelease: {
                if (event.type == KeyRelease && IsRepeatRelease(event.xkey)) break;
                const int code = X11KeyCode(XLookupKeysym(&event.xkey, 0));
                if (code >= 0) keys_[static_cast<std::size_t>(code)] = event.type == KeyPress;
                break;
            }
            case FocusIn:
            case FocusOut:
                // A grab (a window manager's Alt+Tab, a menu) is not a change of the active window.
                if (event.xfocus.mode != NotifyGrab && event.xfocus.mode != NotifyUngrab) keys_.fill(false);
                break;
            case MappingNotify:
                XRefreshKeyboardMapping(&event.xmapping);
                break;
            case MapNotify:
            case UnmapNotify:
                if (event.xany.window == window_) mapped_ = event.type == MapNotify;
                break;
            case ClientMessage:
                // WM_DELETE_WINDOW (close button, Alt+F4): the window stays until the program ends.
                break;
            default:
                break;
        }
    }
}

// Servers without detectable auto-repeat send a release directly followed by a press with the
// same time stamp for every repeat; that release is not a real one.
bool X11Window::IsRepeatRelease(const XKeyEvent& release) {
    if (XEventsQueued(display_, QueuedAfterReading) == 0) return false;
    XEvent next;
    XPeekEvent(display_, &next);
    return next.type == KeyPress && next.xkey.keycode == release.keycode && next.xkey.time - release.time < 2;
}

std::unique_ptr<Window> OpenDesktopWindow(const char* title, int width, int height) {
    return X11Window::Open(title, width, height);
}

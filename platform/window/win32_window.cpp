// The program's window on Windows: a fixed-size captioned window centred on the primary screen, its
// message pump and key state. Graphics come from elsewhere: the WGL surface (platform/gl/) or the
// Direct3D 9 device (platform/d3d9/) is made on its HWND.
#include "platform/window/win32_window.h"

#include <atomic>
#include <cstring>
#include <string>

#include "platform/platform_error.h"

namespace {

constexpr DWORD WINDOW_STYLE = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

std::string LastErrorText(const char* call) {
    return std::string(call) + " failed, error " + std::to_string(GetLastError());
}

std::wstring Widen(const char* text) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    if (length <= 0) return std::wstring();
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), length);
    wide.resize(static_cast<std::size_t>(length - 1));
    return wide;
}

// The frame around a client area of width x height at `dpi`. The programs are per-monitor DPI aware
// (their manifest): sizes are physical pixels, and Windows draws the caption and borders at the DPI
// of the window's monitor, which AdjustWindowRect (the system DPI) does not know; at 150 % on a
// second monitor its frame would leave the client short. AdjustWindowRectExForDpi and GetDpiForWindow
// are Windows 10 1607's ("High DPI Desktop Application Development on Windows", Microsoft Learn),
// looked up so that the program still starts on older systems.
bool FrameForDpi(int width, int height, UINT dpi, RECT& frame) {
    using AdjustForDpi = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    const auto adjust = user32 == nullptr ? nullptr
                                          : reinterpret_cast<AdjustForDpi>(reinterpret_cast<void*>(
                                                GetProcAddress(user32, "AdjustWindowRectExForDpi")));
    frame = RECT{0, 0, width, height};
    return adjust != nullptr && dpi != 0 && adjust(&frame, WINDOW_STYLE, FALSE, 0, dpi);
}

// Moves and sizes the window so that its client area is width x height with its top-left corner at
// (left, top), measured on the frame Windows really drew, whatever DPI it drew it for.
void PlaceClientArea(HWND hwnd, int left, int top, int width, int height) {
    RECT client{};
    RECT window{};
    POINT origin{0, 0};
    if (!GetClientRect(hwnd, &client) || !GetWindowRect(hwnd, &window) || !ClientToScreen(hwnd, &origin))
        return;
    const int dx = left - origin.x;
    const int dy = top - origin.y;
    const int dw = width - client.right;
    const int dh = height - client.bottom;
    if (dx == 0 && dy == 0 && dw == 0 && dh == 0) return;
    SetWindowPos(hwnd, nullptr, window.left + dx, window.top + dy, window.right - window.left + dw,
                 window.bottom - window.top + dh, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The DPI of the window's monitor; 0 where the system cannot say.
UINT WindowDpi(HWND hwnd) {
    using DpiForWindow = UINT(WINAPI*)(HWND);
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    const auto dpiOf = user32 == nullptr ? nullptr
                                         : reinterpret_cast<DpiForWindow>(reinterpret_cast<void*>(
                                               GetProcAddress(user32, "GetDpiForWindow")));
    return dpiOf == nullptr ? 0 : dpiOf(hwnd);
}

}  // namespace

Win32Window::Win32Window(const char* title, int width, int height) : width_(width), height_(height) {
    // Each window registers its own class so that a test can open a second window while the first
    // one's class is still being torn down.
    static std::atomic<int> windowCount{0};
    className_ = L"SpritebenchWindow" + std::to_wstring(windowCount++);

    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    // OpenGL needs a device context that lives as long as the window.
    windowClass.style = CS_OWNDC;
    windowClass.lpfnWndProc = &Win32Window::WindowProc;
    windowClass.hInstance = instance_;
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = className_.c_str();
    if (RegisterClassExW(&windowClass) == 0)
        throw PlatformError("cannot open the window: " + LastErrorText("RegisterClassExW"));
    classRegistered_ = true;

    try {
        RECT frame{0, 0, width, height};
        if (!AdjustWindowRect(&frame, WINDOW_STYLE, FALSE))
            throw PlatformError("cannot open the window: " + LastErrorText("AdjustWindowRect"));
        // The client area, not the frame, is what is centred: its top-left corner sits at half the
        // screen minus half the client size, both halves truncated; the frame grows around it.
        const int clientLeft = GetSystemMetrics(SM_CXSCREEN) / 2 - width / 2;
        const int clientTop = GetSystemMetrics(SM_CYSCREEN) / 2 - height / 2;
        hwnd_ = CreateWindowExW(0, className_.c_str(), Widen(title).c_str(), WINDOW_STYLE,
                                clientLeft + frame.left, clientTop + frame.top, frame.right - frame.left,
                                frame.bottom - frame.top, nullptr, nullptr, instance_, this);
        if (hwnd_ == nullptr)
            throw PlatformError("cannot open the window: " + LastErrorText("CreateWindowExW"));
        // The frame at the DPI of the monitor the window landed on, then the client put right on
        // whatever frame was drawn.
        RECT dpiFrame{};
        if (FrameForDpi(width, height, WindowDpi(hwnd_), dpiFrame) &&
            (dpiFrame.left != frame.left || dpiFrame.top != frame.top || dpiFrame.right != frame.right ||
             dpiFrame.bottom != frame.bottom))
            SetWindowPos(hwnd_, nullptr, clientLeft + dpiFrame.left, clientTop + dpiFrame.top,
                         dpiFrame.right - dpiFrame.left, dpiFrame.bottom - dpiFrame.top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
        PlaceClientArea(hwnd_, clientLeft, clientTop, width, height);
        ShowWindow(hwnd_, SW_SHOW);
        SetForegroundWindow(hwnd_);
    } catch (...) {
        Release();
        throw;
    }
}

Win32Window::~Win32Window() {
    Release();
}

void Win32Window::Release() {
    if (hwnd_ != nullptr) {
        DestroyWindow(hwnd_);
        hwnd_ = nullptr;
    }
    if (classRegistered_) {
        UnregisterClassW(className_.c_str(), instance_);
        classRegistered_ = false;
    }
}

bool Win32Window::KeyDown(int key) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return key >= 0 && key < 256 && keys_[key];
}

LRESULT CALLBACK Win32Window::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* window = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (window == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
    return window->HandleMessage(hwnd, message, wParam, lParam);
}

LRESULT Win32Window::HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CLOSE:
            // The close button and Alt+F4 (SC_CLOSE from DefWindowProc) end nothing: only the
            // program's own end closes the window.
            return 0;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            // Bit 30 is set on auto-repeats; a repeat of a key cleared by a focus change must not
            // bring it back.
            if ((lParam & (LPARAM{1} << 30)) == 0) keys_[wParam & 0xFF] = true;
            break;
        case WM_KEYUP:
        case WM_SYSKEYUP:
            keys_[wParam & 0xFF] = false;
            break;
        case WM_DPICHANGED: {
            // Moved to a monitor of another DPI: Windows scales the frame to it, and the frame takes
            // the place Windows suggests around a client of unchanged size in pixels.
            const auto* suggested = reinterpret_cast<const RECT*>(lParam);
            RECT frame{};
            if (!FrameForDpi(width_, height_, HIWORD(wParam), frame)) frame = *suggested;
            SetWindowPos(hwnd, nullptr, suggested->left, suggested->top, frame.right - frame.left,
                         frame.bottom - frame.top, SWP_NOZORDER | SWP_NOACTIVATE);
            POINT origin{0, 0};
            if (ClientToScreen(hwnd, &origin)) PlaceClientArea(hwnd, origin.x, origin.y, width_, height_);
            return 0;
        }
        case WM_ACTIVATEAPP:
            // Key-ups that happen while another program has the focus never reach this window.
            std::memset(keys_, 0, sizeof keys_);
            break;
        default:
            break;
    }
    // Alt+key must reach DefWindowProc so the system menu and Alt+F4 behave as usual.
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

std::unique_ptr<Window> OpenDesktopWindow(const char* title, int width, int height) {
    return std::make_unique<Win32Window>(title, width, height);
}

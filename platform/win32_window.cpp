// The program's window on Windows: a fixed-size captioned window centred on the primary screen, its
// message pump and key state, and for OpenGL a WGL context on its surface.
#include "platform/window.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <GL/gl.h>

#include <atomic>
#include <cstring>
#include <string>

#include "platform/platform_error.h"

namespace {

constexpr DWORD kWindowStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

using WglGetExtensionsStringArbFn = const char*(WINAPI*)(HDC);
using WglGetExtensionsStringExtFn = const char*(WINAPI*)();
using WglSwapIntervalExtFn = BOOL(WINAPI*)(int);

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

// True when name appears in the space-separated list as a whole word.
bool ListHasWord(const std::string& list, const char* name) {
    const std::size_t length = std::strlen(name);
    if (length == 0) return false;
    for (std::size_t at = list.find(name); at != std::string::npos; at = list.find(name, at + 1)) {
        const bool startsWord = at == 0 || list[at - 1] == ' ';
        const bool endsWord = at + length == list.size() || list[at + length] == ' ';
        if (startsWord && endsWord) return true;
    }
    return false;
}

// GetProcAddress hands back FARPROC; going through void(*)() keeps the cast to the real signature
// free of -Wcast-function-type.
template <typename Fn>
Fn CastProc(FARPROC proc) {
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(proc));
}

class Win32Window final : public Window, public GlContext {
public:
    Win32Window(const char* title, int width, int height, GraphicsDriver driver);
    ~Win32Window() override;
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    bool KeyDown(int key) override;
    GlContext* Gl() override { return glrc_ != nullptr ? this : nullptr; }
    void* NativeHandle() override { return hwnd_; }

    void* GetProcAddress(const char* name) override;
    bool HasExtension(const char* name) override { return ListHasWord(extensions_, name); }
    void SwapBuffers() override { ::SwapBuffers(dc_); }

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void CreateGlContext();
    void Release();

    HINSTANCE instance_ = GetModuleHandleW(nullptr);
    std::wstring className_;
    bool classRegistered_ = false;
    HWND hwnd_ = nullptr;
    HDC dc_ = nullptr;
    HGLRC glrc_ = nullptr;
    HMODULE opengl32_ = nullptr;
    std::string extensions_;  // WGL and GL extension names, space-separated
    bool keys_[256] = {};
};

Win32Window::Win32Window(const char* title, int width, int height, GraphicsDriver driver) {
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
        if (!AdjustWindowRect(&frame, kWindowStyle, FALSE))
            throw PlatformError("cannot open the window: " + LastErrorText("AdjustWindowRect"));
        // The client area, not the frame, is what is centred: its top-left corner sits at half the
        // screen minus half the client size, both halves truncated; the frame grows around it.
        const int clientLeft = GetSystemMetrics(SM_CXSCREEN) / 2 - width / 2;
        const int clientTop = GetSystemMetrics(SM_CYSCREEN) / 2 - height / 2;
        hwnd_ = CreateWindowExW(0, className_.c_str(), Widen(title).c_str(), kWindowStyle,
                                clientLeft + frame.left, clientTop + frame.top, frame.right - frame.left,
                                frame.bottom - frame.top, nullptr, nullptr, instance_, this);
        if (hwnd_ == nullptr)
            throw PlatformError("cannot open the window: " + LastErrorText("CreateWindowExW"));
        if (driver == GraphicsDriver::OpenGL) CreateGlContext();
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
    if (glrc_ != nullptr) {
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(glrc_);
        glrc_ = nullptr;
    }
    if (dc_ != nullptr) {
        ReleaseDC(hwnd_, dc_);
        dc_ = nullptr;
    }
    if (opengl32_ != nullptr) {
        FreeLibrary(opengl32_);
        opengl32_ = nullptr;
    }
    if (hwnd_ != nullptr) {
        DestroyWindow(hwnd_);
        hwnd_ = nullptr;
    }
    if (classRegistered_) {
        UnregisterClassW(className_.c_str(), instance_);
        classRegistered_ = false;
    }
}

void Win32Window::CreateGlContext() {
    dc_ = GetDC(hwnd_);
    if (dc_ == nullptr) throw PlatformError("cannot create the OpenGL context: " + LastErrorText("GetDC"));

    PIXELFORMATDESCRIPTOR format{};
    format.nSize = sizeof format;
    format.nVersion = 1;
    format.dwFlags = PFD_DOUBLEBUFFER | PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
    format.iPixelType = PFD_TYPE_RGBA;
    format.cColorBits = 32;
    format.cDepthBits = 0;
    format.cStencilBits = 0;
    format.iLayerType = PFD_MAIN_PLANE;
    const int formatIndex = ChoosePixelFormat(dc_, &format);
    if (formatIndex == 0)
        throw PlatformError("cannot create the OpenGL context: " + LastErrorText("ChoosePixelFormat"));
    if (!SetPixelFormat(dc_, formatIndex, &format))
        throw PlatformError("cannot create the OpenGL context: " + LastErrorText("SetPixelFormat"));
    glrc_ = wglCreateContext(dc_);
    if (glrc_ == nullptr)
        throw PlatformError("cannot create the OpenGL context: " + LastErrorText("wglCreateContext"));
    if (!wglMakeCurrent(dc_, glrc_))
        throw PlatformError("cannot create the OpenGL context: " + LastErrorText("wglMakeCurrent"));

    // OpenGL 1.1 entry points are exported by opengl32.dll, not handed out by wglGetProcAddress.
    opengl32_ = LoadLibraryW(L"opengl32.dll");

    // The WGL extensions are listed apart from the GL ones, by whichever query the driver offers.
    if (auto arb = CastProc<WglGetExtensionsStringArbFn>(wglGetProcAddress("wglGetExtensionsStringARB"))) {
        if (const char* list = arb(dc_)) extensions_ = list;
    } else if (auto ext =
                   CastProc<WglGetExtensionsStringExtFn>(wglGetProcAddress("wglGetExtensionsStringEXT"))) {
        if (const char* list = ext()) extensions_ = list;
    }
    if (const auto* glList = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS))) {
        extensions_ += ' ';
        extensions_ += glList;
    }

    // Presenting must never wait for the retrace. Without the extension the driver's default stays.
    if (HasExtension("WGL_EXT_swap_control")) {
        if (auto swapInterval = CastProc<WglSwapIntervalExtFn>(wglGetProcAddress("wglSwapIntervalEXT")))
            swapInterval(0);
    }
}

void* Win32Window::GetProcAddress(const char* name) {
    FARPROC proc = wglGetProcAddress(name);
    // Some drivers answer small non-null values instead of null for names they do not know.
    const auto value = reinterpret_cast<std::intptr_t>(reinterpret_cast<void*>(proc));
    if (value == 0 || value == 1 || value == 2 || value == 3 || value == -1)
        proc = opengl32_ != nullptr ? ::GetProcAddress(opengl32_, name) : nullptr;
    return reinterpret_cast<void*>(proc);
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

}  // namespace

std::unique_ptr<Window> OpenDesktopWindow(const char* title, int width, int height, GraphicsDriver driver) {
    return std::make_unique<Win32Window>(title, width, height, driver);
}

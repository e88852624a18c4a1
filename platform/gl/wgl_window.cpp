// The OpenGL surface on Windows: a WGL context on the Win32 window's device context, with the
// swap interval set to 0 through WGL_EXT_swap_control when the driver lists it.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/gl/gl_api.h"
#include "platform/gl/gl_context.h"
#include "platform/platform_error.h"
#include "platform/window/win32_window.h"

namespace {

using WglGetExtensionsStringArbFn = const char*(WINAPI*)(HDC);
using WglGetExtensionsStringExtFn = const char*(WINAPI*)();
using WglSwapIntervalExtFn = BOOL(WINAPI*)(int);
using WglGetSwapIntervalExtFn = int(WINAPI*)();

std::string LastErrorText(const char* call) {
    return std::string(call) + " failed, error " + std::to_string(GetLastError());
}

// GetProcAddress hands back FARPROC; going through void(*)() keeps the cast to the real signature
// free of -Wcast-function-type.
template <typename Fn>
Fn CastProc(FARPROC proc) {
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(proc));
}

class WglWindow final : public GlWindow, public GlContext {
public:
    WglWindow(const char* title, int width, int height);
    ~WglWindow() override;
    WglWindow(const WglWindow&) = delete;
    WglWindow& operator=(const WglWindow&) = delete;

    bool KeyDown(int key) override { return window_.KeyDown(key); }
    void* NativeHandle() override { return window_.NativeHandle(); }
    void* NativeDisplay() override { return window_.NativeDisplay(); }
    bool Showing() override { return window_.Showing(); }
    bool SurfaceShowing() override { return window_.Showing(); }
    GlContext& Gl() override { return *this; }

    void* GetProcAddress(const char* name) override;
    bool HasExtension(const char* name) override { return ExtensionListed(extensions_.c_str(), name); }
    void SwapBuffers() override { ::SwapBuffers(dc_); }
    std::string SwapIntervalText() override {
        if (HasExtension("WGL_EXT_swap_control"))
            if (auto getInterval =
                    CastProc<WglGetSwapIntervalExtFn>(wglGetProcAddress("wglGetSwapIntervalEXT")))
                return "swap interval " + std::to_string(getInterval());
        return "swap interval not readable";
    }

private:
    void CreateContext();
    void Release();

    Win32Window window_;
    HDC dc_ = nullptr;
    HGLRC glrc_ = nullptr;
    HMODULE opengl32_ = nullptr;
    std::string extensions_;  // WGL and GL extension names, space-separated
};

WglWindow::WglWindow(const char* title, int width, int height) : window_(title, width, height) {
    try {
        CreateContext();
    } catch (...) {
        Release();
        throw;
    }
}

WglWindow::~WglWindow() {
    Release();
}

// The context goes before the window (a member, destroyed after this runs).
void WglWindow::Release() {
    if (glrc_ != nullptr) {
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(glrc_);
        glrc_ = nullptr;
    }
    if (dc_ != nullptr) {
        ReleaseDC(window_.Hwnd(), dc_);
        dc_ = nullptr;
    }
    if (opengl32_ != nullptr) {
        FreeLibrary(opengl32_);
        opengl32_ = nullptr;
    }
}

void WglWindow::CreateContext() {
    dc_ = GetDC(window_.Hwnd());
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

void* WglWindow::GetProcAddress(const char* name) {
    FARPROC proc = wglGetProcAddress(name);
    // Some drivers answer small non-null values instead of null for names they do not know.
    const auto value = reinterpret_cast<std::intptr_t>(reinterpret_cast<void*>(proc));
    if (value == 0 || value == 1 || value == 2 || value == 3 || value == -1)
        proc = opengl32_ != nullptr ? ::GetProcAddress(opengl32_, name) : nullptr;
    return reinterpret_cast<void*>(proc);
}

}  // namespace

std::unique_ptr<GlWindow> OpenGlWindow(const char* title, int width, int height) {
    return std::make_unique<WglWindow>(title, width, height);
}

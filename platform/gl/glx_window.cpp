// The OpenGL surface on Linux: a GLX visual chosen before the X11 window exists, a double-buffered
// context on that window, and the swap interval set to 0 where GLX offers it.
#include <memory>
#include <string>

#include "platform/gl/gl_api.h"
#include "platform/gl/gl_context.h"
#include "platform/gl/glx_include.h"
#include "platform/platform_error.h"
#include "platform/window/x11_window.h"

namespace {

// The visual the window is created with, and the GLX 1.3 frame-buffer configuration behind it when
// there is one (nullptr on the glXChooseVisual path).
struct X11GlVisual {
    // Allocated by Xlib and released with XFree by whoever holds it last; here that is
    // GlxWindow::Open.
    XVisualInfo* info = nullptr;
    // A null value also makes CreateContext use the older glXCreateContext.
    GLXFBConfig config = nullptr;
};

using X11SwapIntervalExt = void (*)(Display*, GLXDrawable, int);
using X11SwapIntervalMesa = int (*)(unsigned int);
using X11GetSwapIntervalMesa = int (*)();

// GLX_EXT_swap_control's drawable attribute (glxext.h).
constexpr int SWAP_INTERVAL_ATTRIBUTE = 0x20F1;

// Both choosers return a null info when nothing fits, leaving the decision to fail to
// GlxChooseVisual.
X11GlVisual GlxChooseFbConfigVisual(Display* display, int screen);
X11GlVisual GlxChooseLegacyVisual(Display* display, int screen);

// Returns a visual whose info is not null and which the caller must free, or throws PlatformError.
X11GlVisual GlxChooseVisual(Display* display, int screen) {
    int errorBase = 0;
    int eventBase = 0;
    if (!glXQueryExtension(display, &errorBase, &eventBase)) {
        throw PlatformError("cannot create an OpenGL context: the X server has no GLX extension");
    }
    int major = 0;
    int minor = 0;
    glXQueryVersion(display, &major, &minor);
    X11GlVisual visual;
    // Frame-buffer configurations need GLX 1.3: version 1.2 goes straight to the legacy path, 1.4
    // tries this one first.
    if (major > 1 || (major == 1 && minor >= 3)) visual = GlxChooseFbConfigVisual(display, screen);
    // This also catches a 1.3 server on which no configuration passed the exact checks.
    if (visual.info == nullptr) visual = GlxChooseLegacyVisual(display, screen);
    if (visual.info == nullptr)
        throw PlatformError("no double-buffered RGBA visual without depth and stencil");
    return visual;
}

X11GlVisual GlxChooseFbConfigVisual(Display* display, int screen) {
    // clang-format off
    const int attributes[] = {
        GLX_X_RENDERABLE, True,
        GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT,
        GLX_RENDER_TYPE, GLX_RGBA_BIT,
        GLX_X_VISUAL_TYPE, GLX_TRUE_COLOR,
        GLX_DOUBLEBUFFER, True,
        GLX_RED_SIZE, 8,
        GLX_GREEN_SIZE, 8,
        GLX_BLUE_SIZE, 8,
        GLX_DEPTH_SIZE, 0,
        GLX_STENCIL_SIZE, 0,
        None};
    // clang-format on
    int count = 0;
    // When nothing matches, the result is null and count stays 0, so the loop is skipped.
    GLXFBConfig* configs = glXChooseFBConfig(display, screen, attributes, &count);
    X11GlVisual best;
    // Scores start at 0, so -1 lets the first acceptable configuration win whatever its score.
    int bestScore = -1;
    for (int i = 0; i < count; ++i) {
        auto attribute = [&](int name) {
            int value = 0;
            glXGetFBConfigAttrib(display, configs[i], name, &value);
            return value;
        };
        // Sizes in the attribute list are minimums; what we need is exact.
        if (attribute(GLX_RED_SIZE) != 8 || attribute(GLX_GREEN_SIZE) != 8 || attribute(GLX_BLUE_SIZE) != 8 ||
            attribute(GLX_DEPTH_SIZE) != 0 || attribute(GLX_STENCIL_SIZE) != 0 ||
            attribute(GLX_SAMPLE_BUFFERS) != 0) {
            continue;
        }
        // Each call allocates a new info, which is either kept in best or freed before the next
        // round.
        XVisualInfo* info = glXGetVisualFromFBConfig(display, configs[i]);
        if (info == nullptr) continue;
        // A 32-bit visual carries the alpha channel into the window: under a compositor, multiplied
        // sprites (which scale the destination alpha too) would punch translucent holes into it.
        const int score = (info->depth != 32 ? 8 : 0) + (attribute(GLX_ALPHA_SIZE) == 8 ? 4 : 0) +
                          (attribute(GLX_ACCUM_RED_SIZE) == 0 ? 2 : 0) +
                          (attribute(GLX_CONFIG_CAVEAT) == GLX_NONE ? 1 : 0);
        // The weights 8, 4, 2 and 1 make each criterion outweigh all the later ones together: a
        // visual that is not 32 bits deep scores at least 8, while a 32-bit one reaches 7 at most.
        // On a tie the earlier configuration stays.
        if (score > bestScore) {
            XFree(best.info);
            best.info = info;
            best.config = configs[i];
            bestScore = score;
        } else {
            XFree(info);
        }
    }
    // This frees only the array. The handle copied into best.config remains usable for creating
    // the context.
    if (configs != nullptr) XFree(configs);
    return best;
}

X11GlVisual GlxChooseLegacyVisual(Display* display, int screen) {
    // clang-format off
    int attributes[] = {
        GLX_RGBA,
        GLX_DOUBLEBUFFER,
        GLX_RED_SIZE, 8,
        GLX_GREEN_SIZE, 8,
        GLX_BLUE_SIZE, 8,
        GLX_DEPTH_SIZE, 0,
        GLX_STENCIL_SIZE, 0,
        None};
    // clang-format on
    X11GlVisual visual;
    // The requested colour sizes are minimums here too, so the visual is read back and dropped
    // below unless its sizes match exactly.
    visual.info = glXChooseVisual(display, screen, attributes);
    if (visual.info == nullptr) return visual;
    auto attribute = [&](int name) {
        int value = 0;
        glXGetConfig(display, visual.info, name, &value);
        return value;
    };
    if (attribute(GLX_DEPTH_SIZE) != 0 || attribute(GLX_STENCIL_SIZE) != 0 || attribute(GLX_RED_SIZE) != 8 ||
        attribute(GLX_GREEN_SIZE) != 8 || attribute(GLX_BLUE_SIZE) != 8) {
        XFree(visual.info);
        visual.info = nullptr;
    }
    return visual;
}

// One object is both the window and its context, so the reference from Gl() is valid only as long
// as the window lives. Open must succeed before the other methods are used, since they go through
// window_.
class GlxWindow final : public GlWindow, public GlContext {
public:
    GlxWindow() = default;
    ~GlxWindow() override;
    GlxWindow(const GlxWindow&) = delete;
    GlxWindow& operator=(const GlxWindow&) = delete;

    void Open(const char* title, int width, int height);

    bool KeyDown(int key) override { return window_->KeyDown(key); }
    void* NativeHandle() override { return window_->NativeHandle(); }
    void* NativeDisplay() override { return window_->NativeDisplay(); }
    bool Showing() override { return window_->Showing(); }
    GlContext& Gl() override { return *this; }

    void* GetProcAddress(const char* name) override;
    bool HasExtension(const char* name) override;
    void SwapBuffers() override { glXSwapBuffers(window_->XDisplay(), window_->XWindow()); }
    std::string SwapIntervalText() override;
    bool SurfaceShowing() override { return window_->Showing(); }

private:
    void CreateContext(const X11GlVisual& visual);
    void SetSwapIntervalZero();

    // As a member it is destroyed after the destructor's body has run, which keeps the window
    // alive while the context is torn down.
    std::unique_ptr<X11Window> window_;
    GLXContext context_ = nullptr;
};

GlxWindow::~GlxWindow() {
    // The context goes first: it renders into the window, and the window into the connection.
    if (window_ != nullptr && context_ != nullptr) {
        // GLX puts off destroying a context that is still current, so it is unbound first.
        glXMakeCurrent(window_->XDisplay(), None, nullptr);
        glXDestroyContext(window_->XDisplay(), context_);
    }
}

void GlxWindow::Open(const char* title, int width, int height) {
    X11GlVisual visual;
    try {
        // An X11 window's visual is fixed when it is created, so the choice is made in this
        // callback, once the display is open but before the window exists. The captured visual is
        // kept because the context must be built from the same one.
        window_ = X11Window::Open(title, width, height, [&visual](Display* display, int screen) {
            visual = GlxChooseVisual(display, screen);
            return X11Visual{visual.info->visual, visual.info->depth};
        });
        CreateContext(visual);
    } catch (...) {
        // This covers a failure after the visual was chosen; window_ and context_ are left to the
        // destructor.
        if (visual.info != nullptr) XFree(visual.info);
        throw;
    }
    XFree(visual.info);
    // Runs after CreateContext because the MESA call acts on the current context. It stands
    // outside the try block, where the visual is already freed, so a throw here cannot free it
    // twice.
    SetSwapIntervalZero();
}

void GlxWindow::CreateContext(const X11GlVisual& visual) {
    // A refused request comes back as an X error, and Xlib's default handler would end the
    // process; the trap turns it into an exception instead.
    X11ErrorTrap trap(window_->XDisplay());
    GLXContext context =
        visual.config != nullptr
            ? glXCreateNewContext(window_->XDisplay(), visual.config, GLX_RGBA_TYPE, nullptr, True)
            : glXCreateContext(window_->XDisplay(), visual.info, nullptr, True);
    if (trap.Failed() || context == nullptr) {
        // A context the server refused may still have a client-side half to free.
        if (context != nullptr) glXDestroyContext(window_->XDisplay(), context);
        throw PlatformError(std::string("cannot create an OpenGL context") +
                            (trap.ErrorText().empty() ? "" : ": " + trap.ErrorText()));
    }
    // Stored before it is made current, so that the destructor releases it if the next step
    // throws.
    context_ = context;
    if (!glXMakeCurrent(window_->XDisplay(), window_->XWindow(), context_) || trap.Failed()) {
        throw PlatformError(std::string("cannot make the OpenGL context current") +
                            (trap.ErrorText().empty() ? "" : ": " + trap.ErrorText()));
    }
}

void GlxWindow::SetSwapIntervalZero() {
    // Only a listed extension's entry point may be called: glXGetProcAddress answers for any name.
    const char* glxExtensions = glXQueryExtensionsString(window_->XDisplay(), window_->XScreen());
    X11ErrorTrap trap(window_->XDisplay());
    if (ExtensionListed(glxExtensions, "GLX_EXT_swap_control")) {
        auto swapInterval = reinterpret_cast<X11SwapIntervalExt>(
            glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXSwapIntervalEXT")));
        // The EXT call names the drawable it applies to, unlike the MESA one below, which takes
        // only the interval.
        if (swapInterval != nullptr) swapInterval(window_->XDisplay(), window_->XWindow(), 0);
    } else if (ExtensionListed(glxExtensions, "GLX_MESA_swap_control")) {
        auto swapInterval = reinterpret_cast<X11SwapIntervalMesa>(
            glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXSwapIntervalMESA")));
        if (swapInterval != nullptr) swapInterval(0);
    }
    // Without either extension the driver's default stands; nothing here may wait instead.
    trap.ThrowIfFailed("cannot turn off waiting for the vertical retrace");
}

// Tests the extensions in the same order as SetSwapIntervalZero, so the value is read through the
// interface that was used to set it.
std::string GlxWindow::SwapIntervalText() {
    const char* glxExtensions = glXQueryExtensionsString(window_->XDisplay(), window_->XScreen());
    if (ExtensionListed(glxExtensions, "GLX_EXT_swap_control")) {
        unsigned int interval = 0;
        X11ErrorTrap trap(window_->XDisplay());
        glXQueryDrawable(window_->XDisplay(), window_->XWindow(), SWAP_INTERVAL_ATTRIBUTE, &interval);
        if (!trap.Failed()) return "swap interval " + std::to_string(interval);
    } else if (ExtensionListed(glxExtensions, "GLX_MESA_swap_control")) {
        if (auto getInterval = reinterpret_cast<X11GetSwapIntervalMesa>(
                glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXGetSwapIntervalMESA"))))
            return "swap interval " + std::to_string(getInterval());
    }
    // Reached when neither extension is listed, the drawable query raised an X error, or the MESA
    // getter was not found.
    return "swap interval not readable";
}

// A non-null answer does not show that the function is supported; callers must check the version
// or the extension list as well.
void* GlxWindow::GetProcAddress(const char* name) {
    return reinterpret_cast<void*>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
}

// Looks in the GL list of the current context. GLX extensions are listed separately, through
// glXQueryExtensionsString.
bool GlxWindow::HasExtension(const char* name) {
    return ExtensionListed(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)), name);
}

}  // namespace

std::unique_ptr<GlWindow> OpenGlWindow(const char* title, int width, int height) {
    auto window = std::make_unique<GlxWindow>();
    // If Open throws, the object is already fully constructed, so its destructor runs and releases
    // whatever window and context were made.
    window->Open(title, width, height);
    return window;
}

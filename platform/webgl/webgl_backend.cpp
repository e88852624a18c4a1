// The WebGL 2 back end: the page's canvas as the window, a WebGL 2 context on it, the driver on that.
#include <emscripten/html5.h>

#include "platform/graphics_backend.h"
#include "platform/platform_error.h"
#include "platform/webgl/webgl_driver.h"

GraphicsBackend OpenWebGL2Backend(const char* title, int width, int height) {
    GraphicsBackend backend;
    backend.window = OpenDesktopWindow(title, width, height);
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    // An opaque back buffer, as the desktop's: alpha reads back 255 and the page never shows through.
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_FALSE;
    attributes.stencil = EM_FALSE;
    attributes.antialias = EM_FALSE;
    attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    attributes.failIfMajorPerformanceCaveat = EM_FALSE;
    const auto canvas = static_cast<const char*>(backend.window->NativeHandle());
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(canvas, &attributes);
    if (context <= 0) throw PlatformError("cannot set up WebGL 2: this browser offers no WebGL 2 context");
    if (emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS)
        throw PlatformError("cannot set up WebGL 2: its context cannot be made current");
    backend.driver = CreateWebGL2Driver(width, height);
    return backend;
}

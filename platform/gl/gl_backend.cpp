// The OpenGL back end: a GL window (GLX or WGL) with the GL driver on its context.
#include "platform/gl/gl_context.h"
#include "platform/gl/gl_driver.h"
#include "platform/graphics_backend.h"

GraphicsBackend OpenOpenGLBackend(const char* title, int width, int height) {
    auto window = OpenGlWindow(title, width, height);
    GraphicsBackend backend;
    backend.driver = CreateOpenGLDriver(window->Gl());
    backend.window = std::move(window);
    return backend;
}

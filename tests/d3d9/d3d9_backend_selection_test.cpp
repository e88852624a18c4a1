// A program built with the Direct3D 9 back end only: asking it for OpenGL is a clear error, raised
// before any window opens.
#include <gtest/gtest.h>

#include "platform/graphics_backend.h"
#include "platform/platform_error.h"

TEST(D3D9BackendSelection, OpenGLIsNotPartOfTheProgram) {
    try {
        OpenGraphicsBackend(GraphicsDriver::OpenGL, "selection", 64, 48);
        FAIL() << "an OpenGL back end was opened";
    } catch (const PlatformError& error) {
        EXPECT_STREQ(error.what(), "this program has no OpenGL driver: it is built with Direct3D 9 only");
    }
}

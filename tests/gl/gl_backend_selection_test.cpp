// A program built with the OpenGL back end only: asking it for Direct3D 9 is a clear error, raised
// before any window opens (so no display is needed).
#include <gtest/gtest.h>

#include "platform/graphics_backend.h"
#include "platform/platform_error.h"

TEST(GlBackendSelection, Direct3D9IsNotPartOfTheProgram) {
    try {
        OpenGraphicsBackend(GraphicsDriver::Direct3D9, "selection", 64, 48);
        FAIL() << "a Direct3D 9 back end was opened";
    } catch (const PlatformError& error) {
        EXPECT_STREQ(error.what(), "this program has no Direct3D 9 driver: it is built with OpenGL only");
    }
}

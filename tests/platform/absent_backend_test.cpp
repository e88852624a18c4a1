// A program offering every back end, built outside Windows: asking it for a Windows-only or a browser
// back end is a clear error naming that API, raised before any window opens (so no display is needed).
#include <gtest/gtest.h>

#include "platform/graphics_backend.h"
#include "platform/platform_error.h"

TEST(AbsentBackend, EachApiThisSystemLacksSaysWhereItExists) {
    struct Case {
        GraphicsDriver driver;
        const char* message;
    };
    const Case cases[] = {
        {GraphicsDriver::Direct3D9, "Direct3D 9 exists only on Windows"},
        {GraphicsDriver::Direct3D11, "Direct3D 11 exists only on Windows"},
        {GraphicsDriver::Direct3D12, "Direct3D 12 exists only on Windows"},
        {GraphicsDriver::WebGL2, "WebGL 2 exists only in a web browser (spritebench-webgl's page)"},
        {GraphicsDriver::WebGPU, "WebGPU exists only in a web browser (spritebench-webgpu's page)"},
    };
    for (const Case& c : cases) {
        try {
            OpenGraphicsBackend(c.driver, "absent", 64, 48);
            ADD_FAILURE() << c.message << ": a back end was opened";
        } catch (const PlatformError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

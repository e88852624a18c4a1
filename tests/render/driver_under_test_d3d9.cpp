// The rendering scenes' back end for the Direct3D 9 build: the desktop window and a D3D9 device on it.
#include "tests/render/driver_under_test.h"

#include "platform/d3d9/d3d9_driver.h"
#include "platform/platform.h"

DriverUnderTest OpenDriverUnderTest(int width, int height) {
    DriverUnderTest under;
    under.window = OpenDesktopWindow("spritebench rendering tests", width, height);
    under.driver = CreateDirect3D9Driver(*under.window);
    return under;
}

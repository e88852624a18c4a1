// The rendering scenes' back end for the Direct3D 11 build: the desktop window and a D3D11 device on it.
#include "tests/render/driver_under_test.h"

#include "platform/d3d11/d3d11_driver.h"
#include "platform/platform.h"

DriverUnderTest OpenDriverUnderTest(int width, int height) {
    DriverUnderTest under;
    under.window = OpenDesktopWindow("spritebench rendering tests", width, height);
    under.driver = CreateDirect3D11Driver(*under.window);
    return under;
}

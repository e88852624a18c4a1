// The rendering scenes' back end for the Direct3D 12 build: the desktop window and the Direct3D 12
// driver on it.
#include "tests/render/driver_under_test.h"

#include "platform/d3d12/d3d12_driver.h"
#include "platform/platform.h"

DriverUnderTest OpenDriverUnderTest(int width, int height) {
    DriverUnderTest under;
    under.window = OpenDesktopWindow("spritebench rendering tests", width, height);
    under.driver = CreateDirect3D12Driver(*under.window);
    return under;
}

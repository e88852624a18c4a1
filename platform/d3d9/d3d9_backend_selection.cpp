// Links into a program whose one graphics back end is Direct3D 9 (spritebench-d3d9).
#include <string>

#include "platform/graphics_backend.h"
#include "platform/platform_error.h"

GraphicsBackend OpenGraphicsBackend(GraphicsDriver driver, const char* title, int width, int height) {
    if (driver != GraphicsDriver::Direct3D9) {
        throw PlatformError(std::string("this program has no ") + GraphicsDriverName(driver) +
                            " driver: it is built with Direct3D 9 only");
    }
    return OpenDirect3D9Backend(title, width, height);
}

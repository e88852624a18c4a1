// The rendering scenes' back end for Vulkan builds: the desktop window and the Vulkan driver on it,
// under the validation layer.
#include "platform/vulkan/vulkan_driver.h"
#include "tests/render/driver_under_test.h"
#include "tests/vulkan/vulkan_validation.h"

DriverUnderTest OpenDriverUnderTest(int width, int height) {
    DriverUnderTest under;
    under.window = OpenDesktopWindow("spritebench rendering tests", width, height);
    under.driver = CreateVulkanDriver(*under.window, width, height, ValidatedVulkanHooks());
    return under;
}

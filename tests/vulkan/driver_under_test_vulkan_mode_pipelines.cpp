// The rendering scenes' back end for the Vulkan driver's mode pipelines: the same window and driver
// as driver_under_test_vulkan.cpp, with the dual-source pipeline turned off.
#include "platform/vulkan/vulkan_driver.h"
#include "tests/render/driver_under_test.h"
#include "tests/vulkan/vulkan_validation.h"

DriverUnderTest OpenDriverUnderTest(int width, int height) {
    DriverUnderTest under;
    under.window = OpenDesktopWindow("spritebench rendering tests (mode pipelines)", width, height);
    DriverTestHooks hooks = ValidatedVulkanHooks();
    hooks.forceStateSwitching = true;
    under.driver = CreateVulkanDriver(*under.window, width, height, hooks);
    return under;
}

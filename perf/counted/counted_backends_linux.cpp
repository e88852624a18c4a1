// The back ends the Linux build counts: OpenGL, whose GL 1.1 entry points are replaced at link time
// (counted_gl.cpp), and Vulkan, whose driver is given a counting loader (counted_vulkan.cpp).
// Direct3D 9 exists only in the Windows build.
#include "perf/counted/counted_driver.h"

std::span<const CountedBackend> CountedBackends() {
    static const CountedBackend backends[] = {
        {"OpenGL", OpenCountedOpenGL},
        {"Vulkan", OpenCountedVulkan},
    };
    return backends;
}

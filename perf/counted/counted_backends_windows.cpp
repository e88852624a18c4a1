// The back ends the Windows build counts: Direct3D 9, whose device is replaced through
// Direct3DCreate9 (counted_d3d9.cpp), Direct3D 11, whose driver is given a counting device
// (counted_d3d11.cpp), and Vulkan, whose driver is given a counting loader
// (counted_vulkan.cpp). The OpenGL driver is the same code as on Linux and is counted there: here its
// entry points are imported from opengl32.dll and cannot be replaced at link time.
#include "perf/counted/counted_driver.h"

std::span<const CountedBackend> CountedBackends() {
    static const CountedBackend backends[] = {
        {"Direct3D 9", OpenCountedDirect3D9},
        {"Direct3D 11", OpenCountedDirect3D11},
        {"Vulkan", OpenCountedVulkan},
    };
    return backends;
}

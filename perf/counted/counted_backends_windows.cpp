// The back ends the Windows build counts: Direct3D 9, whose device is replaced through
// Direct3DCreate9 (counted_d3d9.cpp), Direct3D 11 and 12, whose drivers are given a counting device
// (counted_d3d11.cpp, counted_d3d12.cpp), and Vulkan, whose driver is given a counting loader
// (counted_vulkan.cpp). The OpenGL driver is the same code as on Linux and is counted there: here its
// entry points are imported from opengl32.dll and cannot be replaced at link time.
#include "perf/counted/counted_driver.h"

std::span<const CountedBackend> CountedBackends() {
    static const CountedBackend backends[] = {
        {"Direct3D 9", OpenCountedDirect3D9},
        {"Direct3D 11", OpenCountedDirect3D11},
        {"Direct3D 12", OpenCountedDirect3D12},
        {"Vulkan", OpenCountedVulkan},
    };
    return backends;
}

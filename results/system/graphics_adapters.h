// The machine's graphics adapters, as the system lists them for the results companion: on Windows
// DXGI's, in the order the back ends prefer (graphics_adapters_win32.cpp); none elsewhere, where no
// API names adapters apart from the renderers (graphics_adapters_posix.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GraphicsAdapter {
    std::string description;  // UTF-8, as the system names it
    std::uint32_t vendorId = 0;
    std::uint32_t deviceId = 0;
    std::uint64_t luid = 0;                  // HighPart in the upper 32 bits
    bool software = false;                   // WARP, Microsoft's Basic Render Driver
    std::uint64_t dedicatedVideoMemory = 0;  // bytes
    bool operator==(const GraphicsAdapter&) const = default;
};

// Every adapter, the one the back ends take first. Throws PlatformError where the system cannot list
// them (no DXGI).
std::vector<GraphicsAdapter> QueryGraphicsAdapters();
// What the list is, for a heading: "DXGI, the high-performance adapter first", or "" where there is
// no list.
const char* GraphicsAdapterOrder();

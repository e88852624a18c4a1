// The machine's adapters on Windows: DXGI's, in the back ends' order (platform/dxgi/dxgi_adapters.h).
#include "results/system/graphics_adapters.h"

#include "platform/dxgi/dxgi_adapters.h"

std::vector<GraphicsAdapter> QueryGraphicsAdapters() {
    std::vector<GraphicsAdapter> adapters;
    for (const DxgiAdapterFacts& facts : ListDxgiAdapters())
        adapters.push_back({facts.description, facts.vendorId, facts.deviceId, facts.luid, facts.software,
                            facts.dedicatedVideoMemory});
    return adapters;
}

const char* GraphicsAdapterOrder() {
    return "DXGI, the high-performance adapter first";
}

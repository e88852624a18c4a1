// No adapter list here: OpenGL and Vulkan name only the renderer they draw on.
#include "results/system/graphics_adapters.h"

std::vector<GraphicsAdapter> QueryGraphicsAdapters() {
    return {};
}

const char* GraphicsAdapterOrder() {
    return "";
}

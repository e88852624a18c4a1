// The adapter a renderer draws on: by LUID where its API tells one, else by what it names.
#include "results/core/adapter_match.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "platform/gfx2d/gpu_vendors.h"

namespace {

std::string Lower(std::string text) {
    // The parameter is unsigned char because std::tolower is undefined for negative values other
    // than EOF, which a plain char above 127 can become.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// OpenGL's GL_VENDOR words for a PCI vendor: its name in gpu_vendors.h, and AMD's older one.
bool NamesVendor(const std::string& vendorText, std::uint32_t vendorId) {
    const std::string text = Lower(vendorText);
    const std::string name = Lower(GpuVendorName(vendorId));
    // An empty name must be ruled out first: find("") succeeds at position 0, so a vendor without
    // a name would match every text.
    if (!name.empty() && text.find(name) != std::string::npos) return true;
    return vendorId == 0x1002 && text.find("ati technologies") != std::string::npos;
}

template <typename Fits>
std::optional<std::size_t> OnlyOne(const std::vector<GraphicsAdapter>& adapters, Fits fits) {
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < adapters.size(); ++i) {
        if (!fits(adapters[i])) continue;
        // A second fit ends the search with no answer, so two equal cards are not settled by list
        // order.
        if (found) return std::nullopt;
        found = i;
    }
    return found;
}

}  // namespace

std::optional<std::size_t> AdapterOfRenderer(const RendererInfo& renderer,
                                             const std::vector<GraphicsAdapter>& adapters) {
    // The first kind of identity the renderer has decides alone. A LUID that fits no adapter gives
    // nullopt and is not retried by ids or by vendor text.
    if (renderer.adapterLuid != 0)
        return OnlyOne(adapters, [&](const GraphicsAdapter& a) { return a.luid == renderer.adapterLuid; });
    if (renderer.vendorId != 0)
        return OnlyOne(adapters, [&](const GraphicsAdapter& a) {
            return a.vendorId == renderer.vendorId && a.deviceId == renderer.deviceId;
        });
    if (renderer.vendor.empty()) return std::nullopt;
    return OnlyOne(adapters, [&](const GraphicsAdapter& a) {
        return !a.software && NamesVendor(renderer.vendor, a.vendorId);
    });
}

// The software-renderer judgement: by the kind of device where the API tells it (Vulkan), by the names
// the known CPU rasterisers give themselves, and by the ids of the one adapter Windows makes up for its
// own.
#include "results/core/renderer_facts.h"

#include <algorithm>
#include <cctype>

#include "platform/gfx2d/gpu_vendors.h"

namespace {

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

bool IsSoftwareRenderer(const RendererInfo& renderer) {
    // Vulkan names the kind of device (lavapipe, SwiftShader: "CPU"); the other APIs only its name.
    if (renderer.deviceType == "CPU") return true;
    static const char* const SOFTWARE[] = {"llvmpipe", "softpipe", "swiftshader", "gdi generic",
                                           "microsoft basic render driver"};
    const std::string name = Lower(renderer.renderer + " " + renderer.vendor);
    for (const char* software : SOFTWARE)
        if (name.find(software) != std::string::npos) return true;
    return IsMicrosoftBasicRenderDriver(renderer.vendorId, renderer.deviceId);
}

std::string SoftwareRasteriser(const std::optional<RendererInfo>& renderer,
                               const std::optional<RendererInfo>& wineOpenGL) {
    if (renderer && IsSoftwareRenderer(*renderer)) return renderer->renderer;
    if (wineOpenGL && IsSoftwareRenderer(*wineOpenGL)) return wineOpenGL->renderer;
    return {};
}

std::string MesaRelease(const RendererInfo& renderer) {
    for (const std::string* text : {&renderer.driver, &renderer.version}) {
        const std::size_t at = text->find("Mesa ");
        if (at == std::string::npos || at + 5 == text->size() ||
            !std::isdigit(static_cast<unsigned char>((*text)[at + 5])))
            continue;
        return text->substr(at, text->find_first_of(" )", at + 5) - at);
    }
    return {};
}

std::string RendererWithRelease(const RendererInfo& renderer) {
    const std::string release = MesaRelease(renderer);
    return release.empty() ? renderer.renderer : renderer.renderer + " of " + release;
}

std::string RendererBesideVersion(const RendererInfo& renderer) {
    return renderer.version.find("Mesa ") == std::string::npos ? RendererWithRelease(renderer)
                                                               : renderer.renderer;
}

std::string SoftwareWarning(const RendererFacts& facts) {
    const char* const measures = "a software renderer: the counts measure the processor, not a GPU.";
    if (facts.renderer && IsSoftwareRenderer(*facts.renderer))
        return "warning: " + RendererWithRelease(*facts.renderer) + " is " + measures;
    if (facts.renderer && facts.wineOpenGL && IsSoftwareRenderer(*facts.wineOpenGL))
        return "warning: Wine draws " + facts.renderer->api + " with " +
               RendererWithRelease(*facts.wineOpenGL) + ", " + measures;
    return {};
}

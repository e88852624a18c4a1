// What the results tool knows about the renderer a run draws on, and the one judgement it makes from
// those facts: whether the renderer rasterises on the processor, so that the counts measure the CPU.
#pragma once

#include <optional>
#include <string>

#include "platform/renderer_query.h"

// The renderer a driver uses, asked through the project's own window and driver code. Under Wine,
// Direct3D 9 and 11 are translated to the host's OpenGL and their adapter is one Wine makes up, so the OpenGL
// renderer underneath is asked too.
struct RendererFacts {
    std::optional<RendererInfo> renderer;
    std::optional<RendererInfo> wineOpenGL;
    std::string error;  // why there is no renderer
};

// True for the renderers that rasterise on the processor: their counts measure the CPU.
bool IsSoftwareRenderer(const RendererInfo& renderer);
// The software rasteriser behind a renderer, itself or (under Wine) the OpenGL one Wine draws with;
// empty when neither is one.
std::string SoftwareRasteriser(const std::optional<RendererInfo>& renderer,
                               const std::optional<RendererInfo>& wineOpenGL);
// "warning: ... software renderer ..." when the counts measure the processor; empty otherwise.
std::string SoftwareWarning(const RendererFacts& facts);

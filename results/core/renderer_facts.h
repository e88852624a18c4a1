// What the results tool knows about the renderer a run draws on, and the one judgement it makes from
// those facts: whether the renderer rasterises on the processor, so that the counts measure the CPU.
#pragma once

#include <optional>
#include <string>

#include "results/system/renderer_query.h"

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
// The Mesa release a renderer belongs to, as its driver says it (Vulkan's driver information, OpenGL's
// version string): "Mesa 25.0.7-1~bpo12+1"; empty for another driver. Lavapipe names its device after
// LLVM alone, so the system's and the backports' read the same without it.
std::string MesaRelease(const RendererInfo& renderer);
// The renderer's name, followed by " of Mesa ..." where its release is known.
std::string RendererWithRelease(const RendererInfo& renderer);
// The same where the version is shown beside the name: without the release when the version names it
// (OpenGL's does).
std::string RendererBesideVersion(const RendererInfo& renderer);
// "warning: ... software renderer ..." when the counts measure the processor; empty otherwise.
std::string SoftwareWarning(const RendererFacts& facts);

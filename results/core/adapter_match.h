// Which of the machine's adapters a renderer draws on, for `info`.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "platform/gfx2d/render_driver.h"
#include "results/system/graphics_adapters.h"

// The adapter of the renderer's LUID; else the only one with its vendor and device ids; else, for an
// API that names its vendor only in words (OpenGL), the only hardware adapter whose vendor that text
// names. Nullopt when none fits or several do (a software renderer under Wine fits none).
std::optional<std::size_t> AdapterOfRenderer(const RendererInfo& renderer,
                                             const std::vector<GraphicsAdapter>& adapters);

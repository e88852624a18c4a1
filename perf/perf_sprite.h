// The benchmark's own sprite image for the microbenchmarks and tests: decoded once from the project's
// assets folder, masked as the program loads it.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx2d/image_overlap.h"
#include "platform/image/rgba_image.h"

const RgbaImage& PerfSprite();

// The sprite's collision data as the 2D layer derives it (alpha >= 128).
struct PerfSpriteMask {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> opaque;
    OpaqueMaskView View() const { return {width, height, opaque.data()}; }
};
const PerfSpriteMask& PerfSpriteOpaqueMask();

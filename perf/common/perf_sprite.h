// The benchmark's own sprite image for the microbenchmarks and tests: decoded once from the project's
// assets folder, masked as the program loads it.
#pragma once

#include "platform/gfx2d/image_overlap.h"
#include "platform/image/rgba_image.h"

const RgbaImage& PerfSprite();

// The sprite's collision data, derived as the 2D layer derives it when it loads an image.
const OverlapMask& PerfSpriteCollision();

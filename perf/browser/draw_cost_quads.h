// What both browser draw-cost tools draw and how they sum it up: the same quads spread over the
// window, and the median of a frame's times.
#pragma once

#include <algorithm>
#include <vector>

#include "platform/gfx2d/render_driver.h"

inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Quad i of a frame: size x size pixels (0: zero-area), placed on a fixed pattern over 800 x 600.
inline ScreenQuad QuadAt(int i, float size) {
    const float x = static_cast<float>((i * 37) % 760);
    const float y = static_cast<float>((i * 53) % 560);
    return {{{x, y, 0, 0}, {x + size, y, 1, 0}, {x + size, y + size, 1, 1}, {x, y + size, 0, 1}}};
}

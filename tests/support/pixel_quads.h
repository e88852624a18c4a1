// The smallest drawings of the driver tests: a one-texel white texture, and the quad that covers
// exactly one pixel of the window with it.
#pragma once

#include "platform/gfx2d/render_driver.h"

inline RgbaImage WhiteTexel() {
    RgbaImage image;
    image.width = 1;
    image.height = 1;
    image.pixels = {255, 255, 255, 255};
    return image;
}

// The quad covering the one pixel whose top-left corner is (x, y).
inline ScreenQuad PixelQuad(int x, int y) {
    const auto fx = static_cast<float>(x);
    const auto fy = static_cast<float>(y);
    return ScreenQuad{{{fx, fy, 0, 0}, {fx + 1, fy, 1, 0}, {fx + 1, fy + 1, 1, 1}, {fx, fy + 1, 0, 1}}};
}

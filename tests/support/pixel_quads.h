// The smallest drawings of the driver tests: one-texel textures, the quad that covers exactly one pixel
// of the window (or a rectangle of them) with one, and a pixel of what was read back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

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

inline RgbaImage SolidTexel(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    RgbaImage image;
    image.width = 1;
    image.height = 1;
    image.pixels = {r, g, b, a};
    return image;
}

// The quad covering w x h pixels from the top-left corner (x, y).
inline ScreenQuad RectQuad(float x, float y, float w, float h) {
    return ScreenQuad{{{x, y, 0, 0}, {x + w, y, 1, 0}, {x + w, y + h, 1, 1}, {x, y + h, 0, 1}}};
}

// Red, green and blue of the pixel (x, y) of a read-back image.
inline std::vector<int> RgbAt(const RgbaImage& image, int x, int y) {
    const std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 4];
    return {p[0], p[1], p[2]};
}

// The tests' reference rasteriser: a plain, slow, double-precision model of the drawing rules.
#include "tests/support/reference_rasteriser.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "platform/platform.h"

namespace {

struct RefPoint {
    double x, y, u, v;
};

// Twice the signed area of (a, b, p); positive when p lies to the inside of a -> b for a triangle
// wound so that its area is positive (screen y grows downward).
double RefEdge(const RefPoint& a, const RefPoint& b, double px, double py) {
    return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
}

// Top-left rule: a pixel centre exactly on an edge belongs to the triangle when the edge is a top
// edge (horizontal, interior below) or a left edge (interior to its right).
bool RefTopLeft(const RefPoint& a, const RefPoint& b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    return (dy == 0.0 && dx > 0.0) || dy < 0.0;
}

bool RefInside(double edge, bool topLeft) {
    return edge > 0.0 || (edge == 0.0 && topLeft);
}

void RefBlendPixel(std::uint8_t* pixel, const int source[4], int blend) {
    const int alpha = source[3];
    for (int channel = 0; channel < 3; ++channel) {
        const int destination = pixel[channel];
        int result = destination;
        switch (blend) {
            case BLEND_MASK:
                // alpha / 255 >= 0.5 holds exactly from 128 on.
                result = alpha >= 128 ? source[channel] : destination;
                break;
            case BLEND_ALPHA:
                result = ReferenceMultiply255(source[channel], alpha) +
                         ReferenceMultiply255(destination, 255 - alpha);
                break;
            case BLEND_ADD:
                result = destination + ReferenceMultiply255(source[channel], alpha);
                break;
            case BLEND_MULTIPLY:
                result = ReferenceMultiply255(destination, source[channel]);
                break;
            case BLEND_SOLID:
            default:
                result = source[channel];
                break;
        }
        pixel[channel] = static_cast<std::uint8_t>(std::min(result, 255));
    }
}

void RefDrawTriangle(RgbaImage& target, const RgbaImage& texture, RefPoint a, RefPoint b, RefPoint c,
                     Rgb8 colour, int blend) {
    double area = RefEdge(a, b, c.x, c.y);
    if (area == 0.0) return;
    if (area < 0.0) {
        std::swap(b, c);
        area = -area;
    }
    const bool topLeftAB = RefTopLeft(a, b);
    const bool topLeftBC = RefTopLeft(b, c);
    const bool topLeftCA = RefTopLeft(c, a);

    const int left = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
    const int right = std::min(target.width - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
    const int top = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
    const int bottom = std::min(target.height - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
    const int modulate[3] = {colour.r, colour.g, colour.b};

    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            const double px = x + 0.5;
            const double py = y + 0.5;
            const double wA = RefEdge(b, c, px, py);  // weight of a: the edge opposite it
            const double wB = RefEdge(c, a, px, py);
            const double wC = RefEdge(a, b, px, py);
            if (!RefInside(wA, topLeftBC) || !RefInside(wB, topLeftCA) || !RefInside(wC, topLeftAB)) continue;

            const double u = (wA * a.u + wB * b.u + wC * c.u) / area;
            const double v = (wA * a.v + wB * b.v + wC * c.v) / area;
            const int texelX =
                std::clamp(static_cast<int>(std::floor(u * texture.width)), 0, texture.width - 1);
            const int texelY =
                std::clamp(static_cast<int>(std::floor(v * texture.height)), 0, texture.height - 1);
            const std::uint8_t* texel =
                &texture.pixels[(static_cast<std::size_t>(texelY) * texture.width + texelX) * 4];

            int source[4];
            for (int channel = 0; channel < 3; ++channel) {
                source[channel] = ReferenceMultiply255(texel[channel], modulate[channel]);
            }
            source[3] = texel[3];  // the drawing alpha is 255, so the texel's alpha passes unchanged
            RefBlendPixel(&target.pixels[(static_cast<std::size_t>(y) * target.width + x) * 4], source,
                          blend);
        }
    }
}

}  // namespace

RgbaImage ReferenceBlackImage(int width, int height) {
    RgbaImage image;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<std::size_t>(width) * height * 4, 0);
    for (std::size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
    return image;
}

void ReferenceDrawQuad(RgbaImage& target, const RgbaImage& texture, const ScreenQuad& quad, Rgb8 colour,
                       int blend) {
    RefPoint corner[4];
    for (int i = 0; i < 4; ++i) {
        corner[i] = {quad.corner[i].x, quad.corner[i].y, quad.corner[i].u, quad.corner[i].v};
    }
    RefDrawTriangle(target, texture, corner[0], corner[1], corner[2], colour, blend);
    RefDrawTriangle(target, texture, corner[0], corner[2], corner[3], colour, blend);
}

int ReferenceMultiply255(int a, int b) {
    return (a * b + 127) / 255;
}

// Test textures, image placement and pixel comparison for the rendering scenes.
#include "tests/render/scene_support.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {

// Builds an image by asking texel(x, y, channel) for channels 0 to 3 of each pixel, row by row
// from y = 0. That order gives the (y * width + x) * 4 layout which ComparePixels indexes.
RgbaImage SceneImage(int width, int height, auto texel) {
    RgbaImage image;
    image.width = width;
    image.height = height;
    image.pixels.reserve(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int rgba[4] = {texel(x, y, 0), texel(x, y, 1), texel(x, y, 2), texel(x, y, 3)};
            // Formulas may leave 0..255 in either direction, and the mask wraps them: background
            // blue at (79, 59) is 255 - 237 - 236 = -218, stored as 38.
            for (int channel : rgba) image.pixels.push_back(static_cast<std::uint8_t>(channel & 0xFF));
        }
    }
    return image;
}

}  // namespace

// Red changes by 13 per column and 7 per row, so even after wrapping modulo 256 adjacent texels
// cannot share a red value.
RgbaImage SceneBackgroundTexture() {
    return SceneImage(80, 60, [](int x, int y, int channel) {
        switch (channel) {
            case 0:
                return x * 13 + y * 7;
            case 1:
                return 90 + x * 5 + y * 11;
            case 2:
                return 255 - x * 3 - y * 4;
            default:
                return 255;
        }
    });
}

// Red (40 to 226) and green (48 to 255) stay in range without wrapping; blue and alpha wrap. Blue
// is 0 along the whole first row and column.
RgbaImage SceneSpriteTexture() {
    // Alpha 8x + 3y mod 256 gives 0 at (0, 0), 127 at (14, 5), 128 at (16, 0) and 255 at (30, 5).
    return SceneImage(32, 24, [](int x, int y, int channel) {
        switch (channel) {
            case 0:
                return 40 + x * 6;
            case 1:
                return 255 - y * 9;
            case 2:
                return x * y * 5;
            default:
                return x * 8 + y * 3;
        }
    });
}

// No channel wraps here: red climbs 50 per column, green 100 per row, and blue falls 30 per
// column, so a swapped or shifted texel shows as a large difference.
RgbaImage SceneOddTexture() {
    return SceneImage(5, 3, [](int x, int y, int channel) {
        switch (channel) {
            case 0:
                return 50 * x + 20;
            case 1:
                return 100 * y + 30;
            case 2:
                return 200 - 30 * x;
            default:
                return 255;
        }
    });
}

// The colour ignores the position, so filtering between texels cannot change it.
RgbaImage ScenePlainTexture() {
    return SceneImage(4, 4, [](int, int, int channel) {
        const int rgba[4] = {180, 90, 220, 255};
        return rgba[channel];
    });
}

ScreenQuad ScenePlaceQuad(int width, int height, float x, float y, float scale, double degrees) {
    return ScenePlaceQuad(width, height, x, y, scale, scale, degrees);
}

// Corners run top left, top right, bottom right, bottom left in image terms, each carrying its
// matching texture coordinate. The work is done in double and narrowed to float only when a corner
// is stored.
ScreenQuad ScenePlaceQuad(int width, int height, float x, float y, float scaleX, float scaleY,
                          double degrees) {
    // Quarter turns exactly, so that they are not an approximation of their own.
    double c = std::cos(degrees * std::numbers::pi / 180.0);
    double sn = std::sin(degrees * std::numbers::pi / 180.0);
    // The cosine of 90 degrees comes out as a tiny non-zero number; rounding makes it exactly 0.
    // Negative quarter turns pass this test too, since fmod gives -0.0, which equals 0.0.
    if (std::fmod(degrees, 90.0) == 0.0) {
        c = std::round(c);
        sn = std::round(sn);
    }
    const double imagePoints[4][2] = {
        {0, 0}, {double(width), 0}, {double(width), double(height)}, {0, double(height)}};
    const float textureCoords[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    ScreenQuad quad{};
    for (int i = 0; i < 4; ++i) {
        const double px = imagePoints[i][0] * scaleX;
        const double py = imagePoints[i][1] * scaleY;
        // With y pointing down this turns clockwise: a 32 x 24 image at (100, 50), scale 2 and 90
        // degrees, puts its top right corner at (100, 114) and its bottom left at (52, 50).
        quad.corner[i] = {static_cast<float>(x + c * px - sn * py), static_cast<float>(y + sn * px + c * py),
                          textureCoords[i][0], textureCoords[i][1]};
    }
    return quad;
}

PixelDifference ComparePixels(const RgbaImage& actual, const RgbaImage& expected, int tolerance) {
    PixelDifference difference;
    // The loop below uses one index for both images, so sizes must match first. On a mismatch
    // every expected pixel counts as different and largest stays 0.
    if (actual.width != expected.width || actual.height != expected.height) {
        difference.pixels = expected.width * expected.height;
        difference.sample = "sizes differ: " + std::to_string(actual.width) + " x " +
                            std::to_string(actual.height) + " read back, " + std::to_string(expected.width) +
                            " x " + std::to_string(expected.height) + " expected";
        return difference;
    }
    for (int y = 0; y < expected.height; ++y) {
        for (int x = 0; x < expected.width; ++x) {
            const std::size_t at = (static_cast<std::size_t>(y) * expected.width + x) * 4;
            int worst = 0;
            for (int channel = 0; channel < 3; ++channel) {
                worst =
                    std::max(worst, std::abs(actual.pixels[at + channel] - expected.pixels[at + channel]));
            }
            // Updated before the tolerance check, so largest also reports differences that were
            // small enough to be accepted.
            difference.largest = std::max(difference.largest, worst);
            if (worst <= tolerance) continue;
            // Every differing pixel is counted, but only the first eight are described, which
            // keeps the failure message short.
            if (++difference.pixels <= 8) {
                auto rgb = [&](const RgbaImage& image) {
                    return "(" + std::to_string(image.pixels[at]) + "," +
                           std::to_string(image.pixels[at + 1]) + "," + std::to_string(image.pixels[at + 2]) +
                           ")";
                };
                difference.sample += " [" + std::to_string(x) + "," + std::to_string(y) + "] read " +
                                     rgb(actual) + " expected " + rgb(expected) + ";";
            }
        }
    }
    return difference;
}

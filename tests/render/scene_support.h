// What the rendering scenes share: their test textures, the quad that places an image on the screen,
// and a pixel comparison that says where two images differ.
#pragma once

#include <string>

#include "platform/gfx2d/render_driver.h"
#include "platform/image/rgba_image.h"

inline constexpr int SCENE_WIDTH = 800;
inline constexpr int SCENE_HEIGHT = 600;

// 80 x 60, opaque, every texel different from its neighbours: drawn at 10x it fills the screen.
RgbaImage SceneBackgroundTexture();
// 32 x 24 with colours across the range and alphas from 0 to 255, 127 and 128 among them.
RgbaImage SceneSpriteTexture();
// 5 x 3, an odd size, opaque.
RgbaImage SceneOddTexture();
// 4 x 4 of one opaque colour.
RgbaImage ScenePlainTexture();

// The quad of a width x height image pinned by its top-left corner at (x, y), scaled and turned
// clockwise by degrees: image point (px, py) lands at (x + c*s*px - sn*s*py, y + sn*s*px + c*s*py).
ScreenQuad ScenePlaceQuad(int width, int height, float x, float y, float scale, double degrees);
// The same with a scale of its own per image axis (px * scaleX, py * scaleY before the turn): sides
// of any length, and a negative scale mirrors the image, so that its corners run the other way round.
ScreenQuad ScenePlaceQuad(int width, int height, float x, float y, float scaleX, float scaleY,
                          double degrees);

struct PixelDifference {
    int pixels = 0;      // pixels where some colour channel differs by more than the tolerance
    int largest = 0;     // the largest channel difference seen
    std::string sample;  // the first few differing pixels, for the failure message
};

// Compares red, green and blue (alpha is not shown on screen, and back buffers differ in keeping it).
PixelDifference ComparePixels(const RgbaImage& actual, const RgbaImage& expected, int tolerance);

// The driver-independent 2D layer: current scale, rotation, colour and blend; images and their
// textures; the built-in font; the pixel-accurate overlap test. Geometry is computed here on the CPU
// (quad_transform.h) and handed to the RenderDriver as finished quads.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>

#include "platform/gfx2d/image_overlap.h"
#include "platform/platform.h"
#include "platform/gfx2d/render_driver.h"
#include "platform/image/rgba_image.h"

// A loaded image: its texture on the driver and its collision data. The decoded pixels are not kept:
// once uploaded, drawing needs only the texture and the overlap test only the mask.
class TImage {
public:
    static constexpr const char* KIND_NAME = "image";

    TImage(int texture, OverlapMask collision) : texture_(texture), collision_(std::move(collision)) {}

    int Width() const { return collision_.Width(); }
    int Height() const { return collision_.Height(); }
    int Texture() const { return texture_; }
    // Opaque (alpha >= 128) for drawing and collisions.
    const OverlapMask& Collision() const { return collision_; }

private:
    int texture_;
    OverlapMask collision_;
};

class Graphics2D {
public:
    // The driver must outlive this object. Uploads the font texture.
    explicit Graphics2D(RenderDriver& driver);

    std::unique_ptr<TImage> CreateImage(RgbaImage pixels);

    void SetScale(float x, float y) { scaleX_ = x, scaleY_ = y; }
    void SetRotation(float degrees) { rotation_ = degrees; }
    // Channels outside 0..255 are clamped.
    void SetColor(int red, int green, int blue) {
        colour_ = Rgb8{ClampChannel(red), ClampChannel(green), ClampChannel(blue)};
    }
    void SetBlend(int mode) { blend_ = mode; }

    void DrawImage(const TImage& image, float x, float y);
    void DrawString(std::string_view text, float x, float y);
    static int StringWidth(std::string_view text);

    // Each placement carries its own rotation and scale; the current ones are left as they were.
    static bool ImagesCollide(const TImage& first, const Placement& firstAt, const TImage& second,
                              const Placement& secondAt);

private:
    static std::uint8_t ClampChannel(int value) {
        return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
    }

    RenderDriver& driver_;
    int fontTexture_ = -1;
    float scaleX_ = 1, scaleY_ = 1, rotation_ = 0;
    Rgb8 colour_{255, 255, 255};
    int blend_ = BLEND_MASK;
};

// The driver-independent 2D layer: current scale, rotation, colour and blend; images and their
// textures; the built-in font; the pixel-accurate overlap test. Geometry is computed here on the CPU
// (quad_transform.h) and handed to the RenderDriver as finished quads.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "platform/gfx2d/render_driver.h"
#include "platform/image/rgba_image.h"

// A loaded image: its pixels, its texture on the driver and its collision mask (alpha >= 128).
class TImage {
public:
    static constexpr const char* kKindName = "image";

    TImage(RgbaImage pixels, int texture);

    int Width() const { return pixels_.width; }
    int Height() const { return pixels_.height; }
    int Texture() const { return texture_; }
    const RgbaImage& Pixels() const { return pixels_; }
    // 1 where the texel is opaque for drawing and collisions, row-major.
    const std::vector<std::uint8_t>& OpaqueMask() const { return opaque_; }
    bool Opaque(int x, int y) const { return opaque_[static_cast<std::size_t>(y) * pixels_.width + x] != 0; }

private:
    RgbaImage pixels_;
    int texture_;
    std::vector<std::uint8_t> opaque_;
};

class Graphics2D {
public:
    // The driver must outlive this object. Uploads the font texture.
    explicit Graphics2D(RenderDriver& driver);

    std::unique_ptr<TImage> CreateImage(RgbaImage pixels);

    void SetScale(float x, float y) { scaleX_ = x, scaleY_ = y; }
    void SetRotation(float degrees) { rotation_ = degrees; }
    void SetColor(int red, int green, int blue);
    void SetBlend(int mode) { blend_ = mode; }

    void DrawImage(const TImage& image, float x, float y);
    void DrawString(std::string_view text, float x, float y);
    static int StringWidth(std::string_view text);

    // Each placement carries its own rotation and scale; the current ones are left as they were.
    static bool ImagesCollide(const TImage& a, float ax, float ay, float arot, float asx, float asy,
                              const TImage& b, float bx, float by, float brot, float bsx, float bsy);

private:
    RenderDriver& driver_;
    int fontTexture_ = -1;
    float scaleX_ = 1, scaleY_ = 1, rotation_ = 0;
    Rgb8 colour_{255, 255, 255};
    int blend_ = BLEND_MASK;
};

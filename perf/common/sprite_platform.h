// The per-sprite half of the desktop platform over a driver the caller supplies: the handle table,
// the 2D layer and the fixed-seed generator, wired as DesktopPlatform wires them, so that
// RunSpriteWorkload costs here what it costs in the program. Window, clock, keys and report streams
// are no part of a sprite's work and are refused.
#pragma once

#include <memory>

#include "platform/gfx2d/graphics_2d.h"
#include "platform/services/handle_table.h"
#include "platform/platform.h"
#include "platform/services/random.h"
#include "platform/gfx2d/render_driver.h"
#include "platform/image/rgba_image.h"

class SpritePlatform final : public Platform {
public:
    // The driver must outlive this object.
    explicit SpritePlatform(RenderDriver& driver);
    ~SpritePlatform() override;

    // Uploads the image to the driver and hands out its handle, as LoadImageFile does after decoding.
    Handle AddImage(RgbaImage pixels);
    // The generator back at its fixed start, so the next sprites repeat the first ones.
    void ResetRandom() { random_ = Random(); }
    Graphics2D& Graphics() { return graphics_; }

    void SetGraphicsDriver(GraphicsDriver driver, int flags) override;
    void OpenGraphics(int width, int height, int depth, int hertz, int flags) override;
    Handle LoadImageFile(const char* path, int flags) override;
    void Cls() override { driver_.Clear(); }
    void Flip(int /*sync: never waits*/) override { driver_.Present(); }
    void SetScale(float x, float y) override { graphics_.SetScale(x, y); }
    void SetRotation(float degrees) override { graphics_.SetRotation(degrees); }
    void SetColor(int red, int green, int blue) override { graphics_.SetColor(red, green, blue); }
    void SetBlend(int mode) override { graphics_.SetBlend(mode); }
    void DrawImage(Handle image, float x, float y, int frame) override;
    void DrawString(std::string_view text, float x, float y) override { graphics_.DrawString(text, x, y); }
    int StringWidth(std::string_view text) override { return Graphics2D::StringWidth(text); }
    bool ImagesCollide(const ImagePlacement& first, const ImagePlacement& second) override;
    std::int32_t Millisecs() override;
    bool KeyDown(int key) override;
    std::int32_t Rand(std::int32_t lo, std::int32_t hi) override { return random_.Range(lo, hi); }
    Handle OpenWriteStream(const char* path) override;
    void WriteLine(Handle stream, std::string_view line) override;
    void Close(Handle stream) override;

private:
    RenderDriver& driver_;
    Graphics2D graphics_;
    HandleTable handles_;
    Random random_;
};

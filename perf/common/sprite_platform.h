// The per-sprite half of the desktop platform (SpriteCalls) over a driver the caller supplies, so
// that RunSpriteWorkload costs here what it costs in the program. Window, clock, keys and report
// streams are no part of a sprite's work and are refused.
#pragma once

#include "platform/gfx2d/render_driver.h"
#include "platform/sprite_calls.h"

class SpritePlatform final : public SpriteCalls {
public:
    // The driver must outlive this object.
    explicit SpritePlatform(RenderDriver& driver);
    ~SpritePlatform() override;

    // Uploads the image to the driver and hands out its handle, as LoadImageFile does after decoding.
    using SpriteCalls::AddImage;
    using SpriteCalls::ResetRandom;

    void SetGraphicsDriver(GraphicsDriver driver, int flags) override;
    void OpenGraphics(int width, int height, int depth, int hertz, int flags) override;
    Handle LoadImageFile(const char* path, int flags) override;
    void Cls() override { driver_.Clear(); }
    void Flip(int /*sync: never waits*/) override { driver_.Present(); }
    std::int32_t Millisecs() override;
    bool KeyDown(int key) override;
    Handle OpenWriteStream(const char* path) override;
    void WriteLine(Handle stream, std::string_view line) override;
    void Close(Handle stream) override;

private:
    RenderDriver& driver_;
};

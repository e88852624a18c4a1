// The per-sprite half of a platform: the handle table, the 2D layer over a driver and the fixed-seed
// generator, and the calls the body makes for every sprite. The desktop platform is this over the
// window's driver; the perf tools' SpritePlatform is this over a driver they supply, so that a sprite
// costs there what it costs in the program.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/gfx2d/graphics_2d.h"
#include "platform/gfx2d/render_driver.h"
#include "platform/image/rgba_image.h"
#include "platform/platform.h"
#include "platform/services/handle_table.h"
#include "platform/services/random.h"

class SpriteCalls : public Platform {
public:
    void SetScale(float x, float y) override;
    void SetRotation(float degrees) override;
    void SetColor(int red, int green, int blue) override;
    void SetBlend(int mode) override;
    void DrawImage(Handle image, float x, float y, int frame) override;
    void DrawString(std::string_view text, float x, float y) override;
    int StringWidth(std::string_view text) override;
    bool ImagesCollide(const ImagePlacement& first, const ImagePlacement& second) override;
    std::int32_t Rand(std::int32_t lo, std::int32_t hi) override;

protected:
    // The 2D layer over `driver`, which must outlive it (or CloseSprites).
    void OpenSprites(RenderDriver& driver);
    // Images hold textures of the driver: the table goes first, then the 2D layer. A platform that
    // owns its driver calls this before the driver goes.
    void CloseSprites();
    // Uploads the image to the driver and hands out its handle. Throws PlatformError before
    // OpenSprites.
    Handle AddImage(RgbaImage pixels);
    HandleTable& Handles() { return handles_; }
    // The generator back at its fixed start, so the next sprites repeat the first ones.
    void ResetRandom() { random_ = Random(); }

private:
    // Declared in teardown order reversed: the table goes before the 2D layer.
    std::unique_ptr<Graphics2D> graphics_;
    HandleTable handles_;
    Random random_;
};

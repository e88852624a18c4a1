// What every driver checks before it turns an image into a texture, and the words of every texture
// failure, kept in one place so that all drivers refuse the same images with the same message.
#pragma once

#include <cstddef>
#include <string>

#include "platform/backend_table.h"
#include "platform/platform_error.h"
#include "platform/image/rgba_image.h"

// The largest texture a device takes, and whose it is: the message names the API as the back-end
// table does.
struct TextureLimit {
    GraphicsDriver api;
    int maxWidth;
    int maxHeight;
};

// "cannot create a W x H texture: <reason>": a driver's own upload failures use it too.
inline PlatformError TextureError(const RgbaImage& image, const std::string& reason) {
    return PlatformError("cannot create a " + std::to_string(image.width) + " x " +
                         std::to_string(image.height) + " texture: " + reason);
}

// Throws TextureError for an image without pixels, one wider or taller than the limit, or one whose
// pixel bytes are not 4 per pixel (a driver would read past them or upload garbage). The size is
// checked before the byte count so that the product below stays small.
inline void CheckTextureImage(const RgbaImage& image, const TextureLimit& limit) {
    if (image.width <= 0 || image.height <= 0) throw TextureError(image, "it has no pixels");
    if (image.width > limit.maxWidth || image.height > limit.maxHeight) {
        throw TextureError(image, std::string("larger than the ") + GraphicsDriverName(limit.api) +
                                      " limit of " + std::to_string(limit.maxWidth) + " x " +
                                      std::to_string(limit.maxHeight));
    }
    const std::size_t bytes =
        static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4;
    if (image.pixels.size() != bytes) {
        throw TextureError(image, "it holds " + std::to_string(image.pixels.size()) + " bytes instead of " +
                                      std::to_string(bytes) + " (4 per pixel)");
    }
}

// The one conversion from a back buffer copy to ReadBackBuffer's image.
#include "platform/gfx2d/read_back.h"

#include <cstdint>

// Copies row by row into a tightly packed image, with the byte offsets settled beforehand, so one
// inner loop serves both byte orders and both row orders.
RgbaImage ImageFromBackBuffer(const void* pixels, int width, int height, std::ptrdiff_t rowPitch,
                              PixelBytes bytes, RowOrder rows) {
    RgbaImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    const int red = bytes == PixelBytes::Rgba ? 0 : 2;
    // Red and blue trade bytes 0 and 2; green is byte 1 either way.
    const int blue = 2 - red;
    const auto* first = static_cast<const std::uint8_t*>(pixels);
    for (int y = 0; y < height; ++y) {
        // Bottom-up at height 3, y = 0 reads memory row 2.
        const int row = rows == RowOrder::TopDown ? y : height - 1 - y;
        // Stepping by the pitch skips row padding: width 3 at pitch 16 leaves 4 bytes unread.
        const std::uint8_t* source = first + static_cast<std::ptrdiff_t>(row) * rowPitch;
        std::uint8_t* target =
            &image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4];
        for (int x = 0; x < width; ++x, source += 4, target += 4) {
            target[0] = source[red];
            target[1] = source[1];
            target[2] = source[blue];
            target[3] = 255;
        }
    }
    return image;
}

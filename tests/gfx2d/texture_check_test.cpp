// The image check every driver runs before an upload, at the edges of a small made-up device limit
// (the rendering tests show the same words from the real drivers, far from their limits).
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "platform/gfx2d/texture_check.h"

namespace {

// The byte count is passed apart from the size, so a row can pair any size with a buffer that does
// not match it; nothing is computed from width or height here, which lets zero, negative and huge
// sizes through to the check.
RgbaImage ImageOf(int width, int height, std::size_t bytes) {
    RgbaImage image;
    image.width = width;
    image.height = height;
    image.pixels.assign(bytes, 0);
    return image;
}

// Width and height limits differ, so a check that swapped them would refuse the 16 x 8 image
// below.
constexpr TextureLimit TEXTURE_LIMIT{GraphicsDriver::Vulkan, 16, 8};

TEST(CheckTextureImage, TakesImagesUpToTheLimitWithFourBytesAPixel) {
    // Both limits are inclusive: 16 x 8 touches each of them at once, 16 x 1 and 1 x 8 one at a
    // time.
    for (const auto& [width, height] : {std::pair{1, 1}, {16, 8}, {16, 1}, {1, 8}, {5, 3}}) {
        EXPECT_NO_THROW(
            CheckTextureImage(ImageOf(width, height, std::size_t(width) * height * 4), TEXTURE_LIMIT))
            << width << " x " << height;
    }
}

TEST(CheckTextureImage, RefusesWithTheSizeAndTheReason) {
    struct Row {
        int width, height;
        std::size_t bytes;
        const char* message;
    };
    // Each row isolates one reason. -3 x -3 comes with 36 bytes, which is (-3) * (-3) * 4, so only
    // the sign can refuse it; 17 x 8 and 16 x 9 have the right byte count and are one over on a
    // single side. For 5 x 3 the right count is 60: 59 and 61 sit on either side, and 45 is three
    // bytes per pixel.
    const Row rows[] = {
        {0, 8, 0, "cannot create a 0 x 8 texture: it has no pixels"},
        {8, 0, 0, "cannot create a 8 x 0 texture: it has no pixels"},
        {-3, -3, 36, "cannot create a -3 x -3 texture: it has no pixels"},
        {17, 8, 17 * 8 * 4, "cannot create a 17 x 8 texture: larger than the Vulkan limit of 16 x 8"},
        {16, 9, 16 * 9 * 4, "cannot create a 16 x 9 texture: larger than the Vulkan limit of 16 x 8"},
        // Too large is said before the bytes are counted: such an image is not read at all.
        {2147483647, 2147483647, 0,
         "cannot create a 2147483647 x 2147483647 texture: larger than the Vulkan limit of 16 x 8"},
        {5, 3, 59, "cannot create a 5 x 3 texture: it holds 59 bytes instead of 60 (4 per pixel)"},
        {5, 3, 61, "cannot create a 5 x 3 texture: it holds 61 bytes instead of 60 (4 per pixel)"},
        {5, 3, 45, "cannot create a 5 x 3 texture: it holds 45 bytes instead of 60 (4 per pixel)"},
    };
    for (const Row& row : rows) {
        // ADD_FAILURE does not return, so one wrongly accepted image still lets the later rows
        // run.
        try {
            CheckTextureImage(ImageOf(row.width, row.height, row.bytes), TEXTURE_LIMIT);
            ADD_FAILURE() << row.message << ": accepted";
        } catch (const PlatformError& error) {
            EXPECT_EQ(std::string(error.what()), row.message);
        }
    }
}

TEST(CheckTextureImage, NamesTheDevicesApiAsMessagesDo) {
    struct Row {
        GraphicsDriver api;
        const char* message;
    };
    // The 3 x 1 image carries its full 12 bytes and only its width exceeds 2 x 2, so the limit
    // message is the one expected.
    const Row rows[] = {
        {GraphicsDriver::OpenGL, "cannot create a 3 x 1 texture: larger than the OpenGL limit of 2 x 2"},
        {GraphicsDriver::Direct3D9,
         "cannot create a 3 x 1 texture: larger than the Direct3D 9 limit of 2 x 2"},
        {GraphicsDriver::Vulkan, "cannot create a 3 x 1 texture: larger than the Vulkan limit of 2 x 2"},
    };
    for (const Row& row : rows) {
        try {
            CheckTextureImage(ImageOf(3, 1, 12), TextureLimit{row.api, 2, 2});
            ADD_FAILURE() << row.message << ": accepted";
        } catch (const PlatformError& error) {
            EXPECT_EQ(std::string(error.what()), row.message);
        }
    }
}

}  // namespace

// The 2D layer: drawing state, images and their collision masks, the built-in font texture and text.
#include "platform/gfx2d/graphics_2d.h"

#include <utility>

#include "platform/gfx2d/font_8x16.h"
#include "platform/gfx2d/image_overlap.h"
#include "platform/gfx2d/quad_transform.h"

namespace {

// The font texture keeps each glyph in a 16 x 32 slot (glyph at the slot's top-left, the rest
// transparent), 16 slots to a row. A sample that lands exactly on a glyph's border can then only pick
// up transparent padding, never a neighbouring glyph, and every texture coordinate is a power-of-two
// fraction, exact in float.
constexpr int SLOT_WIDTH = 2 * FONT_CELL_WIDTH;
constexpr int SLOT_HEIGHT = 2 * FONT_CELL_HEIGHT;
constexpr int SLOTS_PER_ROW = 16;
constexpr int FONT_TEXTURE_WIDTH = SLOTS_PER_ROW * SLOT_WIDTH;  // 256
constexpr int FONT_TEXTURE_HEIGHT = 256;
static_assert((FONT_GLYPH_COUNT + SLOTS_PER_ROW - 1) / SLOTS_PER_ROW * SLOT_HEIGHT <= FONT_TEXTURE_HEIGHT);

RgbaImage MakeFontTexture() {
    RgbaImage image;
    image.width = FONT_TEXTURE_WIDTH;
    image.height = FONT_TEXTURE_HEIGHT;
    image.pixels.assign(static_cast<std::size_t>(image.width) * image.height * 4, 0);
    for (int glyph = 0; glyph < FONT_GLYPH_COUNT; ++glyph) {
        const int slotX = glyph % SLOTS_PER_ROW * SLOT_WIDTH;
        const int slotY = glyph / SLOTS_PER_ROW * SLOT_HEIGHT;
        for (int row = 0; row < FONT_CELL_HEIGHT; ++row) {
            for (int col = 0; col < FONT_CELL_WIDTH; ++col) {
                if ((FONT8X16[glyph][row] & (0x80 >> col)) == 0) continue;
                const std::size_t at =
                    (static_cast<std::size_t>(slotY + row) * image.width + slotX + col) * 4;
                image.pixels[at + 0] = 255;
                image.pixels[at + 1] = 255;
                image.pixels[at + 2] = 255;
                image.pixels[at + 3] = 255;
            }
        }
    }
    return image;
}

TexRect GlyphTexRect(unsigned char ch) {
    const int glyph = ch - FONT_FIRST_CHAR;
    const float left = static_cast<float>(glyph % SLOTS_PER_ROW * SLOT_WIDTH);
    const float top = static_cast<float>(glyph / SLOTS_PER_ROW * SLOT_HEIGHT);
    constexpr float INV_WIDTH = 1.0f / FONT_TEXTURE_WIDTH;
    constexpr float INV_HEIGHT = 1.0f / FONT_TEXTURE_HEIGHT;
    return TexRect{left * INV_WIDTH, top * INV_HEIGHT, (left + FONT_CELL_WIDTH) * INV_WIDTH,
                   (top + FONT_CELL_HEIGHT) * INV_HEIGHT};
}

}  // namespace

Graphics2D::Graphics2D(RenderDriver& driver) : driver_(driver) {
    fontTexture_ = driver_.CreateTexture(MakeFontTexture());
}

std::unique_ptr<TImage> Graphics2D::CreateImage(RgbaImage pixels) {
    const int texture = driver_.CreateTexture(pixels);
    OverlapMask collision = OverlapMask::FromAlpha(pixels);
    pixels = RgbaImage();  // the largest part of a big image, not needed from here on
    return std::make_unique<TImage>(texture, std::move(collision));
}

void Graphics2D::DrawImage(const TImage& image, float x, float y) {
    const ImageToScreen t = MakeImageToScreen(x, y, rotation_, scaleX_, scaleY_);
    const ScreenQuad quad = TransformRect(t, 0, 0, image.Width(), image.Height(), WHOLE_TEXTURE);
    driver_.DrawQuad(image.Texture(), quad, colour_, blend_);
}

void Graphics2D::DrawString(std::string_view text, float x, float y) {
    // Every glyph is placed in the string's own frame, so scale and rotation move the advance too.
    const ImageToScreen t = MakeImageToScreen(x, y, rotation_, scaleX_, scaleY_);
    int cell = 0;
    for (char c : text) {
        const auto ch = static_cast<unsigned char>(c);
        if (!FontHasGlyph(ch)) continue;
        const double left = static_cast<double>(cell) * FONT_CELL_WIDTH;
        const ScreenQuad quad =
            TransformRect(t, left, 0, left + FONT_CELL_WIDTH, FONT_CELL_HEIGHT, GlyphTexRect(ch));
        driver_.DrawQuad(fontTexture_, quad, colour_, blend_);
        ++cell;
    }
}

int Graphics2D::StringWidth(std::string_view text) {
    int count = 0;
    for (char c : text) count += FontHasGlyph(static_cast<unsigned char>(c)) ? 1 : 0;
    return count * FONT_CELL_WIDTH;
}

bool Graphics2D::ImagesCollide(const TImage& first, const Placement& firstAt, const TImage& second,
                               const Placement& secondAt) {
    return ImagesOverlap(first.Collision(), firstAt, second.Collision(), secondAt);
}

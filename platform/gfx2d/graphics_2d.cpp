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
constexpr int kSlotWidth = 2 * kFontCellWidth;
constexpr int kSlotHeight = 2 * kFontCellHeight;
constexpr int kSlotsPerRow = 16;
constexpr int kFontTextureWidth = kSlotsPerRow * kSlotWidth;  // 256
constexpr int kFontTextureHeight = 256;
static_assert((kFontGlyphCount + kSlotsPerRow - 1) / kSlotsPerRow * kSlotHeight <= kFontTextureHeight);

RgbaImage MakeFontTexture() {
    RgbaImage image;
    image.width = kFontTextureWidth;
    image.height = kFontTextureHeight;
    image.pixels.assign(static_cast<std::size_t>(image.width) * image.height * 4, 0);
    for (int glyph = 0; glyph < kFontGlyphCount; ++glyph) {
        const int slotX = glyph % kSlotsPerRow * kSlotWidth;
        const int slotY = glyph / kSlotsPerRow * kSlotHeight;
        for (int row = 0; row < kFontCellHeight; ++row) {
            for (int col = 0; col < kFontCellWidth; ++col) {
                if ((kFont8x16[glyph][row] & (0x80 >> col)) == 0) continue;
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
    const int glyph = ch - kFontFirstChar;
    const float left = static_cast<float>(glyph % kSlotsPerRow * kSlotWidth);
    const float top = static_cast<float>(glyph / kSlotsPerRow * kSlotHeight);
    constexpr float kInvWidth = 1.0f / kFontTextureWidth;
    constexpr float kInvHeight = 1.0f / kFontTextureHeight;
    return TexRect{left * kInvWidth, top * kInvHeight, (left + kFontCellWidth) * kInvWidth,
                   (top + kFontCellHeight) * kInvHeight};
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
    const ScreenQuad quad = TransformRect(t, 0, 0, image.Width(), image.Height(), kWholeTexture);
    driver_.DrawQuad(image.Texture(), quad, colour_, blend_);
}

void Graphics2D::DrawString(std::string_view text, float x, float y) {
    // Every glyph is placed in the string's own frame, so scale and rotation move the advance too.
    const ImageToScreen t = MakeImageToScreen(x, y, rotation_, scaleX_, scaleY_);
    int cell = 0;
    for (char c : text) {
        const auto ch = static_cast<unsigned char>(c);
        if (!FontHasGlyph(ch)) continue;
        const double left = static_cast<double>(cell) * kFontCellWidth;
        const ScreenQuad quad =
            TransformRect(t, left, 0, left + kFontCellWidth, kFontCellHeight, GlyphTexRect(ch));
        driver_.DrawQuad(fontTexture_, quad, colour_, blend_);
        ++cell;
    }
}

int Graphics2D::StringWidth(std::string_view text) {
    int count = 0;
    for (char c : text) count += FontHasGlyph(static_cast<unsigned char>(c)) ? 1 : 0;
    return count * kFontCellWidth;
}

bool Graphics2D::ImagesCollide(const TImage& first, const Placement& firstAt, const TImage& second,
                               const Placement& secondAt) {
    return ImagesOverlap(first.Collision(), firstAt, second.Collision(), secondAt);
}

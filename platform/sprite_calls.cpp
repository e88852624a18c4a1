/*
 * Passes sprite calls on to a Graphics2D that exists between OpenSprites and CloseSprites, turning
 * image handles into TImage objects through the handle table on the way. AddImage fills that table
 * and is the one call that checks for an open Graphics2D; the setters and draw calls rely on
 * OpenSprites having run. StringWidth and ImagesCollide use static functions and need no
 * Graphics2D.
 */
#include "platform/sprite_calls.h"

#include <utility>

#include "platform/platform_error.h"

void SpriteCalls::OpenSprites(RenderDriver& driver) {
    graphics_ = std::make_unique<Graphics2D>(driver);
}

void SpriteCalls::CloseSprites() {
    // Assigning an empty table drops its images while the 2D layer still exists. Handles given out
    // earlier must not be used after this.
    handles_ = HandleTable();
    graphics_.reset();
}

Handle SpriteCalls::AddImage(RgbaImage pixels) {
    if (!graphics_) throw PlatformError("graphics used before they were opened");
    return handles_.Add(graphics_->CreateImage(std::move(pixels)));
}

void SpriteCalls::SetScale(float x, float y) {
    graphics_->SetScale(x, y);
}
void SpriteCalls::SetRotation(float degrees) {
    graphics_->SetRotation(degrees);
}
void SpriteCalls::SetColor(int red, int green, int blue) {
    graphics_->SetColor(red, green, blue);
}
void SpriteCalls::SetBlend(int mode) {
    graphics_->SetBlend(mode);
}

void SpriteCalls::DrawImage(Handle image, float x, float y, int /*frame: single-frame images*/) {
    graphics_->DrawImage(handles_.Get<TImage>(image), x, y);
}

void SpriteCalls::DrawString(std::string_view text, float x, float y) {
    graphics_->DrawString(text, x, y);
}
int SpriteCalls::StringWidth(std::string_view text) {
    return Graphics2D::StringWidth(text);
}

bool SpriteCalls::ImagesCollide(const ImagePlacement& first, const ImagePlacement& second) {
    const TImage& a = handles_.Get<TImage>(first.image);
    const TImage& b = handles_.Get<TImage>(second.image);
    return Graphics2D::ImagesCollide(a, first.at, b, second.at);
}

std::int32_t SpriteCalls::Rand(std::int32_t lo, std::int32_t hi) {
    return random_.Range(lo, hi);
}

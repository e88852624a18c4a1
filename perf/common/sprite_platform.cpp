// SpritePlatform: the desktop platform's per-sprite calls, the rest refused with the reason.
#include "perf/common/sprite_platform.h"

#include <string>
#include <utility>

#include "platform/platform_error.h"

namespace {

// Throws with the refused call's name in the message. Being [[noreturn]], it lets the overrides
// below that return a value end without a return statement.
[[noreturn]] void NotForSprites(const char* operation) {
    throw PlatformError(std::string(operation) + " is not part of a sprite's work (SpritePlatform)");
}

}  // namespace

SpritePlatform::SpritePlatform(RenderDriver& driver) : driver_(driver), graphics_(driver) {}

// Images hold textures of the driver; the table goes before the 2D layer, as on the desktop.
SpritePlatform::~SpritePlatform() {
    handles_ = HandleTable();
}

// The pixels are moved into the image, so a caller passing a temporary pays for no copy. Each call
// adds a new entry, even for equal pixels.
Handle SpritePlatform::AddImage(RgbaImage pixels) {
    return handles_.Add(graphics_.CreateImage(std::move(pixels)));
}

// Scale, rotation, colour and blend are whatever the earlier Set calls left in graphics_; the
// handle is looked up again at every draw.
void SpritePlatform::DrawImage(Handle image, float x, float y, int /*frame: single-frame images*/) {
    graphics_.DrawImage(handles_.Get<TImage>(image), x, y);
}

// The test is static and sees nothing of graphics_'s current state: any transform that matters
// must be in each placement's `at`.
bool SpritePlatform::ImagesCollide(const ImagePlacement& first, const ImagePlacement& second) {
    const TImage& a = handles_.Get<TImage>(first.image);
    const TImage& b = handles_.Get<TImage>(second.image);
    return Graphics2D::ImagesCollide(a, first.at, b, second.at);
}

void SpritePlatform::SetGraphicsDriver(GraphicsDriver, int) {
    NotForSprites("SetGraphicsDriver");
}
void SpritePlatform::OpenGraphics(int, int, int, int, int) {
    NotForSprites("OpenGraphics");
}
Handle SpritePlatform::LoadImageFile(const char*, int) {
    NotForSprites("LoadImageFile");
}
std::int32_t SpritePlatform::Millisecs() {
    NotForSprites("Millisecs");
}
bool SpritePlatform::KeyDown(int) {
    NotForSprites("KeyDown");
}
Handle SpritePlatform::OpenWriteStream(const char*) {
    NotForSprites("OpenWriteStream");
}
void SpritePlatform::WriteLine(Handle, std::string_view) {
    NotForSprites("WriteLine");
}
// Refuses image handles too, so images from AddImage stay until the destructor empties the table.
void SpritePlatform::Close(Handle) {
    NotForSprites("Close");
}

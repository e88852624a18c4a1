// SpritePlatform: the desktop platform's per-sprite calls, the rest refused with the reason.
#include "perf/common/sprite_platform.h"

#include <string>

#include "platform/platform_error.h"

namespace {

// Opens the inherited sprite calls on the caller's driver for the object's lifetime, and turns
// each of the other platform calls defined here into a PlatformError that names the operation.
// Because this helper is [[noreturn]], the refusing methods that have a result type can end
// without a return statement.
[[noreturn]] void NotForSprites(const char* operation) {
    throw PlatformError(std::string(operation) + " is not part of a sprite's work (SpritePlatform)");
}

}  // namespace

SpritePlatform::SpritePlatform(RenderDriver& driver) : driver_(driver) {
    OpenSprites(driver);
}

// Undoes the constructor's OpenSprites while driver_ and the SpriteCalls base still exist.
SpritePlatform::~SpritePlatform() {
    CloseSprites();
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
void SpritePlatform::Close(Handle) {
    NotForSprites("Close");
}

/*
 * Puts the program's platform calls onto a window, a render driver and the 2D layer, and hands out
 * images and streams as handles from one shared table. OpenGraphics builds the first three from
 * the driver that SetGraphicsDriver last recorded, so that choice has to come before it. Loading
 * an image checks that graphics are open, while the drawing calls go straight through the pointers
 * and rely on OpenGraphics having succeeded.
 */
#include "platform/desktop_platform.h"

#include <string>

#include "platform/graphics_backend.h"
#include "platform/platform_error.h"
#include "platform/image/png_loader.h"
#include "platform/services/system.h"
#include "platform/services/text_stream.h"

DesktopPlatform::DesktopPlatform() = default;

DesktopPlatform::~DesktopPlatform() {
    // Images reference textures of the driver, so the handle table goes first.
    handles_ = HandleTable();
    graphics_.reset();
    renderer_.reset();
    window_.reset();
}

Graphics2D& DesktopPlatform::Graphics() {
    if (!graphics_) throw PlatformError("graphics used before they were opened");
    return *graphics_;
}

// Only records the choice: a driver that is already open stays as it is until OpenGraphics runs
// again.
void DesktopPlatform::SetGraphicsDriver(GraphicsDriver driver, int /*flags: always a back buffer*/) {
    driver_ = driver;
}

void DesktopPlatform::OpenGraphics(int width, int height, int /*depth: windowed*/, int /*hertz*/, int /*flags*/) {
    GraphicsBackend backend = OpenGraphicsBackend(driver_, WINDOW_TITLE, width, height);
    window_ = std::move(backend.window);
    renderer_ = std::move(backend.driver);
    // The 2D layer is built on a reference to the driver, so renderer_ has to own it by now.
    graphics_ = std::make_unique<Graphics2D>(*renderer_);
}

Handle DesktopPlatform::LoadImageFile(const char* path, int flags) {
    Graphics2D& graphics = Graphics();
    // Both decoding the PNG and making the image can throw; either way the message gains the path.
    // Other exception types pass through unchanged.
    try {
        return handles_.Add(graphics.CreateImage(LoadPngImage(path, flags)));
    } catch (const PlatformError& error) {
        throw PlatformError("cannot load sprite image \"" + std::string(path) + "\": " + error.what());
    }
}

void DesktopPlatform::Cls() { renderer_->Clear(); }
void DesktopPlatform::Flip(int /*sync: never waits*/) { renderer_->Present(); }
void DesktopPlatform::SetScale(float x, float y) { graphics_->SetScale(x, y); }
void DesktopPlatform::SetRotation(float degrees) { graphics_->SetRotation(degrees); }
void DesktopPlatform::SetColor(int red, int green, int blue) { graphics_->SetColor(red, green, blue); }
void DesktopPlatform::SetBlend(int mode) { graphics_->SetBlend(mode); }

void DesktopPlatform::DrawImage(Handle image, float x, float y, int /*frame: single-frame images*/) {
    graphics_->DrawImage(handles_.Get<TImage>(image), x, y);
}

void DesktopPlatform::DrawString(std::string_view text, float x, float y) { graphics_->DrawString(text, x, y); }
// Needs no Graphics2D object, so text can be measured before graphics are open.
int DesktopPlatform::StringWidth(std::string_view text) { return Graphics2D::StringWidth(text); }

// Works from the two placements alone: the scale and rotation set on graphics_ are not handed
// over.
bool DesktopPlatform::ImagesCollide(const ImagePlacement& first, const ImagePlacement& second) {
    const TImage& a = handles_.Get<TImage>(first.image);
    const TImage& b = handles_.Get<TImage>(second.image);
    return Graphics2D::ImagesCollide(a, first.at, b, second.at);
}

std::int32_t DesktopPlatform::Millisecs() { return static_cast<std::int32_t>(SystemMillisecs()); }

// Without a window, before OpenGraphics, every key reads as up.
bool DesktopPlatform::KeyDown(int key) { return window_ && window_->KeyDown(key); }

std::int32_t DesktopPlatform::Rand(std::int32_t lo, std::int32_t hi) { return random_.Range(lo, hi); }

Handle DesktopPlatform::OpenWriteStream(const char* path) { return handles_.Add(std::make_unique<TStream>(path)); }
void DesktopPlatform::WriteLine(Handle stream, std::string_view line) { handles_.Get<TStream>(stream).WriteLine(line); }
// The entry stays in the handle table after the close.
void DesktopPlatform::Close(Handle stream) { handles_.Get<TStream>(stream).Close(); }

/*
 * Turns the program's platform calls into work on one window and one render driver, which
 * OpenGraphics creates together and hands to the sprite half. Choose the driver before that call;
 * loading images, clearing and flipping need it done first. Report streams live in the handle
 * table and need no graphics.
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
    // Images reference textures of the driver, so the sprites' half goes first.
    CloseSprites();
    // The driver works on the window's surface, so it goes while the window still exists.
    renderer_.reset();
    window_.reset();
}

void DesktopPlatform::SetGraphicsDriver(GraphicsDriver driver, int /*flags: always a back buffer*/) {
    // Only stored: the choice takes effect when OpenGraphics next reads it.
    driver_ = driver;
}

void DesktopPlatform::OpenGraphics(int width, int height, int /*depth: windowed*/, int /*hertz*/, int /*flags*/) {
    GraphicsBackend backend = OpenGraphicsBackend(driver_, WINDOW_TITLE, width, height);
    window_ = std::move(backend.window);
    renderer_ = std::move(backend.driver);
    OpenSprites(*renderer_);
}

Handle DesktopPlatform::LoadImageFile(const char* path, int flags) {
    if (!renderer_) throw PlatformError("graphics used before they were opened");
    try {
        return AddImage(LoadPngImage(path, flags));
    } catch (const PlatformError& error) {
        // Adds the path to the message; exceptions of other types pass through unchanged.
        throw PlatformError("cannot load sprite image \"" + std::string(path) + "\": " + error.what());
    }
}

void DesktopPlatform::Cls() { renderer_->Clear(); }
void DesktopPlatform::Flip(int /*sync: never waits*/) { renderer_->Present(); }

std::int32_t DesktopPlatform::Millisecs() { return static_cast<std::int32_t>(SystemMillisecs()); }

// Before OpenGraphics there is no window, and every key reads as up.
bool DesktopPlatform::KeyDown(int key) { return window_ && window_->KeyDown(key); }

// The handle table takes ownership; WriteLine and Close find the stream again by its handle.
Handle DesktopPlatform::OpenWriteStream(const char* path) { return Handles().Add(std::make_unique<TStream>(path)); }
void DesktopPlatform::WriteLine(Handle stream, std::string_view line) { Handles().Get<TStream>(stream).WriteLine(line); }
void DesktopPlatform::Close(Handle stream) { Handles().Get<TStream>(stream).Close(); }

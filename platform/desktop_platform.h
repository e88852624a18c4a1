// The real platform: a desktop window with the build's graphics driver, the 2D layer, the system
// clock, the fixed-seed random numbers and report files, behind the body's Platform interface. The
// per-sprite calls are SpriteCalls' over the window's driver.
#pragma once

#include <memory>

#include "platform/gfx2d/render_driver.h"
#include "platform/platform.h"
#include "platform/sprite_calls.h"
#include "platform/window/window.h"

inline constexpr const char* WINDOW_TITLE = "Tarnwick Application";

class DesktopPlatform : public SpriteCalls {
public:
    DesktopPlatform();
    ~DesktopPlatform() override;

    void SetGraphicsDriver(GraphicsDriver driver, int flags) override;
    void OpenGraphics(int width, int height, int depth, int hertz, int flags) override;
    Handle LoadImageFile(const char* path, int flags) override;
    void Cls() override;
    void Flip(int sync) override;
    std::int32_t Millisecs() override;
    bool KeyDown(int key) override;
    Handle OpenWriteStream(const char* path) override;
    void WriteLine(Handle stream, std::string_view line) override;
    void Close(Handle stream) override;

protected:
    // The driver graphics were opened on; null before OpenGraphics.
    RenderDriver* Renderer() const { return renderer_.get(); }

private:
    GraphicsDriver driver_ = GraphicsDriver::OpenGL;
    // Declared in teardown order reversed: the driver, then the window go (after the sprites' half).
    std::unique_ptr<Window> window_;
    std::unique_ptr<RenderDriver> renderer_;
};

// The real platform: a desktop window with the build's graphics driver, the 2D layer, the system
// clock, the fixed-seed random numbers and report files, behind the body's Platform interface.
#pragma once

#include <memory>

#include "platform/gfx2d/graphics_2d.h"
#include "platform/services/handle_table.h"
#include "platform/platform.h"
#include "platform/services/random.h"
#include "platform/gfx2d/render_driver.h"
#include "platform/window/window.h"

inline constexpr const char* WINDOW_TITLE = "Tarnwick Application";

class DesktopPlatform : public Platform {
public:
    DesktopPlatform();
    ~DesktopPlatform() override;

    void SetGraphicsDriver(GraphicsDriver driver, int flags) override;
    void OpenGraphics(int width, int height, int depth, int hertz, int flags) override;
    Handle LoadImageFile(const char* path, int flags) override;
    void Cls() override;
    void Flip(int sync) override;
    void SetScale(float x, float y) override;
    void SetRotation(float degrees) override;
    void SetColor(int red, int green, int blue) override;
    void SetBlend(int mode) override;
    void DrawImage(Handle image, float x, float y, int frame) override;
    void DrawString(std::string_view text, float x, float y) override;
    int StringWidth(std::string_view text) override;
    bool ImagesCollide(const ImagePlacement& first, const ImagePlacement& second) override;
    std::int32_t Millisecs() override;
    bool KeyDown(int key) override;
    std::int32_t Rand(std::int32_t lo, std::int32_t hi) override;
    Handle OpenWriteStream(const char* path) override;
    void WriteLine(Handle stream, std::string_view line) override;
    void Close(Handle stream) override;

protected:
    // The driver graphics were opened on; null before OpenGraphics.
    RenderDriver* Renderer() const { return renderer_.get(); }

private:
    Graphics2D& Graphics();

    GraphicsDriver driver_ = GraphicsDriver::OpenGL;
    // Declared in teardown order reversed: the 2D layer, then the driver, then the window go.
    std::unique_ptr<Window> window_;
    std::unique_ptr<RenderDriver> renderer_;
    std::unique_ptr<Graphics2D> graphics_;
    HandleTable handles_;
    Random random_;
};

// QueryRendererInfo: the renderer a benchmark run would draw on, found the way the run finds it: the
// benchmark's window opened on the driver, the driver made by the same factory, asked, and closed.
#include <memory>

#include "platform/desktop_platform.h"
#include "platform/driver_factory.h"
#include "platform/render_driver.h"
#include "platform/system_info.h"
#include "platform/window.h"

namespace {

// The benchmark's own window size: some drivers pick their path by the surface they are given.
constexpr int kQueryWindowWidth = 800;
constexpr int kQueryWindowHeight = 600;

}  // namespace

RendererInfo QueryRendererInfo(GraphicsDriver driver) {
    const std::unique_ptr<Window> window =
        OpenDesktopWindow(WINDOW_TITLE, kQueryWindowWidth, kQueryWindowHeight, driver);
    // The driver goes before the window whose surface it uses.
    std::unique_ptr<RenderDriver> renderer = CreateRenderDriver(driver, *window);
    RendererInfo info = renderer->Describe();
    renderer.reset();
    return info;
}

// QueryRendererInfo: the renderer a benchmark run would draw on, found the way the run finds it: the
// benchmark's window and driver opened through the same back end selection, asked, and closed.
#include "results/system/renderer_query.h"

#include "platform/desktop_platform.h"
#include "platform/graphics_backend.h"

namespace {

// The benchmark's own window size: some drivers pick their path by the surface they are given.
constexpr int kQueryWindowWidth = 800;
constexpr int kQueryWindowHeight = 600;

}  // namespace

RendererInfo QueryRendererInfo(GraphicsDriver driver) {
    // The backend closes its driver before the window whose surface it uses.
    const GraphicsBackend backend = OpenGraphicsBackend(driver, WINDOW_TITLE, kQueryWindowWidth, kQueryWindowHeight);
    return backend.driver->Describe();
}

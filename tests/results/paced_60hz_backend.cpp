// The OpenGL back end with vertical sync forced on, as a driver's settings can force it: every Present
// returns at the next 1/60 s boundary of the steady clock. Linked, in place of the usual selection,
// into a spritebench-gl and a spritebench-results of their own, for the end-to-end test that a paced
// run is said to be one (results_e2e.py paced).
#include <chrono>
#include <memory>
#include <thread>

#include "platform/graphics_backend.h"
#include "platform/services/steady_clock.h"

namespace {

constexpr std::uint64_t REFRESH_NS = 1'000'000'000 / 60;
// Slept up to this much before the boundary, then waited for on the clock: a sleep may overshoot.
constexpr std::uint64_t SPIN_NS = 1'000'000;

class PacedDriver final : public RenderDriver {
public:
    explicit PacedDriver(std::unique_ptr<RenderDriver> inner) : inner_(std::move(inner)) {}

    int CreateTexture(const RgbaImage& image) override { return inner_->CreateTexture(image); }
    void Clear() override { inner_->Clear(); }
    void Present() override {
        inner_->Present();
        const std::uint64_t now = SteadyNanoseconds();
        const std::uint64_t boundary = (now / REFRESH_NS + 1) * REFRESH_NS;
        if (boundary - now > SPIN_NS)
            std::this_thread::sleep_for(std::chrono::nanoseconds(boundary - now - SPIN_NS));
        while (SteadyNanoseconds() < boundary) {
        }
    }
    void DrawQuad(int texture, const ScreenQuad& quad, Rgb8 colour, int blend) override {
        inner_->DrawQuad(texture, quad, colour, blend);
    }
    RgbaImage ReadBackBuffer() override { return inner_->ReadBackBuffer(); }
    RendererInfo Describe() const override { return inner_->Describe(); }
    bool LastPresentShown() const override { return inner_->LastPresentShown(); }
    void ResetDeviceState() override { inner_->ResetDeviceState(); }
    bool StartFrameTiming() override { return inner_->StartFrameTiming(); }
    void CollectFrameTimes(std::vector<DeviceFrameTime>& into) override { inner_->CollectFrameTimes(into); }

private:
    std::unique_ptr<RenderDriver> inner_;
};

}  // namespace

GraphicsBackend OpenGraphicsBackend(GraphicsDriver driver, const char* title, int width, int height) {
    if (driver != GraphicsDriver::OpenGL) ThrowBackendNotCarried(driver, GraphicsDriver::OpenGL);
    GraphicsBackend backend = OpenOpenGLBackend(title, width, height);
    backend.driver = std::make_unique<PacedDriver>(std::move(backend.driver));
    return backend;
}

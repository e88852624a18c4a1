// A RenderDriver in front of another that collapses every quad to its first corner before passing it
// on: the same draws, state changes and vertex traffic, no pixels. Frame times through it are what the
// draws cost beyond filling (the throughput tool's --zero-area).
#pragma once

#include "platform/gfx2d/render_driver.h"

class ZeroAreaDriver final : public RenderDriver {
public:
    explicit ZeroAreaDriver(RenderDriver& next) : next_(next) {}

    int CreateTexture(const RgbaImage& image) override { return next_.CreateTexture(image); }
    void Clear() override { next_.Clear(); }
    void Present() override { next_.Present(); }
    void DrawQuad(int texture, const ScreenQuad& quad, Rgb8 colour, int blend) override {
        ScreenQuad point = quad;
        for (QuadVertex& corner : point.corner) {
            corner.x = quad.corner[0].x;
            corner.y = quad.corner[0].y;
        }
        next_.DrawQuad(texture, point, colour, blend);
    }
    RgbaImage ReadBackBuffer() override { return next_.ReadBackBuffer(); }
    RendererInfo Describe() const override { return next_.Describe(); }
    void ResetDeviceState() override { next_.ResetDeviceState(); }

private:
    RenderDriver& next_;
};

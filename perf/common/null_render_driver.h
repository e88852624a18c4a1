// A RenderDriver that draws nothing: each quad only bumps a counter and folds one corner into a sum,
// so the 2D layer's work before the driver (transform, state) is all that a benchmark over it times.
#pragma once

#include "platform/gfx2d/render_driver.h"

class NullRenderDriver final : public RenderDriver {
public:
    int CreateTexture(const RgbaImage&) override { return textures_++; }
    void Clear() override {}
    void Present() override {}
    void DrawQuad(int texture, const ScreenQuad& quad, Rgb8 colour, int blend) override {
        ++quads_;
        // Reading the quad keeps the transform that made it from being optimised away.
        checksum_ += quad.corner[2].x + quad.corner[2].y + static_cast<float>(texture + colour.r + blend);
    }
    RgbaImage ReadBackBuffer() override { return {}; }
    void ResetDeviceState() override {}
    RendererInfo Describe() const override {
        RendererInfo info;
        info.api = "none";
        info.renderer = "null driver (draws nothing)";
        return info;
    }

    long long Quads() const { return quads_; }
    float Checksum() const { return checksum_; }

private:
    int textures_ = 0;
    long long quads_ = 0;
    float checksum_ = 0;
};

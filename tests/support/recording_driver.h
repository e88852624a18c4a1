// A RenderDriver for tests: every CreateTexture, Clear, Present, DrawQuad and ResetDeviceState is
// recorded with its arguments into an array allocated up front, so recording a draw allocates nothing and
// tests can compare call sequences written out by hand. Uploaded textures are kept for inspection.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <stdexcept>
#include <vector>

#include "platform/gfx2d/render_driver.h"
#include "platform/image/rgba_image.h"

struct DriverCall {
    enum class Kind { CreateTexture, Clear, Present, DrawQuad, ResetDeviceState };

    Kind kind = Kind::Clear;
    int texture = -1;      // CreateTexture: the index handed out; DrawQuad: the texture drawn
    ScreenQuad quad{};     // DrawQuad
    Rgb8 colour{0, 0, 0};  // DrawQuad
    int blend = 0;         // DrawQuad
    int width = 0;         // CreateTexture: the image's size
    int height = 0;
};

class RecordingDriver final : public RenderDriver {
public:
    static constexpr std::size_t DEFAULT_CAPACITY = std::size_t{1} << 16;

    // The back buffer ReadBackBuffer reports: opaque black of this size (nothing is rasterised).
    explicit RecordingDriver(std::size_t capacity = DEFAULT_CAPACITY, int width = 800, int height = 600)
        : calls_(std::make_unique<DriverCall[]>(capacity)),
          capacity_(capacity),
          width_(width),
          height_(height) {}

    int CreateTexture(const RgbaImage& image) override {
        const int index = static_cast<int>(textures_.size());
        textures_.push_back(image);
        DriverCall call;
        call.kind = DriverCall::Kind::CreateTexture;
        call.texture = index;
        call.width = image.width;
        call.height = image.height;
        Record(call);
        return index;
    }

    void Clear() override {
        DriverCall call;
        call.kind = DriverCall::Kind::Clear;
        Record(call);
    }

    void Present() override {
        DriverCall call;
        call.kind = DriverCall::Kind::Present;
        Record(call);
    }

    void DrawQuad(int texture, const ScreenQuad& quad, Rgb8 colour, int blend) override {
        DriverCall call;
        call.kind = DriverCall::Kind::DrawQuad;
        call.texture = texture;
        call.quad = quad;
        call.colour = colour;
        call.blend = blend;
        Record(call);
    }

    // This double keeps calls, not pixels: the buffer is the cleared state, opaque black.
    RgbaImage ReadBackBuffer() override {
        RgbaImage image;
        image.width = width_;
        image.height = height_;
        image.pixels.assign(static_cast<std::size_t>(width_) * height_ * 4, 0);
        for (std::size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
        return image;
    }

    void ResetDeviceState() override {
        DriverCall call;
        call.kind = DriverCall::Kind::ResetDeviceState;
        Record(call);
    }

    // Names itself, so reports of runs on this double say what drew them.
    RendererInfo Describe() const override {
        RendererInfo info;
        info.api = "recording";
        info.renderer = "RecordingDriver";
        return info;
    }

    std::span<const DriverCall> Calls() const { return {calls_.get(), count_}; }
    std::size_t Count() const { return count_; }
    const DriverCall& Call(std::size_t index) const { return Calls()[index]; }
    std::size_t CountOf(DriverCall::Kind kind) const {
        std::size_t n = 0;
        for (const DriverCall& call : Calls()) n += call.kind == kind ? 1 : 0;
        return n;
    }
    // Drops the recorded calls (not the textures), e.g. after setting up.
    void ForgetCalls() { count_ = 0; }

    const RgbaImage& Texture(int index) const { return textures_.at(static_cast<std::size_t>(index)); }
    int TextureCount() const { return static_cast<int>(textures_.size()); }

private:
    void Record(const DriverCall& call) {
        if (count_ == capacity_) throw std::length_error("RecordingDriver: call log is full");
        calls_[count_++] = call;
    }

    std::unique_ptr<DriverCall[]> calls_;
    std::size_t capacity_;
    std::size_t count_ = 0;
    int width_;
    int height_;
    std::vector<RgbaImage> textures_;
};

// A Platform whose calls do nearly nothing: the random numbers are the real generator's, every other
// call only counts. Running the sprite workload on it leaves the body's own cost per sprite: its
// branches, its calls through the seam and its random draws, without the 2D layer or a driver.
#pragma once

#include "platform/platform.h"
#include "platform/services/random.h"

class CountingPlatform final : public Platform {
public:
    void SetGraphicsDriver(GraphicsDriver, int) override {}
    void OpenGraphics(int, int, int, int, int) override {}
    Handle LoadImageFile(const char*, int) override { return 1; }
    void Cls() override {}
    void Flip(int) override {}
    void SetScale(float x, float) override { last_ = x; }
    void SetRotation(float degrees) override { last_ = degrees; }
    void SetColor(int red, int, int) override { last_ = static_cast<float>(red); }
    void SetBlend(int mode) override { last_ = static_cast<float>(mode); }
    void DrawImage(Handle, float x, float, int) override {
        ++draws_;
        last_ = x;
    }
    void DrawString(std::string_view, float, float) override {}
    int StringWidth(std::string_view text) override { return static_cast<int>(text.size()) * 8; }
    bool ImagesCollide(const ImagePlacement& first, const ImagePlacement&) override {
        ++collisionTests_;
        return first.at.x < 0;
    }
    std::int32_t Millisecs() override { return 0; }
    bool KeyDown(int) override { return false; }
    std::int32_t Rand(std::int32_t lo, std::int32_t hi) override { return random_.Range(lo, hi); }
    Handle OpenWriteStream(const char*) override { return 2; }
    void WriteLine(Handle, std::string_view) override {}
    void Close(Handle) override {}

    long long Draws() const { return draws_; }
    long long CollisionTests() const { return collisionTests_; }
    float Last() const { return last_; }

private:
    Random random_;
    long long draws_ = 0;
    long long collisionTests_ = 0;
    float last_ = 0;
};

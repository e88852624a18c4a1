// A Platform for tests: records every call with its arguments, runs a virtual clock that advances by
// a fixed cost per call kind, and answers the Escape poll from a script. Random numbers and the
// report stream are the real ones, so report bytes can be read back from the file.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/services/handle_table.h"
#include "platform/platform.h"
#include "platform/services/random.h"
#include "platform/services/text_stream.h"

enum class CallKind {
    SetGraphicsDriver,
    OpenGraphics,
    LoadImageFile,
    Cls,
    Flip,
    SetScale,
    SetRotation,
    SetColor,
    SetBlend,
    DrawImage,
    DrawString,
    StringWidth,
    ImagesCollide,
    Millisecs,
    KeyDown,
    Rand,
    OpenWriteStream,
    WriteLine,
    Close,
    Count
};

struct PlatformCall {
    CallKind kind;
    std::array<double, 7> args{};  // numeric arguments in call order; Rand: lo, hi, result
    std::string text;              // DrawString's text, WriteLine's line, file names
    ImagePlacement first{}, second{};

    bool operator==(const PlatformCall&) const = default;
};

PlatformCall Call(CallKind kind, std::initializer_list<double> args = {}, std::string text = {});

// The image the double hands out for LoadImageFile: only its identity matters.
struct FakeImage {
    static constexpr const char* KIND_NAME = "image";
    std::string path;
};

class RecordingPlatform : public Platform {
public:
    // Virtual time each call kind costs, in microseconds (all zero by default).
    std::array<std::int64_t, static_cast<int>(CallKind::Count)> costMicros{};
    // The clock starts here, in milliseconds (wrapping 32-bit).
    std::uint32_t clockStartMs = 0;
    // Answer of KeyDown for the n-th poll (0-based); by default never down.
    std::function<bool(std::int64_t poll)> escapeScript;
    // When false only the counters run (for whole runs with hundreds of thousands of calls).
    bool recordCalls = true;
    // Folder for report files; empty means the current directory.
    std::string streamFolder;

    std::vector<PlatformCall> calls;
    std::array<std::int64_t, static_cast<int>(CallKind::Count)> counts{};
    // Every call, its arguments and its order folded into one number (FNV-1a), kept also when
    // recordCalls is false: two whole runs made the same calls exactly when their digests agree.
    std::uint64_t callDigest = 14695981039346656037ull;
    Random random;

    std::int64_t Count(CallKind kind) const { return counts[static_cast<int>(kind)]; }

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

private:
    void Note(CallKind kind, std::initializer_list<double> args = {}, std::string_view text = {});
    void Digest(const void* bytes, std::size_t size);
    void Digest(const PlatformCall& call);

    std::int64_t nowMicros_ = 0;
    std::int64_t polls_ = 0;
    HandleTable handles_;
};

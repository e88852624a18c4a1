// The seam between the benchmark body and everything it reaches: window, 2D graphics, clock,
// keyboard, random numbers and the report stream. The body sees only this interface, so it runs
// unchanged on the desktop platform and on the recording test doubles.
//
// Contract every graphics implementation honours:
// - An image is drawn as one textured quad per call: no batching, no culling (scale 0 is still issued).
// - The image's top-left corner is pinned at (x, y) and is the pivot; image point (px, py) lands at
//   (x + c*s*px - sn*s*py, y + sn*s*px + c*s*py), so positive angles turn clockwise on screen.
// - Texels are sampled nearest-neighbour. BLEND_MASK writes a fragment opaque only where its alpha is
//   at least 128; BLEND_ADD is dst + src*srcAlpha; BLEND_MULTIPLY is dst*src colour, alpha ignored.
//   SetColor multiplies texel colour per channel; texel alpha passes through.
// - Cls clears to opaque black; Flip never waits for the vertical retrace and nothing sleeps.
// Failures to obtain a resource throw PlatformError; the body itself checks nothing.
#pragma once

#include <cstdint>
#include <string_view>

using Handle = std::int32_t;

// The graphics back ends; platform/backend_table.h names each of them.
enum class GraphicsDriver { OpenGL, Direct3D9, Vulkan, Direct3D11, Direct3D12, WebGL2, WebGPU };

inline constexpr int BLEND_MASK = 1;
inline constexpr int BLEND_SOLID = 2;
inline constexpr int BLEND_ALPHA = 3;
inline constexpr int BLEND_ADD = 4;
inline constexpr int BLEND_MULTIPLY = 5;

inline constexpr int KEY_ESCAPE = 27;

// Graphics flag for SetGraphicsDriver: a back buffer (double-buffered surface).
inline constexpr int GRAPHICS_BACKBUFFER = 2;
// Image flag for LoadImageFile: black is transparent when the file has no alpha; no filtering.
inline constexpr int IMAGE_MASKED = 1;

// Where one copy of an image lands, by the DrawImage rule: pivot (top-left corner) at (x, y), turned
// clockwise by `rotation` degrees, scaled by (scaleX, scaleY).
struct Placement {
    float x, y;
    float rotation;
    float scaleX, scaleY;

    bool operator==(const Placement&) const = default;
};

// One transformed copy of an image, as the overlap test places it.
struct ImagePlacement {
    Handle image;
    int frame;
    Placement at;

    bool operator==(const ImagePlacement&) const = default;
};

class Platform {
public:
    virtual ~Platform() = default;

    virtual void SetGraphicsDriver(GraphicsDriver driver, int flags) = 0;
    virtual void OpenGraphics(int width, int height, int depth, int hertz, int flags) = 0;
    virtual Handle LoadImageFile(const char* path, int flags) = 0;

    virtual void Cls() = 0;
    virtual void Flip(int sync) = 0;

    virtual void SetScale(float x, float y) = 0;
    virtual void SetRotation(float degrees) = 0;
    virtual void SetColor(int red, int green, int blue) = 0;
    virtual void SetBlend(int mode) = 0;
    virtual void DrawImage(Handle image, float x, float y, int frame) = 0;

    // Built-in font: 8 x 16 cells for characters 32..127, each advancing 8 pixels; others skipped.
    virtual void DrawString(std::string_view text, float x, float y) = 0;
    virtual int StringWidth(std::string_view text) = 0;

    // True when an opaque pixel of the first placement covers a screen pixel that an opaque pixel of
    // the second covers. Leaves the current scale and rotation as they were.
    virtual bool ImagesCollide(const ImagePlacement& first, const ImagePlacement& second) = 0;

    // Milliseconds of a 32-bit clock that wraps like the Windows multimedia timer.
    virtual std::int32_t Millisecs() = 0;
    // Drains the window's messages, then reports whether the key is held.
    virtual bool KeyDown(int key) = 0;
    // Uniform over lo..hi from the fixed-seed generator.
    virtual std::int32_t Rand(std::int32_t lo, std::int32_t hi) = 0;

    virtual Handle OpenWriteStream(const char* path) = 0;
    virtual void WriteLine(Handle stream, std::string_view line) = 0;
    virtual void Close(Handle stream) = 0;
};

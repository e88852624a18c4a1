// What a graphics back end (OpenGL, Direct3D 9) implements. The 2D layer does all geometry on the CPU
// and hands the driver finished screen-space quads, so every driver and the overlap test agree on
// where a sprite lands by construction.
//
// A driver must: clear to opaque black; present without waiting for the retrace; sample nearest;
// draw each DrawQuad as its own draw; send only device state that changed since the last quad;
// allocate nothing per quad. Screen coordinates: origin at the top-left, y down, pixel centres at
// half-integers (a driver whose rasteriser differs applies its own offset, once).
#pragma once

#include <cstdint>
#include <string>

#include "platform/image/rgba_image.h"

struct QuadVertex {
    float x, y;  // screen pixels
    float u, v;  // texture coordinates, 0..1
};

// Corners in image order: top-left, top-right, bottom-right, bottom-left (before rotation).
struct ScreenQuad {
    QuadVertex corner[4];
};

struct Rgb8 {
    std::uint8_t r, g, b;
    bool operator==(const Rgb8&) const = default;
};

// What a driver says about the renderer it runs on, as its API reports it.
struct RendererInfo {
    std::string api;       // "OpenGL" or "Direct3D 9"
    std::string vendor;    // GL_VENDOR; Direct3D 9: empty (see vendorId)
    std::string renderer;  // GL_RENDERER; Direct3D 9: the adapter's description
    std::string version;   // GL_VERSION; Direct3D 9: the driver version as "a.b.c.d"
    std::string driver;    // Direct3D 9: the driver's file name; OpenGL: empty
    std::uint32_t vendorId = 0;  // Direct3D 9 only
    std::uint32_t deviceId = 0;  // Direct3D 9 only
    bool operator==(const RendererInfo&) const = default;
};

class RenderDriver {
public:
    virtual ~RenderDriver() = default;

    // Uploads the pixels as a texture and returns its index (0, 1, 2, ...). Throws PlatformError.
    virtual int CreateTexture(const RgbaImage& image) = 0;
    virtual void Clear() = 0;
    virtual void Present() = 0;
    // blend is BLEND_MASK, BLEND_SOLID, BLEND_ALPHA, BLEND_ADD or BLEND_MULTIPLY.
    virtual void DrawQuad(int texture, const ScreenQuad& quad, Rgb8 colour, int blend) = 0;
    // Reads the back buffer (before Present) as RGBA rows from the top; for tests and tools.
    virtual RgbaImage ReadBackBuffer() = 0;
    // What the driver runs on, as its API reports it (see RendererInfo); for reports, not for drawing.
    // Changes no device state.
    virtual RendererInfo Describe() const = 0;
};

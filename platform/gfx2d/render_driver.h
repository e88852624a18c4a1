// What a graphics driver implements (OpenGL, Vulkan, Direct3D 9, 11 and 12, and perf's null driver):
// the contract every driver keeps, written once for the author of the next one. The 2D layer does all
// geometry on the CPU and hands the driver finished screen-space quads, so every driver and the overlap
// test agree on where a sprite lands by construction; the drivers' pixels are checked against one CPU
// reference (tests/render).
//
// Drawing
// - Screen coordinates: origin at the top-left, y down, pixel centres at half-integers; a pixel
//   centre exactly on an edge belongs to the quad when the edge is a top or a left one. A driver
//   whose rasteriser differs applies its own correction, once (Direct3D 9's half-pixel offset).
// - Every DrawQuad is its own draw: no batching, no culling (mirrored quads are drawn), and a
//   zero-size quad is still issued. Texels are sampled nearest, clamped to the texture's edge.
// - Colour modulation: a fragment's colour is the texel's colour times `colour` / 255 per channel;
//   its alpha is the texel's alpha alone.
// - Blend modes, with src the modulated fragment, a its alpha and dst the back buffer:
//     BLEND_MASK      dst = src where a >= 128/255 (an alpha test), dst unchanged elsewhere
//     BLEND_SOLID     dst = src
//     BLEND_ALPHA     dst = src * a + dst * (1 - a)
//     BLEND_ADD       dst = dst + src * a (saturating)
//     BLEND_MULTIPLY  dst = dst * src, alpha ignored (transparent texels darken too)
//   A mode outside these five draws as BLEND_SOLID, the state that depends on nothing.
// - Clear fills the back buffer with opaque black; Present never waits for the vertical retrace and
//   nothing in the driver sleeps.
//
// Cost
// - Only device state that changed since the last quad is sent (texture, blend state); "changed" is
//   judged by the shared state filter (draw_state_filter.h) against what the device holds. A driver
//   whose API blends two sources draws a frame (Clear to Clear) on its first mode's own blend state
//   until the frame's first quad of another mode, and the rest of the frame on the dual-source state
//   (dual_source_weights.h), so that mixed modes cost no state change.
// - What the filter forgets, and when: Clear starts a new frame, which forgets the frame's course
//   (its first mode and whether it moved to the dual-source state) but not what the device holds.
//   A reset, whenever the device's state may have been touched behind the filter (a lost device
//   reset, a tool drawing through the same device, a new command buffer), sets the driver's fixed
//   state again and forgets what the device holds, so the next quad sends its texture and blend
//   state; it keeps the frame's course.
// - Nothing is allocated per quad; whatever grows with the sprite count grows in steps and is kept.
//
// Textures
// - CreateTexture runs CheckTextureImage (texture_check.h) with the device's own size limit and the
//   API's name before anything reaches the API, and reports the API's own refusals with
//   TextureError, so every driver refuses the same images in the same words.
//
// Failures
// - Setting up throws PlatformError naming what is missing. A call that fails mid-run throws
//   PlatformError naming the call and its result; it is never ignored and never retried forever.
//
// Frames not shown
// - LastPresentShown says whether the last Present put the frame on screen, as far as the API or the
//   platform tells without waiting: false for a present the driver skipped or the API says showed
//   nothing (DXGI_STATUS_OCCLUDED; Direct3D 9's device lost or S_PRESENT_OCCLUDED; Vulkan without a swap
//   chain for a window of no area, or one out of date; OpenGL into a minimised or unmapped window).
//   True before the first Present, and wherever nothing tells otherwise (the default, for a driver
//   that cannot tell, such as perf's null driver). Asking changes nothing and
//   costs no call into the API: the driver keeps the answer from its Present.
//
// Frame timing (optional: a traced run's device time per frame)
// - A driver whose API has timestamp queries overrides StartFrameTiming and CollectFrameTimes with a
//   FrameTimer (frame_timing.h) over its own TimestampSlots: FrameBegun where it opens a frame (at
//   Clear, or wherever its frame's commands begin), FrameEnded at every Present, before the frame's
//   work is handed over. Until StartFrameTiming is called nothing is written, and a driver that
//   does not override them times nothing.
// - Frames are numbered by Presents from the start of timing, so a frame the driver could not open
//   still takes its number. Results are read frames later, when the device has passed both
//   timestamps: never with a wait, a flush or a stall of the frame loop. A frame whose slot is
//   still busy, or whose clock the device says was disjoint, is left untimed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx2d/frame_timing.h"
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

// What a driver says about the renderer it runs on, in the API's own words; a field the API does not
// answer stays empty (or 0).
struct RendererInfo {
    std::string api;             // the back end's name (backend_table.h)
    std::string vendor;          // the vendor's name, where the API gives one as text
    std::string renderer;        // the device or adapter as the API names it
    std::string version;         // the API version the device offers, or the driver's version where
                                 // that is all the API tells
    std::string driver;          // the driver's name and version, where the API tells them apart
    std::uint32_t vendorId = 0;  // PCI vendor and device ids, where the API gives them
    std::uint32_t deviceId = 0;
    std::string deviceType;    // "discrete GPU", "integrated GPU", "virtual GPU" or "CPU", where known
    std::string presentation;  // how frames reach the screen, where the driver chose among ways
    // The adapter's locally unique id on Windows (DXGI, Direct3D 9Ex, Vulkan's deviceLUID), HighPart
    // in the upper 32 bits; 0 where the API does not tell. Names the adapter among the machine's, for
    // the results tool; records do not keep it (it changes at every boot).
    std::uint64_t adapterLuid = 0;
    bool operator==(const RendererInfo&) const = default;
};

// A LUID's two halves as RendererInfo::adapterLuid keeps them: HighPart (signed in Windows' LUID) in
// the upper 32 bits, LowPart below.
inline std::uint64_t PackedAdapterLuid(std::uint32_t lowPart, std::int32_t highPart) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(highPart)) << 32) | lowPart;
}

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
    // For code that drew through the driver's own device or context (native_device.h): the reset of
    // "Cost" above. The driver sets its fixed state again and forgets what the device holds, so its
    // next quad sends everything it needs; the frame goes on.
    virtual void ResetDeviceState() = 0;
    // Whether the last Present showed the frame ("Frames not shown" above); a driver that cannot tell
    // keeps the default.
    virtual bool LastPresentShown() const { return true; }

    // Switches frame timing on from the next frame; false when the device cannot time frames.
    virtual bool StartFrameTiming() { return false; }
    // Appends the device times of the frames timed since the last call, oldest first.
    virtual void CollectFrameTimes(std::vector<DeviceFrameTime>& into) { static_cast<void>(into); }
};

// A real driver over a graphics API whose calls are counted and not executed: timing the sprite
// workload through it leaves what the driver's own code costs per sprite before the API, with none of
// the API's or the GPU's work. Each back end the build can count is a row of CountedBackends().
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "platform/gfx2d/render_driver.h"

class CountedDriver {
public:
    virtual ~CountedDriver() = default;
    virtual RenderDriver& Driver() = 0;
    // Calls into the graphics API since the driver was opened, its set-up included.
    virtual std::int64_t ApiCalls() const = 0;
    // Calls, or entry points asked for, that the counting API does not serve: it answers them with a
    // failure, so the driver took a path it would not take on a real device and its figures mean
    // nothing. The tools refuse to report them.
    virtual std::int64_t UnservedCalls() const = 0;
};

struct CountedBackend {
    const char* name;  // as messages spell it: "OpenGL", "Direct3D 9"
    // One at a time: the counters are the process's. Throws PlatformError.
    std::unique_ptr<CountedDriver> (*open)();
};

// The back ends this build counts, in the order the tools print them.
std::span<const CountedBackend> CountedBackends();

// Each counted back end's opener (counted_gl.cpp, counted_d3d9.cpp, counted_d3d11.cpp,
// counted_d3d12.cpp, counted_vulkan.cpp).
std::unique_ptr<CountedDriver> OpenCountedOpenGL();
std::unique_ptr<CountedDriver> OpenCountedDirect3D9();
std::unique_ptr<CountedDriver> OpenCountedDirect3D11();
std::unique_ptr<CountedDriver> OpenCountedDirect3D12();
std::unique_ptr<CountedDriver> OpenCountedVulkan();

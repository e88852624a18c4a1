// What the results companion reports about the machine and the renderer a run used.
// QueryMachineInfo: system_info_posix.cpp, system_info_win32.cpp. QueryRendererInfo: the desktop
// assembly, through the project's own window and driver code.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

struct MachineInfo {
    std::string osName;      // "Linux", "Windows"
    std::string osVersion;   // kernel release, or Windows major.minor.build
    std::string cpuModel;    // as the processor names itself
    int logicalCores = 0;
    std::uint64_t memoryBytes = 0;  // physical memory
    std::string wineVersion;        // empty unless running under Wine
};

// Never throws: a fact that cannot be read stays empty (or 0).
MachineInfo QueryMachineInfo();

struct RendererInfo {
    std::string api;       // "OpenGL" or "Direct3D 9"
    std::string vendor;    // GL_VENDOR; Direct3D 9: empty (see vendorId)
    std::string renderer;  // GL_RENDERER; Direct3D 9: the adapter's description
    std::string version;   // GL_VERSION; Direct3D 9: the driver version as "a.b.c.d"
    std::string driver;    // Direct3D 9: the driver's file name; OpenGL: empty
    std::uint32_t vendorId = 0;  // Direct3D 9 only
    std::uint32_t deviceId = 0;  // Direct3D 9 only
};

// Opens the benchmark's window on `driver`, reads what the driver says about itself and closes it
// again. Throws PlatformError naming what failed (no display, driver not in this build, ...).
RendererInfo QueryRendererInfo(GraphicsDriver driver);

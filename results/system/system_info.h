// What the results companion reports about the machine a run used (system_info_posix.cpp,
// system_info_win32.cpp). The renderer is results/system/renderer_query.h.
#pragma once

#include <cstdint>
#include <string>

struct MachineInfo {
    std::string osName;     // "Linux", "Windows"
    std::string osVersion;  // kernel release, or Windows major.minor.build
    std::string cpuModel;   // as the processor names itself
    int logicalCores = 0;
    std::uint64_t memoryBytes = 0;  // physical memory
    std::string wineVersion;        // empty unless running under Wine
    // The browser a browser program ran in, as it names itself ("Chromium 156.0.8078.159"); empty for
    // the desktop programs. Their page writes it; this tool only reads it.
    std::string browser;
    bool operator==(const MachineInfo&) const = default;
};

// Never throws: a fact that cannot be read stays empty (or 0).
MachineInfo QueryMachineInfo();

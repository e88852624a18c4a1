// Machine facts on Linux: kernel name and release from uname, the processor's own name from
// /proc/cpuinfo, online processors and physical memory from sysconf.
#include "results/system/system_info.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace {

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// The first processor's "model name" line; every core of a desktop machine carries the same one.
std::string CpuModel() {
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpuinfo, line)) {
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        if (Trimmed(line.substr(0, colon)) == "model name") return Trimmed(line.substr(colon + 1));
    }
    return {};
}

}  // namespace

MachineInfo QueryMachineInfo() {
    MachineInfo info;
    utsname names{};
    if (uname(&names) == 0) {
        info.osName = names.sysname;
        info.osVersion = names.release;
    }
    info.cpuModel = CpuModel();
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    info.logicalCores = cores > 0 ? static_cast<int>(cores) : 0;
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages > 0 && pageSize > 0)
        info.memoryBytes = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
    return info;
}

// Machine facts on Windows: the real version from ntdll (GetVersionEx answers what the manifest
// allows), the processor's name from the registry or CPUID, active processors in every group,
// physical memory, and Wine's version where Wine's ntdll exports it.
#include "results/system/system_info.h"

#include "platform/win32/windows_include.h"

#if defined(_MSC_VER)
#include <intrin.h>
#elif defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

#include <cstring>
#include <string>

#include "platform/services/win32_text.h"

namespace {

// Brand strings are padded with spaces (Intel's lead with them).
std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

HMODULE Ntdll() {
    return GetModuleHandleW(L"ntdll.dll");
}

template <typename Function>
Function NtdllExport(const char* name) {
    const HMODULE ntdll = Ntdll();
    if (ntdll == nullptr) return nullptr;
    // Casting through void* keeps -Wcast-function-type quiet for a well-known signature.
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(ntdll, name)));
}

std::string OsVersion() {
    using RtlGetVersionProc = LONG(WINAPI*)(OSVERSIONINFOW*);
    const auto rtlGetVersion = NtdllExport<RtlGetVersionProc>("RtlGetVersion");
    if (rtlGetVersion == nullptr) return {};
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof version;
    if (rtlGetVersion(&version) != 0) return {};
    return std::to_string(version.dwMajorVersion) + "." + std::to_string(version.dwMinorVersion) + "." +
           std::to_string(version.dwBuildNumber);
}

std::string CpuModelFromRegistry() {
    wchar_t name[256] = {};
    DWORD size = sizeof name - sizeof(wchar_t);
    if (RegGetValueW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0",
                     L"ProcessorNameString", RRF_RT_REG_SZ, nullptr, name, &size) != ERROR_SUCCESS)
        return {};
    return Trimmed(Utf8FromUtf16(name));
}

// Leaves 0x80000002..4: 48 bytes of brand string, where the processor has them.
std::string CpuModelFromCpuid() {
#if defined(_MSC_VER) || defined(__i386__) || defined(__x86_64__)
    unsigned int registers[12] = {};
    for (unsigned int leaf = 0; leaf < 3; ++leaf) {
        unsigned int* r = &registers[leaf * 4];
#if defined(_MSC_VER)
        int values[4] = {};
        __cpuid(values, static_cast<int>(0x80000002u + leaf));
        std::memcpy(r, values, sizeof values);
#else
        if (__get_cpuid(0x80000002u + leaf, &r[0], &r[1], &r[2], &r[3]) == 0) return {};
#endif
    }
    char brand[sizeof registers + 1] = {};
    std::memcpy(brand, registers, sizeof registers);
    return Trimmed(brand);
#else
    return {};
#endif
}

int LogicalCores() {
    const DWORD active = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
    if (active > 0) return static_cast<int>(active);
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    return static_cast<int>(system.dwNumberOfProcessors);
}

std::string WineVersion() {
    using WineGetVersionProc = const char*(CDECL*)();
    const auto wineGetVersion = NtdllExport<WineGetVersionProc>("wine_get_version");
    if (wineGetVersion == nullptr) return {};
    const char* version = wineGetVersion();
    return version != nullptr ? std::string(version) : std::string();
}

}  // namespace

MachineInfo QueryMachineInfo() {
    MachineInfo info;
    info.osName = "Windows";
    info.osVersion = OsVersion();
    info.cpuModel = CpuModelFromRegistry();
    if (info.cpuModel.empty()) info.cpuModel = CpuModelFromCpuid();
    info.logicalCores = LogicalCores();
    MEMORYSTATUSEX memory{};
    memory.dwLength = sizeof memory;
    if (GlobalMemoryStatusEx(&memory)) info.memoryBytes = memory.ullTotalPhys;
    info.wineVersion = WineVersion();
    return info;
}

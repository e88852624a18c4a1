// The conditions on Windows: GetSystemPowerStatus and the active power scheme (powrprof, a system
// DLL), the primary display's current mode and the system's DPI, DXGI's hardware adapters, and the
// processor time from GetSystemTimes and GetProcessTimes. A call that fails leaves its value unknown.
#include "results/system/machine_conditions.h"

#include "platform/win32/windows_include.h"

#include <powrprof.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/services/win32_text.h"
#include "results/system/graphics_adapters.h"

namespace {

double Seconds(const FILETIME& time) {
    const ULONGLONG ticks = (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    return static_cast<double>(ticks) / 1e7;  // 100 ns units
}

// The real major version (GetVersionEx answers what the manifest allows).
DWORD MajorVersion() {
    using RtlGetVersionProc = LONG(WINAPI*)(OSVERSIONINFOW*);
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    if (ntdll == nullptr) return 0;
    const auto rtlGetVersion =
        reinterpret_cast<RtlGetVersionProc>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")));
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof version;
    if (rtlGetVersion == nullptr || rtlGetVersion(&version) != 0) return 0;
    return version.dwMajorVersion;
}

std::string GuidText(const GUID& guid) {
    char text[40];
    std::snprintf(text, sizeof text, "%08lx-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                  static_cast<unsigned long>(guid.Data1), guid.Data2, guid.Data3, guid.Data4[0],
                  guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6],
                  guid.Data4[7]);
    return text;
}

void ActiveScheme(PowerConditions& power) {
    GUID* scheme = nullptr;
    if (PowerGetActiveScheme(nullptr, &scheme) != ERROR_SUCCESS || scheme == nullptr) return;
    power.powerPlanGuid = GuidText(*scheme);
    DWORD size = 0;
    if (PowerReadFriendlyName(nullptr, scheme, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS &&
        size > 0 && size < 4096) {
        std::vector<wchar_t> name(size / sizeof(wchar_t) + 1, L'\0');
        if (PowerReadFriendlyName(nullptr, scheme, nullptr, nullptr, reinterpret_cast<UCHAR*>(name.data()),
                                  &size) == ERROR_SUCCESS &&
            name[0] != L'\0')
            power.powerPlan = Utf8FromUtf16(name.data());
    }
    LocalFree(scheme);
}

// The system's DPI as a DPI-aware program sees it: this tool is not one, and an unaware thread is
// told 96 whatever the scaling. Windows before 10 1607 has no thread awareness: the DPI it applied,
// or GetDeviceCaps where it keeps none.
std::optional<int> SystemDpi() {
    using SetContextProc = DPI_AWARENESS_CONTEXT(WINAPI*)(DPI_AWARENESS_CONTEXT);
    using GetDpiProc = UINT(WINAPI*)();
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    const auto setContext = user32 ? reinterpret_cast<SetContextProc>(reinterpret_cast<void*>(
                                         GetProcAddress(user32, "SetThreadDpiAwarenessContext")))
                                   : nullptr;
    const auto getDpi =
        user32
            ? reinterpret_cast<GetDpiProc>(reinterpret_cast<void*>(GetProcAddress(user32, "GetDpiForSystem")))
            : nullptr;
    if (setContext != nullptr && getDpi != nullptr) {
        const DPI_AWARENESS_CONTEXT before = setContext(DPI_AWARENESS_CONTEXT_SYSTEM_AWARE);
        if (before != nullptr) {
            const UINT dpi = getDpi();
            setContext(before);
            if (dpi > 0) return static_cast<int>(dpi);
        }
    }
    // Windows 7 to 8.1 keep the DPI they applied at sign-in here; an unaware program's GetDeviceCaps
    // is told 96 where the display scales it.
    DWORD applied = 0;
    DWORD size = sizeof applied;
    if (RegGetValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop\\WindowMetrics", L"AppliedDPI",
                     RRF_RT_REG_DWORD, nullptr, &applied, &size) == ERROR_SUCCESS &&
        applied > 0)
        return static_cast<int>(applied);
    const HDC screen = GetDC(nullptr);
    if (screen == nullptr) return std::nullopt;
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? std::optional<int>(dpi) : std::nullopt;
}

}  // namespace

PowerConditions ReadPowerConditions(const std::string&) {
    PowerConditions power;
    SYSTEM_POWER_STATUS status{};
    if (GetSystemPowerStatus(&status)) {
        if (status.ACLineStatus == 0) power.powerSource = "battery";
        if (status.ACLineStatus == 1) power.powerSource = "mains";
        // SystemStatusFlag (Reserved1 in older headers): battery saver, since Windows 10.
        if (MajorVersion() >= 10) power.batterySaver = status.Reserved1 == 1;
    }
    ActiveScheme(power);
    return power;
}

std::optional<int> ReadHardwareAdapterCount(const std::string&) {
    try {
        int hardware = 0;
        for (const GraphicsAdapter& adapter : QueryGraphicsAdapters())
            if (!adapter.software) ++hardware;
        return hardware;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

DisplayConditions ReadDisplayConditions() {
    DisplayConditions conditions;
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    // 0 and 1 stand for the hardware's default rate, which Windows does not name.
    if (EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode) && mode.dmDisplayFrequency > 1)
        conditions.refreshHz = mode.dmDisplayFrequency;
    if (const std::optional<int> dpi = SystemDpi())
        conditions.dpiScalePercent = static_cast<int>(std::lround(*dpi * 100.0 / 96));
    return conditions;
}

std::optional<double> ReadMachineBusySeconds(const std::string&) {
    // Kernel time includes the idle time; both add up every processor.
    FILETIME idle{}, kernel{}, user{};
    if (!GetSystemTimes(&idle, &kernel, &user)) return std::nullopt;
    return Seconds(kernel) + Seconds(user) - Seconds(idle);
}

std::optional<double> OwnProcessorSeconds() {
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return std::nullopt;
    return Seconds(kernel) + Seconds(user);
}

// Process-level services on Windows: the executable's folder, the multimedia timer clock and its
// 1 ms period.
#include "platform/services/system.h"

#include "platform/windows/windows_include.h"
#include <timeapi.h>

#include <string>

#include "platform/platform_error.h"

const char* ExecutableSuffix() {
    return ".exe";
}

namespace {

// Both path functions start from this UTF-16 path, so changing folder never goes through a
// conversion to UTF-8.
std::wstring ExecutablePathWide() {
    // Long paths exceed MAX_PATH; grow until the whole name fits.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            throw PlatformError("cannot find the executable's folder: GetModuleFileNameW failed, error " +
                                std::to_string(GetLastError()));
        // A name that does not fit is cut and the buffer's size returned, so a length equal to the
        // size means "try again". The buffer goes from 260 to 520 to 1040 characters until the
        // result is shorter than it.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    return path;
}

}  // namespace

std::string ExecutablePath() {
    const std::wstring path = ExecutablePathWide();
    // The first call only measures. Passing the length instead of -1 keeps the terminator out of
    // the count, so the string ends with the path's last character.
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, path.c_str(), static_cast<int>(path.size()), nullptr, 0,
                                          nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, path.c_str(), static_cast<int>(path.size()), utf8.data(), bytes, nullptr,
                        nullptr);
    return utf8;
}

void ChangeToExecutableDirectory() {
    std::wstring path = ExecutablePathWide();
    // Either separator counts: "C:\tools\prog.exe" has its last one at 8 and is cut to "C:\tools".
    const std::size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos)
        throw PlatformError("cannot find the executable's folder: no folder in its path");
    // "C:\prog.exe" keeps its backslash so the folder is the drive's root, not the drive's current folder.
    path.resize(slash == 0 || path[slash - 1] == L':' ? slash + 1 : slash);
    if (!SetCurrentDirectoryW(path.c_str()))
        throw PlatformError("cannot change to the executable's folder: SetCurrentDirectoryW failed, error " +
                            std::to_string(GetLastError()));
}

std::uint32_t SystemMillisecs() {
    return static_cast<std::uint32_t>(timeGetTime());
}

double ThreadProcessorSeconds() {
    FILETIME created{}, exited{}, kernel{}, user{};
    // A failed query reads as 0 seconds rather than an error.
    if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user)) return 0;
    // A FILETIME is a 64-bit count in two halves; high 1 and low 0 make 4294967296 ticks, about
    // 429.5 seconds.
    const auto ticks = [](const FILETIME& time) {
        return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    };
    return static_cast<double>(ticks(kernel) + ticks(user)) * 1e-7;  // 100-nanosecond ticks
}

// Each request must be ended with the same period, here 1. The class cannot be copied, so one
// object makes one request and ends it once.
TimerPeriodScope::TimerPeriodScope() {
    timeBeginPeriod(1);
}
TimerPeriodScope::~TimerPeriodScope() {
    timeEndPeriod(1);
}

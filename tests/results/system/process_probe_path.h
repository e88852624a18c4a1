// Where the tests' child process (process_probe.cpp) is: beside the test program itself.
#pragma once

#include <filesystem>
#include <string>

#ifdef _WIN32
#include "platform/win32/windows_include.h"
#endif

inline std::filesystem::path ProcessProbePath() {
#ifdef _WIN32
    std::wstring path(32768, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return std::filesystem::path(path).parent_path() / "process_probe.exe";
#else
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "process_probe";
#endif
}

// Loads from the system folder only (LOAD_LIBRARY_SEARCH_SYSTEM32), so that a DLL of the same name
// beside the program is never taken for the system's.
#include "platform/win32/system_library.h"

#include "platform/win32/windows_include.h"

#include <map>
#include <mutex>

namespace {

struct LoadedLibrary {
    HMODULE module = nullptr;
    DWORD error = 0;
};

HMODULE LoadOnce(const std::string& dll, DWORD& error) {
    static std::mutex mutex;
    static std::map<std::string, LoadedLibrary> loaded;
    const std::lock_guard lock(mutex);
    const auto found = loaded.find(dll);
    if (found != loaded.end()) {
        error = found->second.error;
        return found->second.module;
    }
    const std::wstring wide(dll.begin(), dll.end());  // DLL names are ASCII
    LoadedLibrary library;
    library.module = LoadLibraryExW(wide.c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (library.module == nullptr) library.error = GetLastError();
    loaded.emplace(dll, library);
    error = library.error;
    return library.module;
}

}  // namespace

void* SystemLibraryEntry(const char* dll, const char* entry, std::string& whyNot) {
    DWORD error = 0;
    const HMODULE module = LoadOnce(dll, error);
    if (module == nullptr) {
        whyNot = std::string(dll) + " cannot be loaded (error " + std::to_string(error) + ")";
        return nullptr;
    }
    // FARPROC to void* through an integer: the one conversion every compiler accepts without a warning.
    void* address = reinterpret_cast<void*>(reinterpret_cast<INT_PTR>(GetProcAddress(module, entry)));
    if (address == nullptr) whyNot = std::string(dll) + " has no " + entry;
    return address;
}

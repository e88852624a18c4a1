// The system's DLLs that a program loads at run time rather than imports (dxgi.dll, d3d11.dll,
// d3dcompiler_47.dll, ...), so that it starts where one is missing and can say which. Each is loaded
// from the system folder once per process and stays loaded.
#pragma once

#include <string>

// The entry point `entry` of `dll`, or nullptr with `whyNot` saying what is missing
// ("d3d11.dll cannot be loaded (error 126)", "dxgi.dll has no CreateDXGIFactory2").
void* SystemLibraryEntry(const char* dll, const char* entry, std::string& whyNot);

// The same as a function pointer: SystemLibraryFunction<PFN_D3D11_CREATE_DEVICE>("d3d11.dll", ...).
template <typename Function>
Function SystemLibraryFunction(const char* dll, const char* entry, std::string& whyNot) {
    return reinterpret_cast<Function>(SystemLibraryEntry(dll, entry, whyNot));
}

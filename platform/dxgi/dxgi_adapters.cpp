// DXGI's adapters in the program's order of preference, and the LUID of the one every back end takes.
#include "platform/dxgi/dxgi_adapters.h"

#include "platform/win32/windows_include.h"
#include <dxgi1_6.h>

#include <exception>

namespace {

ComPtr<IDXGIFactory6> Factory6(IDXGIFactory2* factory) {
    IDXGIFactory6* factory6 = nullptr;
    if (FAILED(factory->QueryInterface(__uuidof(IDXGIFactory6), reinterpret_cast<void**>(&factory6))))
        return {};
    return ComPtr<IDXGIFactory6>(factory6);
}

}  // namespace

bool DxgiOrdersByGpuPreference(IDXGIFactory2* factory) {
    return static_cast<bool>(Factory6(factory));
}

ComPtr<IDXGIAdapter1> DxgiAdapterInPreferenceOrder(IDXGIFactory2* factory, unsigned index) {
    // EnumAdapters1 puts the adapter of the primary display first: on a hybrid laptop that is the
    // integrated GPU, while the discrete one renders for programs that ask for it.
    // ("IDXGIFactory6::EnumAdapterByGpuPreference", Microsoft Learn.)
    IDXGIAdapter1* adapter = nullptr;
    if (const ComPtr<IDXGIFactory6> factory6 = Factory6(factory)) {
        if (FAILED(factory6->EnumAdapterByGpuPreference(index, DXGI_GPU_PREFERENCE_HIGH_PERFORMANCE,
                                                        __uuidof(IDXGIAdapter1),
                                                        reinterpret_cast<void**>(&adapter))))
            return {};
        return ComPtr<IDXGIAdapter1>(adapter);
    }
    if (FAILED(factory->EnumAdapters1(index, &adapter))) return {};
    return ComPtr<IDXGIAdapter1>(adapter);
}

std::vector<DxgiAdapterFacts> ListDxgiAdapters() {
    const DxgiFactory factory;
    std::vector<DxgiAdapterFacts> adapters;
    for (unsigned index = 0;; ++index) {
        const ComPtr<IDXGIAdapter1> adapter = DxgiAdapterInPreferenceOrder(factory.Get(), index);
        if (!adapter) return adapters;
        adapters.push_back(DescribeDxgiAdapter(adapter.Get()));
    }
}

std::optional<std::uint64_t> HighPerformanceAdapterLuid() {
    try {
        const DxgiFactory factory;
        const ComPtr<IDXGIAdapter1> adapter = factory.HardwareAdapter(0);
        if (!adapter) return std::nullopt;
        return DescribeDxgiAdapter(adapter.Get()).luid;
    } catch (const std::exception&) {
        return std::nullopt;  // no DXGI (Windows 7 without the platform update, a test's stand-in)
    }
}

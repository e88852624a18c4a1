// Which GPU the programs draw on: DXGI's adapters in this program's order of preference, the
// high-performance one first, and that adapter's LUID, the one owner of the choice that the
// Direct3D 9 and Vulkan back ends follow, so that all five programs on a machine with two GPUs
// (a hybrid laptop) measure the same one.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/dxgi/dxgi_presentation.h"

// The adapter at `index` in the order the program prefers: IDXGIFactory6::EnumAdapterByGpuPreference
// with DXGI_GPU_PREFERENCE_HIGH_PERFORMANCE (Windows 10 1803 and later: an external GPU, then a
// discrete one, then the integrated one), else IDXGIFactory1::EnumAdapters1 (the adapter of the
// primary display first). Software adapters are not passed over here. Null after the last.
ComPtr<IDXGIAdapter1> DxgiAdapterInPreferenceOrder(IDXGIFactory2* factory, unsigned index);
// Whether the factory orders by GPU preference (has IDXGIFactory6).
bool DxgiOrdersByGpuPreference(IDXGIFactory2* factory);

// Every adapter DXGI lists, in the order above, software ones included. Throws PlatformError where
// there is no DXGI.
std::vector<DxgiAdapterFacts> ListDxgiAdapters();

// The LUID of the first hardware adapter in that order: the one the Direct3D 11 and 12 back ends
// take, and the one Direct3D 9 and Vulkan look for. Nullopt where there is no DXGI or no hardware
// adapter. Never throws.
std::optional<std::uint64_t> HighPerformanceAdapterLuid();

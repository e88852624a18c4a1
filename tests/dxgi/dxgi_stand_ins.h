// Stand-in DXGI objects (dxgi_stand_ins.cpp): a factory with or without IDXGIFactory6 and its
// adapters, handed out as plain pointers so that a test with the C++ interfaces can use them.
#pragma once

#include <cstdint>
#include <vector>

struct StandInAdapterFacts {
    const wchar_t* name;
    bool software;
    std::uint32_t luidLow;
    std::int32_t luidHigh;
};

// Lives on the test's stack; every object it hands out lives as long as it (Release does nothing).
struct StandInDxgi {
    // `display`: EnumAdapters1's order, `performance`: EnumAdapterByGpuPreference's, as indices
    // into `facts`.
    StandInDxgi(bool factory6, const std::vector<StandInAdapterFacts>& facts, std::vector<int> display,
                std::vector<int> performance);
    ~StandInDxgi();
    StandInDxgi(const StandInDxgi&) = delete;
    StandInDxgi& operator=(const StandInDxgi&) = delete;

    bool offersFactory6;
    std::vector<int> displayOrder;
    std::vector<int> performanceOrder;
    std::vector<int> preferencesAsked;  // each EnumAdapterByGpuPreference's preference
    void* factory = nullptr;            // an IDXGIFactory6 (an IDXGIFactory2 where not offered)
    std::vector<void*> adapters;        // IDXGIAdapter1, in the order of `facts`
};

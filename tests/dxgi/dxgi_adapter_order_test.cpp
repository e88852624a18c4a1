// The adapter order the back ends take, on stand-in DXGI objects: the high-performance GPU first
// where the factory has IDXGIFactory6, else EnumAdapters1's order, software adapters passed over
// either way; and the adapter's LUID as the back ends compare it.
#include "platform/win32/windows_include.h"
#include <dxgi1_2.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/dxgi/dxgi_adapters.h"
#include "tests/dxgi/dxgi_stand_ins.h"

namespace {

struct OrderCase {
    const char* name;
    bool offersFactory6;
    const wchar_t* expectedFirst;
};

class DxgiAdapterOrderTest : public ::testing::TestWithParam<OrderCase> {};

TEST_P(DxgiAdapterOrderTest, TheFirstHardwareAdapterIsThePreferredOne) {
    const OrderCase& c = GetParam();
    // WARP first in both orders (Windows lists it last, but nothing promises that): never taken.
    StandInDxgi stand(
        {c.offersFactory6,
         {{L"warp", true, 0x33, 0}, {L"integrated", false, 0x11, 0}, {L"discrete", false, 0x22, 7}},
         {0, 1, 2},
         {0, 2, 1}});
    const DxgiFactory dxgi = DxgiFactory::OfAdapter(static_cast<IDXGIAdapter1*>(stand.adapters[1]));
    EXPECT_EQ(DxgiOrdersByGpuPreference(dxgi.Get()), c.offersFactory6);
    const ComPtr<IDXGIAdapter1> first = dxgi.HardwareAdapter(0);
    ASSERT_TRUE(first);
    const DxgiAdapterFacts facts = DescribeDxgiAdapter(first.Get());
    EXPECT_EQ(facts.description,
              std::string(c.expectedFirst, c.expectedFirst + std::wcslen(c.expectedFirst)));
    const ComPtr<IDXGIAdapter1> second = dxgi.HardwareAdapter(1);
    ASSERT_TRUE(second);
    EXPECT_FALSE(dxgi.HardwareAdapter(2)) << "WARP is a software adapter";
    if (c.offersFactory6) {
        // DXGI_GPU_PREFERENCE_HIGH_PERFORMANCE is 2 (Microsoft Learn), at every index asked.
        ASSERT_FALSE(stand.preferencesAsked.empty());
        for (int preference : stand.preferencesAsked) EXPECT_EQ(preference, 2);
    } else {
        EXPECT_TRUE(stand.preferencesAsked.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Factories, DxgiAdapterOrderTest,
                         ::testing::Values(OrderCase{"HighPerformanceFirst", true, L"discrete"},
                                           OrderCase{"DisplayOrderWithoutFactory6", false, L"integrated"}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(DxgiAdapterFacts, TheLuidKeepsItsHighPartAboveItsLowPart) {
    // HighPart is signed in a LUID; packed as its 32 bits.
    StandInDxgi stand(false, {{L"gpu", false, 0x89ABCDEFu, -2}}, {0}, {0});
    EXPECT_EQ(DescribeDxgiAdapter(static_cast<IDXGIAdapter1*>(stand.adapters[0])).luid,
              0xFFFFFFFE89ABCDEFull);
}

}  // namespace

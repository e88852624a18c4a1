// Which adapter a renderer is on: by LUID, else by vendor and device ids, else by the vendor its text
// names; never a guess between two that fit.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "results/core/adapter_match.h"

namespace {

struct MatchCase {
    const char* name;
    RendererInfo renderer;
    std::optional<std::size_t> expected;
};

TEST(AdapterOfRenderer, TakesTheOneAdapterThatFitsAndNeverGuesses) {
    // Two identical GPUs (a workstation) and an integrated one.
    const std::vector<GraphicsAdapter> adapters = {{"RTX A", 0x10DE, 0x2204, 0x100, false, 0},
                                                   {"RTX A", 0x10DE, 0x2204, 0x200, false, 0},
                                                   {"Radeon", 0x1002, 0x1638, 0x300, false, 0},
                                                   {"WARP", 0x1414, 0x8c, 0x400, true, 0}};
    const auto withLuid = [](std::uint64_t luid) {
        RendererInfo info;
        info.adapterLuid = luid;
        info.vendorId = 0x10DE;  // the LUID decides, whatever else the renderer says
        info.deviceId = 0x2204;
        return info;
    };
    const auto withIds = [](std::uint32_t vendor, std::uint32_t device) {
        RendererInfo info;
        info.vendorId = vendor;
        info.deviceId = device;
        return info;
    };
    const auto withVendorText = [](const char* vendor) {
        RendererInfo info;
        info.vendor = vendor;
        return info;
    };
    const MatchCase cases[] = {
        {"the second twin by its LUID", withLuid(0x200), 1},
        {"a LUID no adapter has", withLuid(0x999), std::nullopt},
        {"ids alone cannot tell twins apart", withIds(0x10DE, 0x2204), std::nullopt},
        {"ids of one adapter", withIds(0x1002, 0x1638), 2},
        {"OpenGL's words for AMD's older name", withVendorText("ATI Technologies Inc."), 2},
        {"OpenGL's words for a vendor of two adapters", withVendorText("NVIDIA Corporation"), std::nullopt},
        {"a software renderer is on no adapter", withVendorText("Mesa"), std::nullopt},
        {"nothing said", RendererInfo{}, std::nullopt},
    };
    for (const MatchCase& c : cases) EXPECT_EQ(AdapterOfRenderer(c.renderer, adapters), c.expected) << c.name;
}

}  // namespace

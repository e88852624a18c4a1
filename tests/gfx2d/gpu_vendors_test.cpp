// The vendor names against the ids the PCI-SIG assigned them (Mesa's is Khronos's own), and the one
// adapter Windows makes up.
#include <gtest/gtest.h>

#include <string>

#include "platform/gfx2d/gpu_vendors.h"

TEST(GpuVendors, NamesTheVendorsByTheirIds) {
    struct Row {
        std::uint32_t id;
        const char* name;
    };
    const Row rows[] = {{0x1002, "AMD"},
                        {0x10DE, "NVIDIA"},
                        {0x8086, "Intel"},
                        {0x1414, "Microsoft"},
                        {0x13B5, "ARM"},
                        {0x5143, "Qualcomm"},
                        {0x1010, "Imagination Technologies"},
                        {0x10005, "Mesa"},
                        {0x0000, ""},
                        {0x1234, ""},
                        {0xFFFFFFFF, ""}};
    for (const Row& row : rows) EXPECT_EQ(std::string(GpuVendorName(row.id)), row.name) << std::hex << row.id;
}

TEST(GpuVendors, TheBasicRenderDriverIsMicrosoftsDevice0x8c) {
    EXPECT_TRUE(IsMicrosoftBasicRenderDriver(0x1414, 0x8c));
    EXPECT_FALSE(IsMicrosoftBasicRenderDriver(0x1414, 0x8d));
    EXPECT_FALSE(IsMicrosoftBasicRenderDriver(0x10DE, 0x8c));
}

// QueryMachineInfo against what the system says through other doors: /proc on Linux, the C++
// library's processor count, and (in the Windows build's test run, which is under Wine) Wine.
#include "results/system/system_info.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "tests/support/version_text.h"

namespace {

TEST(MachineInfo, NamesTheSystemProcessorCoresAndMemory) {
    const MachineInfo info = QueryMachineInfo();
#ifdef _WIN32
    EXPECT_EQ(info.osName, "Windows");
    EXPECT_TRUE(LooksLikeVersion(info.osVersion, 3, true)) << info.osVersion;
#else
    EXPECT_EQ(info.osName, "Linux");
    std::ifstream release("/proc/sys/kernel/osrelease");
    std::string kernel;
    std::getline(release, kernel);
    EXPECT_EQ(info.osVersion, kernel);
#endif
    // As the processor names itself, without the padding some brand strings carry.
    ASSERT_FALSE(info.cpuModel.empty());
    EXPECT_NE(info.cpuModel.front(), ' ') << info.cpuModel;
    EXPECT_NE(info.cpuModel.back(), ' ') << info.cpuModel;
    EXPECT_GE(info.logicalCores, 1);
    EXPECT_EQ(static_cast<unsigned>(info.logicalCores), std::thread::hardware_concurrency());
    EXPECT_GT(info.memoryBytes, std::uint64_t{64} << 20);
}

#ifndef _WIN32
TEST(MachineInfo, MemoryIsTheKernelsTotal) {
    std::ifstream meminfo("/proc/meminfo");
    std::string name;
    std::uint64_t kilobytes = 0;
    while (meminfo >> name >> kilobytes && name != "MemTotal:") meminfo.ignore(256, '\n');
    ASSERT_EQ(name, "MemTotal:");
    EXPECT_EQ(QueryMachineInfo().memoryBytes, kilobytes * 1024);
}
#endif

// The build that runs its tests under Wine says so through SPRITEBENCH_EXPECT_WINE; any other run
// (native, or a Windows machine) must not claim Wine.
TEST(MachineInfo, NamesWineExactlyWhenRunningUnderIt) {
    const char* expectWine = std::getenv("SPRITEBENCH_EXPECT_WINE");
    const MachineInfo info = QueryMachineInfo();
    if (expectWine != nullptr && std::string(expectWine) == "1") {
        EXPECT_TRUE(LooksLikeVersion(info.wineVersion, 2, false)) << info.wineVersion;
    } else {
        EXPECT_EQ(info.wineVersion, "");
    }
}

}  // namespace

// Windows process services under Wine: the executable's folder becomes the current directory, and the
// clock is the multimedia timer.
#include "platform/windows/windows_include.h"
#include <timeapi.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/services/system.h"

namespace {

std::wstring CurrentDirectory() {
    wchar_t buffer[4096] = {};
    const DWORD length = GetCurrentDirectoryW(4096, buffer);
    return std::wstring(buffer, length);
}

// The folder part of the module's full name, worked out here by hand from GetModuleFileNameW.
std::wstring ExecutableFolder() {
    wchar_t buffer[4096] = {};
    const DWORD length = GetModuleFileNameW(nullptr, buffer, 4096);
    std::wstring path(buffer, length);
    path.erase(path.find_last_of(L'\\'));
    return path;
}

struct StartFolderCase {
    const char* name;
    const wchar_t* folder;
};

class ChangeToExecutableDirectoryTest : public ::testing::TestWithParam<StartFolderCase> {};

TEST_P(ChangeToExecutableDirectoryTest, FromAnyStartFolderTheCurrentDirectoryBecomesTheProgramsFolder) {
    const std::wstring before = CurrentDirectory();
    ASSERT_TRUE(SetCurrentDirectoryW(GetParam().folder));
    ChangeToExecutableDirectory();
    const std::wstring after = CurrentDirectory();
    SetCurrentDirectoryW(before.c_str());
    EXPECT_EQ(CompareStringOrdinal(after.c_str(), -1, ExecutableFolder().c_str(), -1, TRUE), CSTR_EQUAL);
}

INSTANTIATE_TEST_SUITE_P(Folders, ChangeToExecutableDirectoryTest,
                         ::testing::Values(StartFolderCase{"DriveRoot", L"C:\\"},
                                           StartFolderCase{"Windows", L"C:\\windows\\system32"}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(SystemMillisecs, ReadsTheMultimediaTimer) {
    for (int i = 0; i < 100; ++i) {
        const DWORD before = timeGetTime();
        const std::uint32_t now = SystemMillisecs();
        const DWORD after = timeGetTime();
        // Unsigned differences stay right across the 49.7-day wrap.
        EXPECT_LE(now - before, after - before);
    }
}

}  // namespace

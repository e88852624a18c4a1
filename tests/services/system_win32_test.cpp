// Windows process services under Wine: the executable's folder becomes the current directory; the
// millisecond clock is the performance counter in whole milliseconds, and the start of a run asks for
// the 1 ms timer period and no power throttling.
#include "platform/win32/windows_include.h"
#include <timeapi.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/services/clock_start_win32.h"
#include "platform/services/steady_clock.h"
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

TEST(SystemMillisecs, IsTheCountersWholeMillisecondsAndNeverGoesBack) {
    // The steady clock reads the same counter in nanoseconds: a millisecond read between two of its
    // reads lies between their whole milliseconds (rounded down, not to nearest, not the timer's).
    for (int i = 0; i < 1000; ++i) {
        const std::uint64_t before = SteadyNanoseconds();
        const std::uint32_t now = SystemMillisecs();
        const std::uint64_t after = SteadyNanoseconds();
        const auto low = static_cast<std::uint32_t>(before / 1000000u);
        const auto high = static_cast<std::uint32_t>(after / 1000000u);
        // Unsigned differences stay right across the 49.7-day wrap.
        ASSERT_LE(now - low, high - low) << "read " << i;
    }
    std::uint32_t last = SystemMillisecs();
    for (int i = 0; i < 100000; ++i) {
        const std::uint32_t now = SystemMillisecs();
        ASSERT_LT(now - last, 1u << 31) << "went back at read " << i;
        last = now;
    }
}

TEST(SystemMillisecs, AgreesWithTheMultimediaTimerOverASleep) {
    timeBeginPeriod(1);
    for (int sleepMs : {30, 100}) {
        const DWORD timerBefore = timeGetTime();
        const std::uint32_t before = SystemMillisecs();
        std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
        const std::uint32_t after = SystemMillisecs();
        const DWORD timerAfter = timeGetTime();
        // A sleep never ends early; read inside the timer's pair of reads, so within its span, give
        // or take a step of each clock.
        EXPECT_GE(after - before, static_cast<std::uint32_t>(sleepMs - 1));
        EXPECT_LE(after - before, timerAfter - timerBefore + 2);
    }
    timeEndPeriod(1);
}

// What the start-up calls received, recorded by the stand-ins below.
struct ClockCallRecord {
    std::vector<UINT> begun, ended;
    int throttlingCalls = 0;
    HANDLE process = nullptr;
    int what = -1;
    DWORD size = 0;
    ULONG version = 0, controlMask = 0, stateMask = 0;
    BOOL answer = TRUE;
};
ClockCallRecord record;

UINT WINAPI RecordBegin(UINT period) {
    record.begun.push_back(period);
    return TIMERR_NOERROR;
}
UINT WINAPI RecordEnd(UINT period) {
    record.ended.push_back(period);
    return TIMERR_NOERROR;
}
BOOL WINAPI RecordSetProcessInformation(HANDLE process, PROCESS_INFORMATION_CLASS what, LPVOID information,
                                        DWORD size) {
    ++record.throttlingCalls;
    record.process = process;
    record.what = static_cast<int>(what);
    record.size = size;
    ULONG fields[3] = {};
    if (size == sizeof fields) std::memcpy(fields, information, sizeof fields);
    record.version = fields[0];
    record.controlMask = fields[1];
    record.stateMask = fields[2];
    return record.answer;
}

struct ClockStartCase {
    const char* name;
    bool hasSetProcessInformation;
    BOOL answer;
    bool optedOut;
};

class StartClockTest : public ::testing::TestWithParam<ClockStartCase> {};

TEST_P(StartClockTest, SetsThe1msPeriodAndOptsOutOfPowerThrottling) {
    const ClockStartCase& c = GetParam();
    record = ClockCallRecord{};
    record.answer = c.answer;
    const ClockStartCalls calls{RecordBegin, RecordEnd,
                                c.hasSetProcessInformation ? RecordSetProcessInformation : nullptr};
    EXPECT_EQ(StartClock(calls), c.optedOut);
    EXPECT_EQ(record.begun, std::vector<UINT>{1});
    EXPECT_TRUE(record.ended.empty());
    if (c.hasSetProcessInformation) {
        // Microsoft's documentation: the current process (pseudo handle -1), ProcessPowerThrottling
        // (4), PROCESS_POWER_THROTTLING_STATE {Version 1, ControlMask EXECUTION_SPEED (0x1) |
        // IGNORE_TIMER_RESOLUTION (0x4), StateMask 0 = both off}, 12 bytes.
        EXPECT_EQ(record.throttlingCalls, 1);
        EXPECT_EQ(record.process, reinterpret_cast<HANDLE>(-1));
        EXPECT_EQ(record.what, 4);
        EXPECT_EQ(record.size, 12u);
        EXPECT_EQ(record.version, 1u);
        EXPECT_EQ(record.controlMask, 0x5u);
        EXPECT_EQ(record.stateMask, 0u);
    }
    StopClock(calls);
    EXPECT_EQ(record.ended, std::vector<UINT>{1});
}

INSTANTIATE_TEST_SUITE_P(Systems, StartClockTest,
                         ::testing::Values(ClockStartCase{"Accepted", true, TRUE, true},
                                           ClockStartCase{"Refused", true, FALSE, false},
                                           ClockStartCase{"BeforeWindows8", false, TRUE, false}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(StartClock, FindsTheSystemsCalls) {
    // Wine's kernel32, like Windows 8 and later, has SetProcessInformation (Wine 8 answers this class
    // with ERROR_INVALID_FUNCTION, which StartClock takes as "not opted out").
    const ClockStartCalls calls = SystemClockStartCalls();
    EXPECT_EQ(calls.beginPeriod, &timeBeginPeriod);
    EXPECT_EQ(calls.endPeriod, &timeEndPeriod);
    EXPECT_EQ(
        reinterpret_cast<void*>(calls.setProcessInformation),
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetProcessInformation")));
    EXPECT_NE(calls.setProcessInformation, nullptr);
}

}  // namespace

// ChildProcess against a real child (process_probe, built beside this test): exit codes, arguments
// that need quoting or are not ASCII reaching the child byte for byte, the working folder, bounded
// waits, Kill, and start-up failures that name what failed.
#include "results/system/process.h"
#include "tests/results/system/process_probe_path.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/platform_error.h"

#ifdef _WIN32
#include "platform/win32/windows_include.h"
#else
#include <unistd.h>

#include <csignal>
#endif

namespace {

namespace fs = std::filesystem;

std::string Utf8(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

fs::path FromUtf8(const std::string& text) {
    return fs::path(std::u8string(text.begin(), text.end()));
}

fs::path ProbePath() {
    return ProcessProbePath();
}

// Reads what the probe's echo mode wrote: "<byte count>:<bytes>\n" per argument.
std::vector<std::string> ReadEcho(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> arguments;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t colon = text.find(':', at);
        if (colon == std::string::npos) break;
        const std::size_t length = std::stoul(text.substr(at, colon - at));
        arguments.push_back(text.substr(colon + 1, length));
        at = colon + 1 + length + 1;
    }
    return arguments;
}

class ChildProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // Spaces and non-ASCII in the folder's own name, so the working folder travels through the
        // same conversions as the arguments.
        folder_ = fs::temp_directory_path() / FromUtf8(std::string("spritebench wörk ") + test->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    // Starts the probe and waits for it to end; returns its exit code.
    static int RunProbe(const std::vector<std::string>& arguments, const std::string& workingDirectory = {}) {
        auto child = ChildProcess::Start(Utf8(ProbePath()), arguments, workingDirectory);
        int exitCode = -1;
        EXPECT_TRUE(child->Wait(60000, exitCode)) << "the probe did not end";
        return exitCode;
    }

    fs::path folder_;
};

TEST_F(ChildProcessTest, ExitCodesAreReportedAndStayReported) {
    for (const int code : {0, 1, 42}) {
        auto child = ChildProcess::Start(Utf8(ProbePath()), {"exit", std::to_string(code)}, {});
        int exitCode = -1;
        ASSERT_TRUE(child->Wait(60000, exitCode));
        EXPECT_EQ(exitCode, code);
        // An ended child answers again at once, with the same code.
        int again = -1;
        EXPECT_TRUE(child->Wait(0, again));
        EXPECT_EQ(again, code);
    }
}

TEST_F(ChildProcessTest, ArgumentsReachTheChildExactly) {
    // Each one breaks a naive command line or conversion somewhere: separators, quotes, the backslash
    // rules (literal unless before a quote), empty arguments, and characters outside ASCII (one
    // outside the Basic Multilingual Plane, which is two UTF-16 units on Windows).
    const std::vector<std::string> cases = {
        "plain",
        "",
        "two words",
        "  leading and trailing  ",
        "tab\there",
        "line\nbreak",
        "\"",
        "say \"hi\"",
        "a\"b",
        "back\\slash",
        "trailing backslash\\",
        "trailing\\\\",
        "\\\"",
        "\\\\\"quoted\\\\\"",
        "C:\\Program Files\\",
        "\\\\server\\share",
        "-flag=value",
        "%PATH% $HOME `cmd` ; & | < > * ?",
        "Grüße, 日本語, ✓",
        "\xF0\x9F\x8E\xAF target",
    };
    std::vector<std::string> arguments = {"echo", "echo.txt"};
    arguments.insert(arguments.end(), cases.begin(), cases.end());
    ASSERT_EQ(RunProbe(arguments, Utf8(folder_)), 0);
    // The relative file name lands in the working folder given.
    EXPECT_EQ(ReadEcho(folder_ / "echo.txt"), cases);
}

TEST_F(ChildProcessTest, ARelativeProgramPathIsTakenFromTheCallersFolder) {
    const fs::path before = fs::current_path();
    fs::current_path(ProbePath().parent_path());
    int exitCode = -1;
    try {
        // The child runs in another folder, where this relative path names nothing.
        auto child = ChildProcess::Start(Utf8(ProbePath().filename()), {"exit", "7"}, Utf8(folder_));
        EXPECT_TRUE(child->Wait(60000, exitCode));
    } catch (const PlatformError& error) {
        ADD_FAILURE() << error.what();
    }
    fs::current_path(before);
    EXPECT_EQ(exitCode, 7);
}

TEST_F(ChildProcessTest, StartFailuresNameWhatFailed) {
    const std::string missing = Utf8(folder_ / "no such program");
    try {
        ChildProcess::Start(missing, {}, {});
        ADD_FAILURE() << "a missing program started";
    } catch (const PlatformError& error) {
        EXPECT_NE(std::string(error.what()).find(missing), std::string::npos) << error.what();
    }

    const std::string noFolder = Utf8(folder_ / "no such folder");
    try {
        ChildProcess::Start(Utf8(ProbePath()), {"exit", "0"}, noFolder);
        ADD_FAILURE() << "started in a missing folder";
    } catch (const PlatformError& error) {
        EXPECT_NE(std::string(error.what()).find(noFolder), std::string::npos) << error.what();
    }

    // No system passes a NUL inside an argument; cutting it short silently would be a different argument.
    EXPECT_THROW(ChildProcess::Start(Utf8(ProbePath()), {"exit", std::string("0\0 1", 4)}, {}),
                 PlatformError);
}

TEST_F(ChildProcessTest, WaitTimesOutWhileTheChildRunsAndKillEndsIt) {
    auto child = ChildProcess::Start(Utf8(ProbePath()), {"sleep", "60000"}, {});
    int exitCode = -1;
    EXPECT_FALSE(child->Wait(0, exitCode));
    EXPECT_FALSE(child->Wait(200, exitCode));
    child->Kill();
    ASSERT_TRUE(child->Wait(20000, exitCode));
    // 128 + SIGKILL, as a POSIX shell reports a killed process; Windows reports the same code.
    EXPECT_EQ(exitCode, 128 + 9);
    child->Kill();  // once ended, a no-op
}

#ifdef _WIN32
TEST_F(ChildProcessTest, TheChildInheritsNoHandleBeyondTheStandardStreams) {
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE event = CreateEventW(&inheritable, TRUE, TRUE, nullptr);
    ASSERT_NE(event, nullptr);
    const int code = RunProbe({"handle", std::to_string(reinterpret_cast<std::uintptr_t>(event))});
    CloseHandle(event);
    EXPECT_EQ(code, 0) << "the child could use the caller's inheritable event";
}
#else
TEST_F(ChildProcessTest, TheChildGetsNoDescriptorBeyondTheStandardStreams) {
    int pipeEnds[2] = {-1, -1};
    ASSERT_EQ(pipe(pipeEnds), 0);  // inheritable: no close-on-exec
    const int code = RunProbe({"fds", "fds.txt"}, Utf8(folder_));
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    ASSERT_EQ(code, 0);
    std::ifstream listed(folder_ / "fds.txt");
    const std::string text((std::istreambuf_iterator<char>(listed)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "");
}

TEST_F(ChildProcessTest, AChildEndedByASignalReports128PlusItsNumber) {
    EXPECT_EQ(RunProbe({"signal", std::to_string(SIGTERM)}), 128 + SIGTERM);
    EXPECT_EQ(RunProbe({"signal", std::to_string(SIGINT)}), 128 + SIGINT);
}
#endif

}  // namespace

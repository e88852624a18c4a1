// The child the process tests start. Modes:
//   exit N             exits with code N
//   sleep MS           sleeps, then exits with 0
//   spin MS            keeps one core busy until it has taken MS of processor time, then exits with 0
//   signal N           raises signal N (POSIX: ends the process by it)
//   echo FILE [ARG..]  writes each ARG to FILE as "<byte count>:<bytes>\n", in UTF-8, then exits with 0
//   fds FILE           (POSIX) writes the numbers of its open descriptors above 2 to FILE, one a line
//   handle N           (Windows) exits with 1 when handle value N is a signalled event here, else 0
// On Windows it reads its arguments through wmain, i.e. as the C runtime split the command line.
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include "platform/services/win32_text.h"
#include "platform/win32/windows_include.h"
#else
#include <fcntl.h>
#include <time.h>
#endif

namespace {

// This process's processor time so far, in milliseconds.
double OwnProcessorMs() {
#ifdef _WIN32
    FILETIME created{}, exited{}, kernel{}, user{};
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    const auto ticks = [](const FILETIME& t) {
        return static_cast<double>((static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
    };
    return (ticks(kernel) + ticks(user)) / 1e4;
#else
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
#endif
}

using OpenFile = FILE* (*)(int index);

int Run(const std::vector<std::string>& args, OpenFile open) {
    if (args.size() < 3) return 100;
    const std::string& mode = args[1];
    if (mode == "exit") return std::atoi(args[2].c_str());
    if (mode == "sleep") {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(args[2].c_str())));
        return 0;
    }
    if (mode == "spin") {
        // By its own processor time, so that a busy machine makes it take longer, not less; never
        // past a minute of wall time.
        const double until = std::atof(args[2].c_str());
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        volatile std::uint64_t sink = 0;
        while (OwnProcessorMs() < until && std::chrono::steady_clock::now() < giveUp)
            for (int i = 0; i < 100000; ++i) sink = sink + static_cast<std::uint64_t>(i);
        return 0;
    }
    if (mode == "signal") {
        std::raise(std::atoi(args[2].c_str()));
        return 101;
    }
    if (mode == "echo") {
        FILE* file = open(2);
        if (file == nullptr) return 102;
        for (std::size_t i = 3; i < args.size(); ++i) {
            std::fprintf(file, "%zu:", args[i].size());
            std::fwrite(args[i].data(), 1, args[i].size(), file);
            std::fputc('\n', file);
        }
        return std::fclose(file) == 0 ? 0 : 103;
    }
#ifdef _WIN32
    if (mode == "handle") {
        // An inherited handle keeps its value; the caller's event is manual-reset and signalled.
        const auto handle = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(std::stoull(args[2])));
        DWORD flags = 0;
        return GetHandleInformation(handle, &flags) && WaitForSingleObject(handle, 0) == WAIT_OBJECT_0 ? 1
                                                                                                       : 0;
    }
#else
    if (mode == "fds") {
        FILE* file = open(2);
        if (file == nullptr) return 102;
        const int own = fileno(file);
        for (int fd = 3; fd < 1024; ++fd)
            if (fd != own && fcntl(fd, F_GETFD) != -1) std::fprintf(file, "%d\n", fd);
        return std::fclose(file) == 0 ? 0 : 103;
    }
#endif
    return 104;
}

}  // namespace

#ifdef _WIN32
namespace {
wchar_t** wideArgs = nullptr;
}  // namespace

int wmain(int argc, wchar_t** argv) {
    wideArgs = argv;
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i) args.push_back(Utf8FromUtf16(argv[i]));
    return Run(args, [](int index) { return _wfopen(wideArgs[index], L"wb"); });
}
#else
namespace {
char** narrowArgs = nullptr;
}  // namespace

int main(int argc, char** argv) {
    narrowArgs = argv;
    return Run(std::vector<std::string>(argv, argv + argc),
               [](int index) { return std::fopen(narrowArgs[index], "wb"); });
}
#endif

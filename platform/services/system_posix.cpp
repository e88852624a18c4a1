/*
 * Linux process services: the program finds itself through the /proc/self/exe link and can move
 * into that folder, and its two clocks read system time and this thread's processor time.
 */
#include "platform/services/system.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/platform_error.h"

const char* ExecutableSuffix() {
    return "";
}

std::string ExecutablePath() {
    std::string path(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (length <= 0)
        throw PlatformError(std::string("cannot find the executable's folder: ") + std::strerror(errno));
    // readlink writes no terminator, so its returned length is what ends the path.
    path.resize(static_cast<std::size_t>(length));
    return path;
}

void ChangeToExecutableDirectory() {
    const std::string path = ExecutablePath();
    const std::size_t slash = path.rfind('/');
    // For "/prog" the last slash is at 0 and the part before it would be empty, so the root is
    // named outright.
    const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    if (chdir(folder.c_str()) != 0)
        throw PlatformError("cannot change to the executable's folder: " + std::string(std::strerror(errno)));
}

std::uint32_t SystemMillisecs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The sum is made in 64 bits and only then cut to 32: 12 s and 345678901 ns give 12345.
    const auto ms =
        static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(ms);
}

double ThreadProcessorSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

TimerPeriodScope::TimerPeriodScope() = default;
TimerPeriodScope::~TimerPeriodScope() = default;

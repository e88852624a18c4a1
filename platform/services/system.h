// Process-level services that differ per operating system (system_posix.cpp, system_win32.cpp).
#pragma once

#include <cstdint>
#include <string>

// The running executable's full path (UTF-8). Throws PlatformError.
std::string ExecutablePath();

// Makes the folder holding the running executable the current directory. Throws PlatformError.
void ChangeToExecutableDirectory();

// What this system's executable file names end with: ".exe" on Windows, nothing elsewhere.
const char* ExecutableSuffix();

// Whole milliseconds of a monotonic clock (CLOCK_MONOTONIC, the performance counter), truncated to 32
// bits: it wraps after 49.7 days, as the Windows multimedia timer does.
std::uint32_t SystemMillisecs();

// Processor time this thread has used, in seconds: what a measurement on a shared machine compares,
// as it leaves out the time the thread waited for a core.
double ThreadProcessorSeconds();

// Holds the system timer period at 1 ms for its lifetime and opts the process out of power
// throttling (Windows); nothing to do elsewhere.
class TimerPeriodScope {
public:
    TimerPeriodScope();
    ~TimerPeriodScope();
    TimerPeriodScope(const TimerPeriodScope&) = delete;
    TimerPeriodScope& operator=(const TimerPeriodScope&) = delete;
};

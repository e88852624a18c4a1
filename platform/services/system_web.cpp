// The process services in a web page (emscripten): the program's folder is the root of the page's
// in-memory file system, where the page puts the sprite and from which it takes the report; the clock
// is performance.now(), which the browser coarsens to 100 us (5 us when cross-origin isolated).
#include <emscripten.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/platform_error.h"
#include "platform/services/system.h"

const char* ExecutableSuffix() {
    return "";
}

std::string ExecutablePath() {
    return "/spritebench";
}

void ChangeToExecutableDirectory() {
    if (chdir("/") != 0)
        throw PlatformError("cannot change to the program's folder: " + std::string(std::strerror(errno)));
}

std::uint32_t SystemMillisecs() {
    // Whole milliseconds, truncated like the desktop clocks; wrapped to 32 bits the same way.
    const double ms = std::floor(emscripten_get_now());
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ms));
}

// A page has no processor-time clock: its one thread's wall time is the nearest there is.
double ThreadProcessorSeconds() {
    return emscripten_get_now() / 1000.0;
}

TimerPeriodScope::TimerPeriodScope() = default;
TimerPeriodScope::~TimerPeriodScope() = default;

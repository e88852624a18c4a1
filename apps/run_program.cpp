/*
 * RunProgram hands the whole run to RunAsProgram as a lambda, so an exception from start-up or the
 * benchmark comes back as text and becomes the exit code.
 */
#include "apps/run_program.h"

#include <cstdio>
#include <exception>
#include <new>

#include "bench/benchmark.h"
#include "platform/backend_table.h"
#include "platform/desktop_platform.h"
#include "platform/platform_error.h"
#include "platform/services/system.h"

std::string RunAsProgram(const std::function<void()>& run) {
    try {
        // Destroyed after everything run() creates, and before a handler below builds its text.
        TimerPeriodScope timerPeriod;
        run();
        return {};
    } catch (const PlatformError& error) {
        return error.what();
    } catch (const std::bad_alloc&) {
        // Must precede the std::exception handler, its base class, which would otherwise return
        // the library's own wording.
        return "out of memory";
    } catch (const std::exception& error) {
        return error.what();
    }
}

int RunProgram(GraphicsDriver driver) {
    const BackendRow& backend = Backend(driver);
    const std::string fault = RunAsProgram([&backend, driver] {
        ChangeToExecutableDirectory();
        DesktopPlatform platform;
        RunBenchmark(platform, driver, backend.reportFile);
    });
    if (fault.empty()) return 0;
    std::fprintf(stderr, "%s: %s\n", backend.program, fault.c_str());
    return 1;
}

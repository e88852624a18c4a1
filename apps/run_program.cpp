/*
 * Looks up the driver's backend row, runs the benchmark inside one try block and turns the outcome
 * into an exit code: 0 when it returns, 1 once a caught exception has been printed.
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

int RunProgram(GraphicsDriver driver) {
    const BackendRow& backend = Backend(driver);
    const char* programName = backend.program;
    try {
        ChangeToExecutableDirectory();
        TimerPeriodScope timerPeriod;
        DesktopPlatform platform;
        RunBenchmark(platform, driver, backend.reportFile);
        return 0;
    } catch (const PlatformError& error) {
        std::fprintf(stderr, "%s: %s\n", programName, error.what());
    } catch (const std::bad_alloc&) {
        // This handler has to come before the std::exception one, which would match bad_alloc too.
        std::fprintf(stderr, "%s: out of memory\n", programName);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", programName, error.what());
    }
    return 1;
}

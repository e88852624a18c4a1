// The one window and driver the rendering scenes share, whatever the back end.
#include "tests/render/driver_under_test.h"

#include <optional>

namespace {

DriverUnderTest& Shared(bool reopen) {
    static std::optional<DriverUnderTest> shared;
    if (reopen && shared) {
        // The driver first: its device or context lives on the window's surface. Only then may the
        // next window make its own context current.
        shared->driver.reset();
        shared->window.reset();
        shared.reset();
    }
    if (!shared) shared = OpenDriverUnderTest(800, 600);
    return *shared;
}

}  // namespace

DriverUnderTest& SharedDriverUnderTest() {
    return Shared(false);
}

DriverUnderTest& ReopenSharedDriverUnderTest() {
    return Shared(true);
}

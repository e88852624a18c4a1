// The one window and driver the rendering scenes share, whatever the back end.
#include "tests/render/driver_under_test.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

std::optional<DriverUnderTest>& SharedSlot() {
    static std::optional<DriverUnderTest> shared;
    return shared;
}

void CloseShared() {
    std::optional<DriverUnderTest>& shared = SharedSlot();
    if (shared) {
        // The driver first: its device or context lives on the window's surface. Only then may the
        // next window make its own context current.
        shared->driver.reset();
        shared->window.reset();
        shared.reset();
    }
}

DriverUnderTest& Shared(bool reopen) {
    if (reopen) CloseShared();
    std::optional<DriverUnderTest>& shared = SharedSlot();
    if (!shared) shared = OpenDriverUnderTest(800, 600);
    return *shared;
}

class CloseSharedAtTheEnd : public ::testing::Environment {
public:
    void TearDown() override { CloseShared(); }
};

const auto* const CLOSE_SHARED_AT_THE_END = ::testing::AddGlobalTestEnvironment(new CloseSharedAtTheEnd);

}  // namespace

DriverUnderTest& SharedDriverUnderTest() {
    return Shared(false);
}

DriverUnderTest& ReopenSharedDriverUnderTest() {
    return Shared(true);
}

// The one window and driver the rendering scenes share, whatever the back end.
#include "tests/render/driver_under_test.h"

DriverUnderTest& SharedDriverUnderTest() {
    static DriverUnderTest shared = OpenDriverUnderTest(800, 600);
    return shared;
}

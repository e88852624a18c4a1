// The graphics back end the rendering scenes run against. Each back end's test build defines these
// once (driver_under_test_gl.cpp; the Windows build adds its own), so the scenes stay driver-agnostic.
#pragma once

#include <memory>

#include "platform/gfx2d/render_driver.h"
#include "platform/window/window.h"

struct DriverUnderTest {
    std::unique_ptr<Window> window;  // declared first: destroyed after the driver that draws into it
    std::unique_ptr<RenderDriver> driver;
};

// Opens a window of the given client size and the driver on it. Throws PlatformError.
DriverUnderTest OpenDriverUnderTest(int width, int height);

// One 800 x 600 window and driver for the whole test program, opened on first use: windows are slow
// to open, and a fresh driver per test would hide state carried from one draw sequence to the next.
DriverUnderTest& SharedDriverUnderTest();

// Closes the shared driver and window and opens them afresh, for the checks that need a new driver.
// Textures created before are gone: a test suite that keeps texture indices must not outlive it.
DriverUnderTest& ReopenSharedDriverUnderTest();
//
// A test environment closes the shared driver and window after the last test, while the program's
// tests still run, so that whatever a driver reports on closing still fails the run.

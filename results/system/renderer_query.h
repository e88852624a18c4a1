// The renderer a benchmark run would draw on, for the results companion.
#pragma once

#include "platform/gfx2d/render_driver.h"
#include "platform/platform.h"

// Opens the benchmark's window on `driver` through the program's back end selection, reads what the
// driver says about itself and closes it again. Throws PlatformError naming what failed (no display,
// a driver this program does not carry, ...).
RendererInfo QueryRendererInfo(GraphicsDriver driver);

// The renderer a benchmark run would draw on, for the results companion.
#pragma once

#include "platform/gfx2d/render_driver.h"
#include "platform/platform.h"
#include "results/core/pacing.h"

// Opens the benchmark's window on `driver` through the program's back end selection, reads what the
// driver says about itself and closes it again. Throws PlatformError naming what failed (no display,
// a driver this program does not carry, ...).
RendererInfo QueryRendererInfo(GraphicsDriver driver);

// Opens the same window and driver and presents about a second of frames with nothing drawn (Clear,
// Present), stamped on the steady clock after each present: half of them back to back, half with a
// busy wait of a third of the first half's median interval after each present (JudgePresentProbe).
// A half takes longer where half a second holds too few frames to judge (at most 2.5 s).
// Throws PlatformError as QueryRendererInfo does.
PresentProbe ProbePresents(GraphicsDriver driver);

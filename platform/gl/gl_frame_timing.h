// OpenGL's timer queries as frame timing slots (GL 3.3 or ARB_timer_query).
#pragma once

#include <memory>

#include "platform/gfx2d/frame_timing.h"
#include "platform/gl/gl_context.h"

// Slots of GL_TIME_ELAPSED queries on the current context; null when the context has no timer
// queries. The context must stay current and outlive the slots.
std::unique_ptr<TimestampSlots> CreateGlTimestampSlots(GlContext& gl);

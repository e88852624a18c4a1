// The OpenGL back end of the 2D layer, written against GL 1.1 plus what the context can load, so the
// same code runs on a GLX context (Linux) and a WGL context (Windows).
#pragma once

#include <memory>
#include <string>

#include "platform/gfx2d/native_device.h"
#include "platform/gfx2d/render_driver.h"
#include "platform/gl/gl_context.h"

// How the driver expresses the blend modes, decided once when it starts.
enum class GlBlendPath {
    // A frame (Clear to Clear) starts on the fixed pipeline; at its first change of blend mode the rest
    // of it moves to one program and one blend function for every mode (gl_dual_source_blend.h), where
    // a mode change is a change of vertex values, so sprites of mixed modes cost no state change.
    DualSource,
    // Fixed-function blend and alpha-test state switched at every change of mode; for contexts
    // without shaders or dual-source blending.
    StateSwitching,
};

// The context must be current on this thread and must outlive the driver. The drawing area is the
// context's initial viewport, which GL sets to the window's size when the context is first made
// current on it. Throws PlatformError when the context cannot be set up. Of the hooks, only
// forceStateSwitching applies.
std::unique_ptr<RenderDriver> CreateOpenGLDriver(GlContext& gl, const DriverTestHooks& hooks = {});

// The blend path a driver made by CreateOpenGLDriver took; why, when it is not the dual-source one,
// goes to whyNot (empty when forced). Throws PlatformError for any other driver.
GlBlendPath OpenGLDriverBlendPath(const RenderDriver& driver, std::string* whyNot = nullptr);

// The vendor, renderer and version strings of the context current on this thread (empty where GL
// answers nothing); what every RenderDriver on a GL context reports from Describe.
RendererInfo DescribeOpenGLContext();

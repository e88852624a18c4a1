// The OpenGL and Vulkan rigs, and the choice among all of them.
#include "perf/throughput/throughput_rig.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <utility>

#include "platform/gl/gl_api.h"
#include "platform/gl/gl_context.h"
#include "platform/gl/gl_driver.h"
#include "platform/platform_error.h"
#include "platform/vulkan/vulkan_driver.h"

// Opens the OpenGL or Vulkan rig, or passes the options on to the Direct3D one. Both rigs here are
// built in the same order, window, driver, reference, because each part is created from the one
// before it. The setup lines come last, as they report what the finished driver says about itself,
// and SetupText formats them into strings of whatever length they need.
std::string SetupText(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    // The first vsnprintf uses up args, so the second pass needs a copy taken beforehand.
    std::va_list again;
    va_copy(again, args);
    const int size = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    // The size leaves out the terminator, hence the extra character: two letters need a buffer of
    // 3, and pop_back then leaves 2. A negative size means a formatting error and ends as an empty
    // string.
    std::string text(static_cast<std::size_t>(size > 0 ? size : 0) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, again);
    va_end(again);
    text.pop_back();
    return text;
}

namespace {

// One context (GLX or WGL) for the driver and its reference.
ThroughputRig OpenGlRig(const ThroughputOptions& options) {
    std::unique_ptr<GlWindow> window =
        OpenGlWindow("spritebench throughput", THROUGHPUT_WIDTH, THROUGHPUT_HEIGHT);
    // Refers to the context through the window object, which stays where it is when its unique_ptr
    // moves into the rig. After that move the local window is null, so later code must use gl.
    GlContext& gl = window->Gl();
    ThroughputRig rig;
    rig.driver = CreateOpenGLDriver(gl, StateSwitchingHooks(options.stateSwitching));
    rig.window = std::move(window);
    const bool dualSource = options.reference == ReferenceDrawing::DualSource;
    rig.reference = CreateOpenGLReference(
        *rig.driver, gl, dualSource ? GlReferenceBlend::DualSource : GlReferenceBlend::FixedWhereOneMode,
        ThroughputReferenceCapacity(options));

    std::string whyNot;
    // whyNot stays empty unless the driver gives a reason, and then the setup line ends after the
    // path, without the dash.
    const GlBlendPath path = OpenGLDriverBlendPath(*rig.driver, &whyNot);
    // glGetString needs a current context, so this has to follow the opening of the window. It
    // returns unsigned characters, hence the casts.
    rig.setup = SetupText("renderer: %s | %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                          reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    rig.setup += SetupText("driver: OpenGL, %s%s%s\n",
                           path == GlBlendPath::DualSource ? "dual-source blending" : "state switching",
                           whyNot.empty() ? "" : " - ", whyNot.c_str());
    rig.setup +=
        SetupText("reference: one glBegin(GL_QUADS)..glEnd per frame, %s\n",
                  dualSource ? "dual-source program for every frame"
                             : "fixed pipeline for one-mode frames, dual-source program for mixed ones");
    return rig;
}

// The reference records into the driver's own frames.
ThroughputRig OpenVulkanRig(const ThroughputOptions& options) {
    ThroughputRig rig;
    rig.window = OpenDesktopWindow("spritebench throughput", THROUGHPUT_WIDTH, THROUGHPUT_HEIGHT);
    rig.driver = CreateVulkanDriver(*rig.window, THROUGHPUT_WIDTH, THROUGHPUT_HEIGHT,
                                    StateSwitchingHooks(options.stateSwitching));
    rig.reference = CreateVulkanReference(*rig.driver, ThroughputReferenceCapacity(options));

    const RendererInfo info = rig.driver->Describe();
    rig.setup =
        SetupText("renderer: %s (%s) | Vulkan %s | %s | %s\n", info.renderer.c_str(), info.deviceType.c_str(),
                  info.version.c_str(), info.driver.c_str(), info.presentation.c_str());
    // Asks the driver which path it took instead of repeating options.stateSwitching, which is
    // only the request.
    rig.setup += SetupText("driver: Vulkan, %s\n",
                           VulkanDriverBlendPath(*rig.driver) == VulkanBlendPath::DualSource
                               ? "mode pipelines, dual-source pipeline from a frame's first change of mode"
                               : "mode pipelines only");
    rig.setup +=
        "reference: one vkCmdDrawIndexed per frame, the frame's mode pipeline for one-mode frames, the "
        "dual-source pipeline for mixed ones\n";
    return rig;
}

}  // namespace

ThroughputRig OpenThroughputRig(const ThroughputOptions& options) {
    switch (options.api) {
        case GraphicsDriver::OpenGL:
            return OpenGlRig(options);
        case GraphicsDriver::Vulkan:
            return OpenVulkanRig(options);
        case GraphicsDriver::Direct3D9:
        case GraphicsDriver::Direct3D11:
        case GraphicsDriver::Direct3D12:
            return OpenDirect3DThroughputRig(options);
        case GraphicsDriver::WebGL2:
        case GraphicsDriver::WebGPU:
            // Leaves the switch for the throw below, since the function has no rig to return here.
            break;  // a browser program: its page is its rig
    }
    throw PlatformError("no rig for this graphics driver");
}

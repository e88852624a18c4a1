// The OpenGL rig: the OpenGL driver and its one-call reference on one context (GLX or WGL).
#include <cstdio>
#include <string>

#include "perf/references/batched_reference.h"
#include "perf/throughput/throughput_rig.h"
#include "platform/gl/gl_api.h"
#include "platform/gl/gl_driver.h"
#include "platform/gl/gl_context.h"

namespace {

// Runs a driver and a batched reference on the one context that the window owns, each side with
// its own option: stateSwitching steers the driver, reference steers the yardstick. Because they
// share the context's state, a driver frame must follow PrepareDriverFrame.
class GlThroughputRig final : public ThroughputRig {
public:
    // Only DualSource changes the reference; the other values give the fixed pipeline wherever a
    // frame has one mode. The two choices are independent, so a state-switching driver can be
    // measured against a dual-source reference.
    explicit GlThroughputRig(const ThroughputOptions& options)
        : window_(OpenGlWindow("spritebench throughput", kThroughputWidth, kThroughputHeight)),
          driver_(CreateOpenGLDriver(window_->Gl(),
                                     GlDriverOptions{.forceStateSwitching = options.stateSwitching})),
          reference_(CreateOpenGLReference(*driver_, window_->Gl(),
                                           options.reference == ReferenceDrawing::DualSource
                                               ? GlReferenceBlend::DualSource
                                               : GlReferenceBlend::FixedWhereOneMode,
                                           ThroughputReferenceCapacity(options))),
          dualSourceReference_(options.reference == ReferenceDrawing::DualSource) {}

    RenderDriver& Driver() override { return *driver_; }
    BatchedReference& Reference() override { return *reference_; }
    void PrepareDriverFrame() override { driver_->ResetDeviceState(); }

    void PrintSetup() const override {
        std::string whyNot;
        // The path is asked of the driver, not taken from the options, so the output names the one
        // in use. This call has to come before whyNot is read below.
        const GlBlendPath path = OpenGLDriverBlendPath(*driver_, &whyNot);
        // glGetString returns unsigned bytes, hence the casts, and needs the context current on
        // this thread.
        std::printf("renderer: %s | %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                    reinterpret_cast<const char*>(glGetString(GL_VERSION)));
        // The dash appears only when there is a reason: an empty whyNot ends the line after the
        // path's name.
        std::printf("driver: OpenGL, %s%s%s\n",
                    path == GlBlendPath::DualSource ? "dual-source blending" : "state switching",
                    whyNot.empty() ? "" : " - ", whyNot.c_str());
        std::printf("reference: one glBegin(GL_QUADS)..glEnd per frame, %s\n",
                    dualSourceReference_
                        ? "dual-source program for every frame"
                        : "fixed pipeline for one-mode frames, dual-source program for mixed ones");
    }

private:
    // Must outlive the two members below, which were both given its Gl().
    std::unique_ptr<GlWindow> window_;
    std::unique_ptr<RenderDriver> driver_;
    std::unique_ptr<BatchedReference> reference_;
    bool dualSourceReference_;
};

}  // namespace

std::unique_ptr<ThroughputRig> OpenGlThroughputRig(const ThroughputOptions& options) {
    return std::make_unique<GlThroughputRig>(options);
}

// OpenGL driver: one immediate-mode quad per DrawQuad, behind the shared state filter so that only the
// texture binding and blend state that changed are sent. A frame whose quads share one blend mode is drawn on
// the fixed GL 1.1 pipeline; from a frame's first change of mode to its end, where the context offers it, one
// dual-source blend program draws every mode with the mode riding in the vertex colour, so mixed modes cost
// no state change. Nearest sampling, an orthographic top-left projection and back-buffer read-back. Leaves
// out: depth, lighting, culling, mipmaps.
#include "platform/gl/gl_driver.h"

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/backend_table.h"
#include "platform/gl/gl_api.h"
#include "platform/gl/gl_dual_source_blend.h"
#include "platform/gl/gl_frame_timing.h"
#include "platform/platform.h"
#include "platform/platform_error.h"
#include "platform/gfx2d/blend_states.h"
#include "platform/gfx2d/draw_state_filter.h"
#include "platform/gfx2d/native_device.h"
#include "platform/gfx2d/read_back.h"
#include "platform/gfx2d/texture_check.h"

namespace {

// 128/255 passes and 127/255 does not, the same cut as Direct3D's ALPHAREF 128 with GREATEREQUAL.
constexpr GLfloat GL_MASK_ALPHA_REFERENCE = 0.5f;

std::string GlErrorName(GLenum error) {
    switch (error) {
        case GL_INVALID_ENUM:
            return "GL_INVALID_ENUM";
        case GL_INVALID_VALUE:
            return "GL_INVALID_VALUE";
        case GL_INVALID_OPERATION:
            return "GL_INVALID_OPERATION";
        case GL_OUT_OF_MEMORY:
            return "GL_OUT_OF_MEMORY";
        default:
            return "GL error " + std::to_string(error);
    }
}

class GlDriver final : public RenderDriver, public NativeDeviceSource {
public:
    GlDriver(GlContext& gl, const DriverTestHooks& hooks);
    ~GlDriver() override;
    GlDriver(const GlDriver&) = delete;
    GlDriver& operator=(const GlDriver&) = delete;

    int CreateTexture(const RgbaImage& image) override;
    void Clear() override;
    void Present() override;
    void DrawQuad(int texture, const ScreenQuad& quad, Rgb8 colour, int blend) override;
    RgbaImage ReadBackBuffer() override;
    bool LastPresentShown() const override { return lastShown_; }
    RendererInfo Describe() const override {
        RendererInfo info = DescribeOpenGLContext();
        info.presentation = gl_.SwapIntervalText();
        return info;
    }
    // The state every draw relies on, set in full; the filter forgets what the context holds.
    void ResetDeviceState() override;
    bool StartFrameTiming() override {
        if (!frameTimer_) frameTimer_ = StartFrameTimer(CreateGlTimestampSlots(gl_));
        return frameTimer_ != nullptr;
    }
    void CollectFrameTimes(std::vector<DeviceFrameTime>& into) override {
        if (frameTimer_) frameTimer_->Collect(into);
    }

    GlBlendPath BlendPath() const {
        return dualSource_ != nullptr ? GlBlendPath::DualSource : GlBlendPath::StateSwitching;
    }
    const std::string& WhyStateSwitching() const { return whyStateSwitching_; }
    // The context is the caller's already: only a texture's name to give.
    NativeDevice Native(int texture, int /*blendState*/) override {
        if (texture < 0) return {};
        if (static_cast<std::size_t>(texture) >= textures_.size())
            throw PlatformError("no OpenGL texture " + std::to_string(texture));
        return {.texture = textures_[static_cast<std::size_t>(texture)]};
    }

private:
    void ApplyBlendState(const QuadStates& states);

    GlContext& gl_;
    bool lastShown_ = true;
    int width_ = 0;
    int height_ = 0;
    GLint maxTextureSize_ = 0;
    GLint wrapMode_ = GL_CLAMP_TO_EDGE;
    GlClipControlProc clipControl_ = nullptr;
    std::vector<GLuint> textures_;
    // Null on the state-switching path.
    std::unique_ptr<GlDualSourceBlend> dualSource_;
    std::string whyStateSwitching_;

    // What the device holds, and the frame's course onto the dual-source program; set up once the
    // program is known.
    DrawStateFilter filter_{false};
    std::unique_ptr<FrameTimer> frameTimer_;  // null until a traced run asks for device times
};

GlDriver::GlDriver(GlContext& gl, const DriverTestHooks& hooks) : gl_(gl) {
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    width_ = viewport[2];
    height_ = viewport[3];
    if (width_ <= 0 || height_ <= 0) {
        throw PlatformError("cannot set up OpenGL: the context has no drawing area (is it current?)");
    }
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize_);

    // GL_CLAMP_TO_EDGE is GL 1.2; with nearest sampling GL_CLAMP reads the same texels, so a bare
    // GL 1.1 implementation loses nothing.
    const GlVersion version = ParseGlVersion(reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    const bool edgeClamp = version.AtLeast(1, 2) || gl_.HasExtension("GL_EXT_texture_edge_clamp") ||
                           gl_.HasExtension("GL_SGIS_texture_edge_clamp");
    wrapMode_ = edgeClamp ? GL_CLAMP_TO_EDGE : GL_CLAMP;

    // A pixel centre exactly on an edge belongs to the quad when the edge is a top or a left one:
    // Direct3D's rule, and the one the 2D layer's overlap test assumes. GL leaves the choice to the
    // implementation, and Mesa applies top-left in its own framebuffer orientation, which for a
    // window is bottom-left on the screen. With the window origin at the upper left (clip control)
    // Mesa's rule is top-left on the screen too; the projection then runs y upward to compensate, so
    // either way screen y grows downward from the top-left corner (ResetDeviceState).
    const bool clipControl = version.AtLeast(4, 5) || gl_.HasExtension("GL_ARB_clip_control");
    clipControl_ =
        clipControl ? reinterpret_cast<GlClipControlProc>(gl_.GetProcAddress("glClipControl")) : nullptr;

    // Decided once, at start-up; a context without the program keeps switching fixed state.
    if (!hooks.forceStateSwitching) dualSource_ = GlDualSourceBlend::Create(gl_, whyStateSwitching_);
    filter_ = DrawStateFilter(dualSource_ != nullptr);
    ResetDeviceState();

    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) throw PlatformError("cannot set up OpenGL: " + GlErrorName(error));
}

void GlDriver::ResetDeviceState() {
    glViewport(0, 0, width_, height_);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (clipControl_ != nullptr) {
        clipControl_(GL_UPPER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
        glOrtho(0.0, width_, 0.0, height_, -1.0, 1.0);
    } else {
        glOrtho(0.0, width_, height_, 0.0, -1.0, 1.0);
    }
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_FOG);
    glDisable(GL_DITHER);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GEQUAL, GL_MASK_ALPHA_REFERENCE);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glShadeModel(GL_FLAT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glDrawBuffer(GL_BACK);
    glReadBuffer(GL_BACK);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    if (dualSource_ != nullptr) dualSource_->Release();
    filter_.ForgetDeviceState();
}

GlDriver::~GlDriver() {
    if (!textures_.empty()) glDeleteTextures(static_cast<GLsizei>(textures_.size()), textures_.data());
}

int GlDriver::CreateTexture(const RgbaImage& image) {
    CheckTextureImage(image, TextureLimit{GraphicsDriver::OpenGL, maxTextureSize_, maxTextureSize_});

    // Forget errors left by earlier calls, so the check below is about this upload.
    GlDrainErrors();
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapMode_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapMode_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.pixels.data());
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        glDeleteTextures(1, &name);
        filter_.TextureBound(UNKNOWN_DRAW_STATE);
        const char* reason = error == GL_OUT_OF_MEMORY ? "out of memory" : "refused by OpenGL";
        throw TextureError(image, std::string(reason) + " (" + GlErrorName(error) + ")");
    }
    textures_.push_back(name);
    const int index = static_cast<int>(textures_.size()) - 1;
    filter_.TextureBound(index);
    return index;
}

void GlDriver::Clear() {
    if (frameTimer_) frameTimer_->FrameBegun();
    glClear(GL_COLOR_BUFFER_BIT);
    // A new frame starts on the fixed pipeline, which software rasterisers fill faster (their fast path
    // for simple textured quads takes no program and no second blend source; perf/README.md has the
    // figures).
    filter_.NewFrame();
}

void GlDriver::Present() {
    if (frameTimer_) frameTimer_->FrameEnded();
    gl_.SwapBuffers();
    lastShown_ = gl_.SurfaceShowing();
}

// The per-quad path: state filter, then one immediate-mode quad from the CPU-transformed corners.
// Measured on Mesa as fast as a vertex buffer with one draw per sprite, and it allocates nothing.
// Mesa joins consecutive quads into one draw until device state changes. A new vertex colour is not
// a state change, which is why the program carries the mode in the colour's alpha: mixed add and
// multiply sprites then flow like sprites of one mode, where switching the blend function would end
// the draw at every change (half the speed in the benchmark's mixed mode).
void GlDriver::DrawQuad(int texture, const ScreenQuad& quad, Rgb8 colour, int blend) {
    const QuadStates states = filter_.Next(texture, blend);
    if (states.bindTexture) glBindTexture(GL_TEXTURE_2D, textures_[static_cast<std::size_t>(texture)]);
    if (states.setBlendState) ApplyBlendState(states);
    glBegin(GL_QUADS);
    // The colour goes with every quad, inside the begin/end pair: llvmpipe fills quads whose colour
    // is per-vertex data faster than quads under one constant current colour (perf/README.md).
    glColor4ub(colour.r, colour.g, colour.b, states.vertexAlpha);
    for (const QuadVertex& corner : quad.corner) {
        glTexCoord2f(corner.u, corner.v);
        glVertex2f(corner.x, corner.y);
    }
    glEnd();
}

void GlDriver::ApplyBlendState(const QuadStates& states) {
    if (states.blendState == DUAL_SOURCE_BLEND_STATE) {
        dualSource_->Apply();
        return;
    }
    // From the program back to the fixed pipeline; the mode's state is then set in full.
    if (states.heldBlendState == DUAL_SOURCE_BLEND_STATE) dualSource_->Release();
    GlApplyBlendState(BLEND_STATES[states.blendState]);
}

RgbaImage GlDriver::ReadBackBuffer() {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) *
                                     4);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL numbers rows from the bottom.
    return ImageFromBackBuffer(pixels.data(), width_, height_, static_cast<std::ptrdiff_t>(width_) * 4,
                               PixelBytes::Rgba, RowOrder::BottomUp);
}

template <typename Driver>
auto& AsGlDriver(Driver& driver) {
    auto* gl = dynamic_cast<std::conditional_t<std::is_const_v<Driver>, const GlDriver, GlDriver>*>(&driver);
    if (gl == nullptr) throw PlatformError("not an OpenGL driver");
    return *gl;
}

}  // namespace

RendererInfo DescribeOpenGLContext() {
    const auto text = [](GLenum name) {
        const auto* value = reinterpret_cast<const char*>(glGetString(name));
        return value != nullptr ? std::string(value) : std::string();
    };
    RendererInfo info;
    info.api = GraphicsDriverName(GraphicsDriver::OpenGL);
    info.vendor = text(GL_VENDOR);
    info.renderer = text(GL_RENDERER);
    info.version = text(GL_VERSION);
    return info;
}

std::unique_ptr<RenderDriver> CreateOpenGLDriver(GlContext& gl, const DriverTestHooks& hooks) {
    return std::make_unique<GlDriver>(gl, hooks);
}

GlBlendPath OpenGLDriverBlendPath(const RenderDriver& driver, std::string* whyNot) {
    const GlDriver& gl = AsGlDriver(driver);
    if (whyNot != nullptr) *whyNot = gl.WhyStateSwitching();
    return gl.BlendPath();
}

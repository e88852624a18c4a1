// OpenGL driver: fixed-function GL 1.1, one immediate-mode quad per DrawQuad, with a cache so that
// only the texture binding, blend state and colour that changed are sent. Implements every blend
// mode, nearest sampling, an orthographic top-left projection and back-buffer read-back.
// Leaves out: depth, lighting, culling, mipmaps, anything that needs shaders.
#include "platform/gl_driver.h"

#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "platform/gl_api.h"
#include "platform/platform.h"
#include "platform/platform_error.h"

namespace {

// Every blend mode is a whole state description: SetBlend never relies on what the previous mode left.
struct GlBlendState {
    bool blend;
    GLenum sourceFactor;
    GLenum destinationFactor;
    bool alphaTest;
};

// Indexed by blend mode number (BLEND_MASK = 1 ... BLEND_MULTIPLY = 5); row 0 is never applied.
constexpr GlBlendState kGlBlendStates[] = {
    {false, GL_ONE, GL_ZERO, false},                      // (no mode 0)
    {false, GL_ONE, GL_ZERO, true},                       // BLEND_MASK: opaque where alpha >= 0.5
    {false, GL_ONE, GL_ZERO, false},                      // BLEND_SOLID
    {true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, false},  // BLEND_ALPHA
    {true, GL_SRC_ALPHA, GL_ONE, false},                  // BLEND_ADD: dst + src * srcAlpha
    {true, GL_DST_COLOR, GL_ZERO, false},                 // BLEND_MULTIPLY: dst * src, alpha ignored
};
static_assert(std::size(kGlBlendStates) == BLEND_MULTIPLY + 1, "one row per blend mode");

// 128/255 passes and 127/255 does not, the same cut as Direct3D's ALPHAREF 128 with GREATEREQUAL.
constexpr GLfloat kGlMaskAlphaReference = 0.5f;

// No texture index or blend mode a caller can pass.
constexpr int kGlInvalid = std::numeric_limits<int>::min();
// Packed colours use 24 bits, so this value can never be a real colour.
constexpr std::uint32_t kGlInvalidColour = 0xFFFFFFFFu;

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

std::string GlSizeText(int width, int height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

class GlDriver final : public RenderDriver {
public:
    explicit GlDriver(GlContext& gl);
    ~GlDriver() override;
    GlDriver(const GlDriver&) = delete;
    GlDriver& operator=(const GlDriver&) = delete;

    int CreateTexture(const RgbaImage& image) override;
    void Clear() override;
    void Present() override;
    void DrawQuad(int texture, const ScreenQuad& quad, Rgb8 colour, int blend) override;
    RgbaImage ReadBackBuffer() override;

private:
    void ApplyBlend(int blend);
    void InvalidateCache();

    GlContext& gl_;
    int width_ = 0;
    int height_ = 0;
    GLint maxTextureSize_ = 0;
    GLint wrapMode_ = GL_CLAMP_TO_EDGE;
    std::vector<GLuint> textures_;

    // What the device holds now; kGlInvalid/kGlInvalidColour force the next draw to send it.
    int boundTexture_ = kGlInvalid;
    int blend_ = kGlInvalid;
    std::uint32_t colour_ = kGlInvalidColour;
};

GlDriver::GlDriver(GlContext& gl) : gl_(gl) {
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

    glViewport(0, 0, width_, height_);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // A pixel centre exactly on an edge belongs to the quad when the edge is a top or a left one:
    // Direct3D's rule, and the one the 2D layer's overlap test assumes. GL leaves the choice to the
    // implementation, and Mesa applies top-left in its own framebuffer orientation, which for a
    // window is bottom-left on the screen. With the window origin at the upper left (clip control)
    // Mesa's rule is top-left on the screen too; the projection then runs y upward to compensate, so
    // either way screen y grows downward from the top-left corner.
    const bool clipControl = version.AtLeast(4, 5) || gl_.HasExtension("GL_ARB_clip_control");
    auto glClipControl =
        clipControl ? reinterpret_cast<GlClipControlProc>(gl_.GetProcAddress("glClipControl")) : nullptr;
    if (glClipControl != nullptr) {
        glClipControl(GL_UPPER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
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
    glAlphaFunc(GL_GEQUAL, kGlMaskAlphaReference);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glShadeModel(GL_FLAT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glDrawBuffer(GL_BACK);
    glReadBuffer(GL_BACK);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);

    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) throw PlatformError("cannot set up OpenGL: " + GlErrorName(error));
    InvalidateCache();
}

GlDriver::~GlDriver() {
    if (!textures_.empty()) glDeleteTextures(static_cast<GLsizei>(textures_.size()), textures_.data());
}

int GlDriver::CreateTexture(const RgbaImage& image) {
    const std::string size = GlSizeText(image.width, image.height);
    if (image.width <= 0 || image.height <= 0) {
        throw PlatformError("cannot create a " + size + " texture: it has no pixels");
    }
    if (image.width > maxTextureSize_ || image.height > maxTextureSize_) {
        throw PlatformError("cannot create a " + size + " texture: larger than the OpenGL limit of " +
                            std::to_string(maxTextureSize_) + " pixels a side");
    }
    if (image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
        throw PlatformError("cannot create a " + size + " texture: it holds " +
                            std::to_string(image.pixels.size()) + " bytes instead of 4 per pixel");
    }

    // Forget errors left by earlier calls, so the check below is about this upload. Bounded: a lost
    // context may report the same error for ever.
    for (int stale = 0; stale < 16 && glGetError() != GL_NO_ERROR; ++stale) {
    }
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
        boundTexture_ = kGlInvalid;
        const char* reason = error == GL_OUT_OF_MEMORY ? "out of memory" : "refused by OpenGL";
        throw PlatformError("cannot create a " + size + " texture: " + reason + " (" + GlErrorName(error) +
                            ")");
    }
    textures_.push_back(name);
    boundTexture_ = static_cast<int>(textures_.size()) - 1;
    return boundTexture_;
}

void GlDriver::Clear() {
    glClear(GL_COLOR_BUFFER_BIT);
}

void GlDriver::Present() {
    gl_.SwapBuffers();
}

// The per-quad path: state filter, then one immediate-mode quad from the CPU-transformed corners.
// Measured on Mesa as fast as a vertex buffer with one draw per sprite, and it allocates nothing.
void GlDriver::DrawQuad(int texture, const ScreenQuad& quad, Rgb8 colour, int blend) {
    if (texture != boundTexture_) {
        glBindTexture(GL_TEXTURE_2D, textures_[static_cast<std::size_t>(texture)]);
        boundTexture_ = texture;
    }
    if (blend != blend_) ApplyBlend(blend);
    const std::uint32_t packed = (std::uint32_t{colour.r} << 16) | (std::uint32_t{colour.g} << 8) | colour.b;
    if (packed != colour_) {
        glColor4ub(colour.r, colour.g, colour.b, 255);
        colour_ = packed;
    }
    glBegin(GL_QUADS);
    for (const QuadVertex& corner : quad.corner) {
        glTexCoord2f(corner.u, corner.v);
        glVertex2f(corner.x, corner.y);
    }
    glEnd();
}

void GlDriver::ApplyBlend(int blend) {
    // A mode outside the table draws as BLEND_SOLID, the state that depends on nothing.
    const int row = blend >= BLEND_MASK && blend <= BLEND_MULTIPLY ? blend : BLEND_SOLID;
    const GlBlendState& state = kGlBlendStates[row];
    if (state.blend) {
        glEnable(GL_BLEND);
        glBlendFunc(state.sourceFactor, state.destinationFactor);
    } else {
        glDisable(GL_BLEND);
    }
    if (state.alphaTest) {
        glEnable(GL_ALPHA_TEST);
    } else {
        glDisable(GL_ALPHA_TEST);
    }
    blend_ = blend;
}

void GlDriver::InvalidateCache() {
    boundTexture_ = kGlInvalid;
    blend_ = kGlInvalid;
    colour_ = kGlInvalidColour;
}

RgbaImage GlDriver::ReadBackBuffer() {
    RgbaImage image;
    image.width = width_;
    image.height = height_;
    const std::size_t rowBytes = static_cast<std::size_t>(width_) * 4;
    std::vector<std::uint8_t> bottomUp(rowBytes * height_);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    // GL numbers rows from the bottom; RgbaImage rows run from the top.
    image.pixels.resize(bottomUp.size());
    for (int row = 0; row < height_; ++row) {
        std::memcpy(&image.pixels[row * rowBytes], &bottomUp[(height_ - 1 - row) * rowBytes], rowBytes);
    }
    return image;
}

}  // namespace

std::unique_ptr<RenderDriver> CreateOpenGLDriver(GlContext& gl) {
    return std::make_unique<GlDriver>(gl);
}

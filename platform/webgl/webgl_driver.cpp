// WebGL 2 driver: one drawArrays per quad from a ring of vertex slots, behind the shared state filter,
// so that only a texture or blend state that changed is sent. WebGL 2 has no dual-source blending
// here, so every mode has its own state, and the masked mode its own program that discards texels
// below 128/255. Each Present reads one pixel back: Chromium queues WebGL frames for seconds
// otherwise (glFinish does not wait there), and a benchmark's frame must be drawn when it ends.
#include "platform/webgl/webgl_driver.h"

#include <GLES3/gl3.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend_table.h"
#include "platform/gfx2d/blend_states.h"
#include "platform/gfx2d/draw_state_filter.h"
#include "platform/gfx2d/read_back.h"
#include "platform/gfx2d/texture_check.h"
#include "platform/platform_error.h"
#include "platform/web/browser_page.h"

namespace {

constexpr BlendFactorRow<GLenum> kWebGlBlendFactors[] = {
    {BlendFactor::Zero, GL_ZERO},
    {BlendFactor::One, GL_ONE},
    {BlendFactor::SourceAlpha, GL_SRC_ALPHA},
    {BlendFactor::OneMinusSourceAlpha, GL_ONE_MINUS_SRC_ALPHA},
    {BlendFactor::DestinationColour, GL_DST_COLOR},
    // No mode of this driver takes the dual-source state (its filter has none).
    {BlendFactor::SecondSourceColour, GL_ZERO},
};
static_assert(FollowsBlendFactors(kWebGlBlendFactors), "one GL factor per BlendFactor, in enum order");

// Screen pixels to clip space, y down; texture coordinates and the vertex colour pass on.
constexpr const char* kVertexShader = R"(#version 300 es
uniform vec2 toClip;
in vec2 position;
in vec2 texCoord;
in vec4 colour;
out vec2 uv;
out vec3 tint;
void main() {
    uv = texCoord;
    tint = colour.rgb;
    gl_Position = vec4(position.x * toClip.x - 1.0, 1.0 - position.y * toClip.y, 0.0, 1.0);
}
)";

// The texel's colour times the quad's, its alpha alone. The masked program drops texels whose alpha
// is below 128/255: 127/255 < 0.5 <= 128/255.
constexpr const char* kFragmentShader = R"(#version 300 es
precision highp float;
uniform sampler2D image;
in vec2 uv;
in vec3 tint;
out vec4 fragment;
void main() {
    vec4 texel = texture(image, uv);
#ifdef MASKED
    if (texel.a < 0.5) discard;
#endif
    fragment = vec4(texel.rgb * tint, texel.a);
}
)";

struct WebGlVertex {
    float x, y, u, v;
    std::uint8_t colour[4];
};

// Quads in flight share no vertex slot until the ring comes round: rewriting the slot a queued draw
// still reads would make the browser copy or wait.
constexpr int kRingQuads = 4096;

std::string GlErrorText(GLenum error) {
    switch (error) {
        case GL_INVALID_ENUM:
            return "GL_INVALID_ENUM";
        case GL_INVALID_VALUE:
            return "GL_INVALID_VALUE";
        case GL_INVALID_OPERATION:
            return "GL_INVALID_OPERATION";
        case GL_OUT_OF_MEMORY:
            return "GL_OUT_OF_MEMORY";
        case 0x9242:  // CONTEXT_LOST_WEBGL
            return "the context was lost";
        default:
            return "GL error " + std::to_string(error);
    }
}

GLuint CompileShader(GLenum type, const std::string& source) {
    const GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE) {
        std::string log(1024, '\0');
        GLsizei length = 0;
        glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), &length, log.data());
        log.resize(static_cast<std::size_t>(length));
        glDeleteShader(shader);
        throw PlatformError("cannot set up WebGL 2: a shader does not compile: " + log);
    }
    return shader;
}

GLuint LinkProgram(bool masked) {
    std::string fragment = kFragmentShader;
    if (masked) fragment.insert(fragment.find('\n') + 1, "#define MASKED\n");
    const GLuint vertexShader = CompileShader(GL_VERTEX_SHADER, kVertexShader);
    const GLuint fragmentShader = CompileShader(GL_FRAGMENT_SHADER, fragment);
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertexShader);
    glAttachShader(program, fragmentShader);
    // One attribute layout for both programs, so switching program keeps the vertex array.
    glBindAttribLocation(program, 0, "position");
    glBindAttribLocation(program, 1, "texCoord");
    glBindAttribLocation(program, 2, "colour");
    glLinkProgram(program);
    glDeleteShader(vertexShader);
    glDeleteShader(fragmentShader);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        glDeleteProgram(program);
        throw PlatformError("cannot set up WebGL 2: the program does not link");
    }
    return program;
}

// Set by the canvas' webglcontextlost event, which arrives while the driver yields.
bool contextLost = false;

EM_BOOL OnContextLost(int /*eventType*/, const void* /*reserved*/, void* /*userData*/) {
    contextLost = true;
    return EM_TRUE;
}

class WebGlDriver final : public RenderDriver {
public:
    WebGlDriver(int width, int height);
    ~WebGlDriver() override;
    WebGlDriver(const WebGlDriver&) = delete;
    WebGlDriver& operator=(const WebGlDriver&) = delete;

    int CreateTexture(const RgbaImage& image) override;
    void Clear() override;
    void Present() override;
    void DrawQuad(int texture, const ScreenQuad& quad, Rgb8 colour, int blend) override;
    RgbaImage ReadBackBuffer() override;
    RendererInfo Describe() const override { return DescribeWebGL2Context(); }
    void ResetDeviceState() override;

private:
    void ApplyBlendState(int mode);
    void WarmUp();
    void ThrowIfLost() const {
        if (contextLost || emscripten_is_webgl_context_lost(emscripten_webgl_get_current_context()))
            throw PlatformError("the WebGL 2 context was lost");
    }

    int width_;
    int height_;
    GLint maxTextureSize_ = 0;
    GLuint programs_[2] = {0, 0};  // plain, masked
    GLuint vertexArray_ = 0;
    GLuint vertexBuffer_ = 0;
    int nextSlot_ = 0;
    std::vector<GLuint> textures_;
    DrawStateFilter filter_{false};
};

WebGlDriver::WebGlDriver(int width, int height) : width_(width), height_(height) {
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize_);
    programs_[0] = LinkProgram(false);
    programs_[1] = LinkProgram(true);
    for (const GLuint program : programs_) {
        glUseProgram(program);
        glUniform2f(glGetUniformLocation(program, "toClip"), 2.0f / static_cast<float>(width_),
                    2.0f / static_cast<float>(height_));
        glUniform1i(glGetUniformLocation(program, "image"), 0);
    }
    glGenVertexArrays(1, &vertexArray_);
    glGenBuffers(1, &vertexBuffer_);
    glBindVertexArray(vertexArray_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(WebGlVertex) * 4 * kRingQuads), nullptr,
                 GL_DYNAMIC_DRAW);
    constexpr auto stride = static_cast<GLsizei>(sizeof(WebGlVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(WebGlVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(WebGlVertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(WebGlVertex, colour)));
    emscripten_set_webglcontextlost_callback("#canvas", nullptr, true, OnContextLost);
    ResetDeviceState();
    WarmUp();
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) throw PlatformError("cannot set up WebGL 2: " + GlErrorText(error));
}

WebGlDriver::~WebGlDriver() {
    emscripten_set_webglcontextlost_callback("#canvas", nullptr, true, nullptr);
    if (!textures_.empty()) glDeleteTextures(static_cast<GLsizei>(textures_.size()), textures_.data());
    glDeleteBuffers(1, &vertexBuffer_);
    glDeleteVertexArrays(1, &vertexArray_);
    for (const GLuint program : programs_) glDeleteProgram(program);
}

// Browsers compile a draw's shaders and blend state for the device at the first draw that uses them
// (SwiftShader: tens of milliseconds each), which would fall into the first frames of the first ramp
// that meets each mode. One zero-size draw per mode, waited for, does it before the run.
void WebGlDriver::WarmUp() {
    for (int mode = BLEND_MASK; mode <= BLEND_MULTIPLY; ++mode) {
        ApplyBlendState(mode);
        glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    }
    std::uint8_t pixel[4];
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    glClear(GL_COLOR_BUFFER_BIT);
    ResetDeviceState();
}

void WebGlDriver::ResetDeviceState() {
    glViewport(0, 0, width_, height_);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DITHER);
    glDisable(GL_BLEND);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vertexArray_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    filter_.ForgetDeviceState();
}

int WebGlDriver::CreateTexture(const RgbaImage& image) {
    CheckTextureImage(image, TextureLimit{GraphicsDriver::WebGL2, maxTextureSize_, maxTextureSize_});
    while (glGetError() != GL_NO_ERROR) {
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.pixels.data());
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        glDeleteTextures(1, &name);
        filter_.TextureBound(kUnknownDrawState);
        const char* reason = error == GL_OUT_OF_MEMORY ? "out of memory" : "refused by WebGL 2";
        throw TextureError(image, std::string(reason) + " (" + GlErrorText(error) + ")");
    }
    textures_.push_back(name);
    const int index = static_cast<int>(textures_.size()) - 1;
    filter_.TextureBound(index);
    return index;
}

void WebGlDriver::Clear() {
    glClear(GL_COLOR_BUFFER_BIT);
    filter_.NewFrame();
}

void WebGlDriver::Present() {
    // One pixel read back waits for the frame's draws: frames cannot pile up in the browser's queue.
    std::uint8_t pixel[4];
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    YieldToBrowser();
    ThrowIfLost();
}

void WebGlDriver::DrawQuad(int texture, const ScreenQuad& quad, Rgb8 colour, int blend) {
    const QuadStates states = filter_.Next(texture, blend);
    if (states.bindTexture) glBindTexture(GL_TEXTURE_2D, textures_[static_cast<std::size_t>(texture)]);
    if (states.setBlendState) ApplyBlendState(states.blendState);
    std::array<WebGlVertex, 4> vertices;
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const QuadVertex& corner = quad.corner[i];
        vertices[i] = {corner.x, corner.y, corner.u, corner.v, {colour.r, colour.g, colour.b, 255}};
    }
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(sizeof(vertices)) * nextSlot_,
                    static_cast<GLsizeiptr>(sizeof(vertices)), vertices.data());
    // Corners in order round the quad: a fan of two triangles.
    glDrawArrays(GL_TRIANGLE_FAN, nextSlot_ * 4, 4);
    nextSlot_ = nextSlot_ + 1 == kRingQuads ? 0 : nextSlot_ + 1;
}

void WebGlDriver::ApplyBlendState(int mode) {
    const BlendDescription& state = kBlendStates[mode];
    glUseProgram(programs_[state.alphaTest ? 1 : 0]);
    if (state.blend) {
        glEnable(GL_BLEND);
        glBlendFunc(BlendFactorIn(kWebGlBlendFactors, state.source),
                    BlendFactorIn(kWebGlBlendFactors, state.destination));
    } else {
        glDisable(GL_BLEND);
    }
}

RgbaImage WebGlDriver::ReadBackBuffer() {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return ImageFromBackBuffer(pixels.data(), width_, height_, static_cast<std::ptrdiff_t>(width_) * 4,
                               PixelBytes::Rgba, RowOrder::BottomUp);
}

// The unmasked strings of WEBGL_debug_renderer_info, where the browser offers the extension; an empty
// string where it does not.
EM_JS(char*, spritebench_webgl_unmasked, (int renderer), {
    const gl = GL.currentContext && GL.currentContext.GLctx;
    const info = gl && gl.getExtension("WEBGL_debug_renderer_info");
    const text = info ? String(gl.getParameter(renderer ? info.UNMASKED_RENDERER_WEBGL : info.UNMASKED_VENDOR_WEBGL)) : "";
    const size = lengthBytesUTF8(text) + 1;
    const copy = _malloc(size);
    stringToUTF8(text, copy, size);
    return copy;
});

std::string Unmasked(bool renderer) {
    char* text = spritebench_webgl_unmasked(renderer ? 1 : 0);
    std::string value = text != nullptr ? text : "";
    std::free(text);
    return value;
}

}  // namespace

RendererInfo DescribeWebGL2Context() {
    const auto text = [](GLenum name) {
        const auto* value = reinterpret_cast<const char*>(glGetString(name));
        return value != nullptr ? std::string(value) : std::string();
    };
    RendererInfo info;
    info.api = GraphicsDriverName(GraphicsDriver::WebGL2);
    info.vendor = Unmasked(false);
    if (info.vendor.empty()) info.vendor = text(GL_VENDOR);
    info.renderer = Unmasked(true);
    if (info.renderer.empty()) info.renderer = text(GL_RENDERER);
    info.version = text(GL_VERSION);
    return info;
}

std::unique_ptr<RenderDriver> CreateWebGL2Driver(int width, int height) {
    return std::make_unique<WebGlDriver>(width, height);
}

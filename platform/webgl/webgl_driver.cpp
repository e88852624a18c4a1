// WebGL 2 driver: per quad one uniform upload and one drawArrays of four vertices made from it, behind
// the shared state filter, so that only a texture or blend state that changed is sent. (A vertex
// buffer written per quad costs about 25 us a call in Chromium, which copies the buffer aside while a
// queued draw still reads it; a uniform array costs a fraction of that.) WebGL 2 has no dual-source blending
// here, so every mode has its own state, and the masked mode its own program that discards texels
// below 128/255. Each Present reads one pixel back: Chromium queues WebGL frames for seconds
// otherwise (glFinish does not wait there), and a benchmark's frame must be drawn when it ends.
#include "platform/webgl/webgl_driver.h"

#include <GLES3/gl3.h>
#include <emscripten.h>
#include <emscripten/html5.h>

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

constexpr BlendFactorRow<GLenum> WEB_GL_BLEND_FACTORS[] = {
    {BlendFactor::Zero, GL_ZERO},
    {BlendFactor::One, GL_ONE},
    {BlendFactor::SourceAlpha, GL_SRC_ALPHA},
    {BlendFactor::OneMinusSourceAlpha, GL_ONE_MINUS_SRC_ALPHA},
    {BlendFactor::DestinationColour, GL_DST_COLOR},
    // No mode of this driver takes the dual-source state (its filter has none).
    {BlendFactor::SecondSourceColour, GL_ZERO},
};
static_assert(FollowsBlendFactors(WEB_GL_BLEND_FACTORS), "one GL factor per BlendFactor, in enum order");

// The quad, as DrawQuad uploads it (QUAD_VECTORS vec4s):
//   quad[0]  corners 0 and 1 (top-left, top-right), screen pixels
//   quad[1]  corners 3 and 2 (bottom-left, bottom-right)
//   quad[2]  the map from screen to texels, texel = (quad[2].xy . p, quad[2].zw . p) + quad[3].xy
//   quad[3]  xy: that map's origin
//   quad[4]  rgb: the colour, 0..1
// The vertex shader places corner gl_VertexID of a strip of two triangles (corners 0, 1, 3, 2), each
// moved outward along both its edges, screen pixels to clip space, y down. The strip's edges lie
// kWidening pixels outside the quad's: rasterisers snap corners to 1/16 pixel or finer (OpenGL ES
// 3.0's 4 sub-pixel bits), moving them 1/32 at most, so every pixel centre inside the quad stays
// inside the strip; and less than half a pixel, so that a quad on whole pixels gets no fragment more
// than it covers (others a row or column at most per edge). For the fragment shader it finds the
// corners' turning sense (+1, -1, or 0 for a quad of no area) and which edges take a pixel centre
// that lies exactly on them: with the inside on the right-hand side (y down), a top edge runs
// rightward and a left edge upward.
constexpr int QUAD_VECTORS = 5;
constexpr const char* VERTEX_SHADER = R"(#version 300 es
uniform vec2 toClip;
uniform vec4 quad[5];
const float kWidening = 0.125;
flat out float sense;
flat out vec4 takesCentres;  // per edge 0-1, 1-2, 2-3, 3-0: 1 where a centre on it is inside
float Cross(vec2 a, vec2 b) {
    return a.x * b.y - a.y * b.x;
}
float TakesCentres(vec2 from, vec2 to) {
    vec2 d = sense * (to - from);
    return sense != 0.0 && ((d.y == 0.0 && d.x > 0.0) || d.y < 0.0) ? 1.0 : 0.0;
}
void main() {
    vec2 c0 = quad[0].xy, c1 = quad[0].zw, c3 = quad[1].xy, c2 = quad[1].zw;
    sense = sign(Cross(c1 - c0, c2 - c0) + Cross(c2 - c0, c3 - c0));
    takesCentres =
        vec4(TakesCentres(c0, c1), TakesCentres(c1, c2), TakesCentres(c2, c3), TakesCentres(c3, c0));
    // Moving an edge kWidening outward moves the corners along the other edge by this share of it.
    vec2 a = c1 - c0, b = c3 - c0;
    float area = abs(Cross(a, b));
    vec2 share = area > 0.0 ? kWidening * vec2(length(b), length(a)) / area : vec2(0.0);
    vec4 pair = quad[gl_VertexID / 2];
    vec2 corner = (gl_VertexID % 2 == 0) ? pair.xy : pair.zw;
    vec2 outward = vec2(gl_VertexID % 2 == 0 ? -1.0 : 1.0, gl_VertexID < 2 ? -1.0 : 1.0);
    vec2 position = corner + outward.x * share.x * a + outward.y * share.y * b;
    gl_Position = vec4(position.x * toClip.x - 1.0, 1.0 - position.y * toClip.y, 0.0, 1.0);
}
)";

// Which pixels the quad covers is decided here, not by the rasteriser: the strip drawn is the quad
// widened a little, and a fragment is kept when its centre is inside all four edges, one on a top or
// left edge counting as inside. Rasterisers snap corners to their sub-pixel grid (SwiftShader's is
// 1/16 pixel: an edge 0.01 past a centre lands on it) and break ties on horizontal edges in their own
// framebuffer's orientation, which for WebGL's drawing buffer is the bottom of the screen. An edge
// function of the corners as given, in single precision, is exact for edges along the axes.
// The texel under the pixel centre, found from the centre itself through the quad's map rather than
// from interpolated texture coordinates: the rasteriser's interpolation lands a centre that lies
// exactly on a texel boundary on either side of it, and the rule is the texel at or after it (nearest
// sampling). Clamped to the image's edge. Its colour times the quad's, its alpha alone, rounded to a
// whole 8-bit value as every other driver's modulation is (the blender then rounds once more, as
// theirs do). The masked program drops texels whose alpha is below 128/255: 127/255 < 0.5 <= 128/255.
constexpr const char* FRAGMENT_SHADER = R"(#version 300 es
precision highp float;
precision highp int;
uniform sampler2D image;
uniform float screenHeight;
uniform vec4 quad[5];
flat in float sense;
flat in vec4 takesCentres;
out vec4 fragment;
float Edge(vec2 a, vec2 b, vec2 p) {
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}
void main() {
    // The drawing buffer's rows run upward; the screen's downward.
    vec2 centre = vec2(gl_FragCoord.x, screenHeight - gl_FragCoord.y);
    vec2 c0 = quad[0].xy, c1 = quad[0].zw, c3 = quad[1].xy, c2 = quad[1].zw;
    vec4 inside = sense * vec4(Edge(c0, c1, centre), Edge(c1, c2, centre), Edge(c2, c3, centre),
                                   Edge(c3, c0, centre));
    // Kept where each edge has the centre inside (sign 1) or on it and takes it (sign 0, flag 1).
    if (any(lessThan(sign(inside) + takesCentres, vec4(1.0)))) discard;
    vec2 at = quad[3].xy + vec2(dot(quad[2].xy, centre), dot(quad[2].zw, centre));
    vec3 tint = quad[4].rgb;
    ivec2 size = textureSize(image, 0);
    vec4 texel = texelFetch(image, clamp(ivec2(floor(at)), ivec2(0), size - 1), 0);
#ifdef MASKED
    if (texel.a < 0.5) discard;
#endif
    vec3 product = floor(texel.rgb * 255.0 + 0.5) * floor(tint * 255.0 + 0.5);
    fragment = vec4(floor((product + 127.0) / 255.0) / 255.0, texel.a);
}
)";

// The map of a quad (a parallelogram: corners 0, 1 and 3 fix it) from screen to texels of a texture
// of width x height. A quad of no area covers no pixel centre: any map does.
void ScreenToTexels(const ScreenQuad& quad, int width, int height, float toTexels[4], float origin[2]) {
    const QuadVertex& c0 = quad.corner[0];
    const QuadVertex& c1 = quad.corner[1];
    const QuadVertex& c3 = quad.corner[3];
    // p = c0 + s * (c1 - c0) + t * (c3 - c0); u runs with s, v with t.
    const double ax = c1.x - c0.x, ay = c1.y - c0.y, bx = c3.x - c0.x, by = c3.y - c0.y;
    const double det = ax * by - bx * ay;
    if (det == 0.0) {
        toTexels[0] = toTexels[1] = toTexels[2] = toTexels[3] = 0.0f;
        origin[0] = origin[1] = 0.0f;
        return;
    }
    // s = ( by * dx - bx * dy) / det, t = (-ay * dx + ax * dy) / det, with d = p - c0.
    const double du = (static_cast<double>(c1.u) - c0.u) * width;
    const double dv = (static_cast<double>(c3.v) - c0.v) * height;
    const double sx = by / det, sy = -bx / det, tx = -ay / det, ty = ax / det;
    toTexels[0] = static_cast<float>(du * sx);
    toTexels[1] = static_cast<float>(du * sy);
    toTexels[2] = static_cast<float>(dv * tx);
    toTexels[3] = static_cast<float>(dv * ty);
    origin[0] = static_cast<float>(c0.u * static_cast<double>(width) - du * (sx * c0.x + sy * c0.y));
    origin[1] = static_cast<float>(c0.v * static_cast<double>(height) - dv * (tx * c0.x + ty * c0.y));
}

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
    std::string fragment = FRAGMENT_SHADER;
    if (masked) fragment.insert(fragment.find('\n') + 1, "#define MASKED\n");
    const GLuint vertexShader = CompileShader(GL_VERTEX_SHADER, VERTEX_SHADER);
    const GLuint fragmentShader = CompileShader(GL_FRAGMENT_SHADER, fragment);
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertexShader);
    glAttachShader(program, fragmentShader);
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
    GLuint programs_[2] = {0, 0};     // plain, masked
    GLint quadUniforms_[2] = {0, 0};  // each program's quad[]
    GLint quadUniform_ = -1;          // the current program's
    GLuint vertexArray_ = 0;          // holds no attribute: the vertices come from quad[]
    struct TextureSize {
        int width, height;
    };
    std::vector<GLuint> textures_;
    std::vector<TextureSize> textureSizes_;
    DrawStateFilter filter_{false};
};

WebGlDriver::WebGlDriver(int width, int height) : width_(width), height_(height) {
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize_);
    programs_[0] = LinkProgram(false);
    programs_[1] = LinkProgram(true);
    for (int i = 0; i < 2; ++i) {
        const GLuint program = programs_[i];
        quadUniforms_[i] = glGetUniformLocation(program, "quad");
        glUseProgram(program);
        glUniform2f(glGetUniformLocation(program, "toClip"), 2.0f / static_cast<float>(width_),
                    2.0f / static_cast<float>(height_));
        glUniform1i(glGetUniformLocation(program, "image"), 0);
        glUniform1f(glGetUniformLocation(program, "screenHeight"), static_cast<float>(height_));
    }
    glGenVertexArrays(1, &vertexArray_);
    emscripten_set_webglcontextlost_callback("#canvas", nullptr, true, OnContextLost);
    ResetDeviceState();
    WarmUp();
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) throw PlatformError("cannot set up WebGL 2: " + GlErrorText(error));
}

WebGlDriver::~WebGlDriver() {
    emscripten_set_webglcontextlost_callback("#canvas", nullptr, true, nullptr);
    if (!textures_.empty()) glDeleteTextures(static_cast<GLsizei>(textures_.size()), textures_.data());
    glDeleteVertexArrays(1, &vertexArray_);
    for (const GLuint program : programs_) glDeleteProgram(program);
}

// Browsers compile a draw's shaders and blend state for the device at the first draw that uses them
// (SwiftShader: tens of milliseconds each), which would fall into the first frames of the first ramp
// that meets each mode. One zero-size draw per mode, waited for, does it before the run.
void WebGlDriver::WarmUp() {
    for (int mode = BLEND_MASK; mode <= BLEND_MULTIPLY; ++mode) {
        ApplyBlendState(mode);
        const float zero[QUAD_VECTORS * 4] = {};
        glUniform4fv(quadUniform_, QUAD_VECTORS, zero);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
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
        filter_.TextureBound(UNKNOWN_DRAW_STATE);
        const char* reason = error == GL_OUT_OF_MEMORY ? "out of memory" : "refused by WebGL 2";
        throw TextureError(image, std::string(reason) + " (" + GlErrorText(error) + ")");
    }
    textures_.push_back(name);
    textureSizes_.push_back({image.width, image.height});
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
    const TextureSize& size = textureSizes_[static_cast<std::size_t>(texture)];
    const QuadVertex* c = quad.corner;
    float values[QUAD_VECTORS * 4] = {c[0].x, c[0].y, c[1].x, c[1].y, c[3].x, c[3].y, c[2].x, c[2].y};
    ScreenToTexels(quad, size.width, size.height, &values[8], &values[12]);
    values[16] = static_cast<float>(colour.r) / 255.0f;
    values[17] = static_cast<float>(colour.g) / 255.0f;
    values[18] = static_cast<float>(colour.b) / 255.0f;
    glUniform4fv(quadUniform_, QUAD_VECTORS, values);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void WebGlDriver::ApplyBlendState(int mode) {
    const BlendDescription& state = BLEND_STATES[mode];
    const int program = state.alphaTest ? 1 : 0;
    glUseProgram(programs_[program]);
    quadUniform_ = quadUniforms_[program];
    if (state.blend) {
        glEnable(GL_BLEND);
        glBlendFunc(BlendFactorIn(WEB_GL_BLEND_FACTORS, state.source),
                    BlendFactorIn(WEB_GL_BLEND_FACTORS, state.destination));
    } else {
        glDisable(GL_BLEND);
    }
}

RgbaImage WebGlDriver::ReadBackBuffer() {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) *
                                     4);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return ImageFromBackBuffer(pixels.data(), width_, height_, static_cast<std::ptrdiff_t>(width_) * 4,
                               PixelBytes::Rgba, RowOrder::BottomUp);
}

// The unmasked strings of WEBGL_debug_renderer_info, where the browser offers the extension; an empty
// string where it does not.
// clang-format off
EM_JS(char*, spritebench_webgl_unmasked, (int renderer), {
    const gl = GL.currentContext && GL.currentContext.GLctx;
    const info = gl && gl.getExtension("WEBGL_debug_renderer_info");
    const text = info ? String(gl.getParameter(renderer ? info.UNMASKED_RENDERER_WEBGL : info.UNMASKED_VENDOR_WEBGL)) : "";
    const size = lengthBytesUTF8(text) + 1;
    const copy = _malloc(size);
    stringToUTF8(text, copy, size);
    return copy;
});
// clang-format on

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

// The dual-source blend program: its GLSL built from the weight table, the entry points it needs, and
// the checks that decide at start-up whether a context can run it.
#include "platform/gl/gl_dual_source_blend.h"

#include <cstdio>
#include <iterator>
#include <vector>

#include "platform/platform.h"

namespace {

// Every entry point the program needs beyond GL 1.1, loaded by name.
struct GlShaderApi {
    // The pointers stay null until GlLoadShaderApi fills them, so call through this table only
    // after that function has returned true.
    GlCreateShaderProc createShader = nullptr;
    GlShaderSourceProc shaderSource = nullptr;
    GlCompileShaderProc compileShader = nullptr;
    GlGetShaderivProc getShaderiv = nullptr;
    GlGetShaderInfoLogProc getShaderInfoLog = nullptr;
    GlDeleteShaderProc deleteShader = nullptr;
    GlCreateProgramProc createProgram = nullptr;
    GlAttachShaderProc attachShader = nullptr;
    // This entry point arrives with dual-source blending itself; the others in this table date
    // from OpenGL 2.0.
    GlBindFragDataLocationIndexedProc bindFragDataLocationIndexed = nullptr;
    GlLinkProgramProc linkProgram = nullptr;
    GlGetProgramivProc getProgramiv = nullptr;
    GlGetProgramInfoLogProc getProgramInfoLog = nullptr;
    GlDeleteProgramProc deleteProgram = nullptr;
    GlUseProgramProc useProgram = nullptr;
    GlGetUniformLocationProc getUniformLocation = nullptr;
    GlUniform1iProc uniform1i = nullptr;
};

// Stores the entry point in proc, or its name in missing when the lookup fails. A successful
// lookup is no proof of support, since glXGetProcAddress may answer for unknown names, so Create
// checks the version and extension first.
template <typename Proc>
bool GlLoad(GlContext& gl, const char* name, Proc& proc, std::string& missing) {
    if (LoadGlProc(gl, name, proc)) return true;
    missing = name;
    return false;
}

// The && chain stops at the first failed lookup, so missing holds that one name and the later
// pointers stay null.
bool GlLoadShaderApi(GlContext& gl, GlShaderApi& api, std::string& missing) {
    return GlLoad(gl, "glCreateShader", api.createShader, missing) &&
           GlLoad(gl, "glShaderSource", api.shaderSource, missing) &&
           GlLoad(gl, "glCompileShader", api.compileShader, missing) &&
           GlLoad(gl, "glGetShaderiv", api.getShaderiv, missing) &&
           GlLoad(gl, "glGetShaderInfoLog", api.getShaderInfoLog, missing) &&
           GlLoad(gl, "glDeleteShader", api.deleteShader, missing) &&
           GlLoad(gl, "glCreateProgram", api.createProgram, missing) &&
           GlLoad(gl, "glAttachShader", api.attachShader, missing) &&
           GlLoad(gl, "glBindFragDataLocationIndexed", api.bindFragDataLocationIndexed, missing) &&
           GlLoad(gl, "glLinkProgram", api.linkProgram, missing) &&
           GlLoad(gl, "glGetProgramiv", api.getProgramiv, missing) &&
           GlLoad(gl, "glGetProgramInfoLog", api.getProgramInfoLog, missing) &&
           GlLoad(gl, "glDeleteProgram", api.deleteProgram, missing) &&
           GlLoad(gl, "glUseProgram", api.useProgram, missing) &&
           GlLoad(gl, "glGetUniformLocation", api.getUniformLocation, missing) &&
           GlLoad(gl, "glUniform1i", api.uniform1i, missing);
}

// Six fixed decimals give whole weights a fractional part too, so each value reads as a GLSL
// float: 1 becomes 1.000000 and -0.5 becomes -0.500000.
std::string GlFloatText(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", static_cast<double>(value));
    return text;
}

// "const vec<n> name[6] = vec<n>[6](vec<n>(...), ...);" from one group of table columns.
template <typename Columns>
std::string GlWeightArray(const char* type, const char* name, Columns columns) {
    // The array type is spelled on both sides because GLSL 1.30 fills an array through a
    // constructor, not a brace list.
    std::string text = std::string("const ") + type + " " + name + "[" +
                       std::to_string(DUAL_SOURCE_MODE_COUNT) + "] = " + type + "[" +
                       std::to_string(DUAL_SOURCE_MODE_COUNT) + "](";
    // Rows are written in table order, so a mode's number is also its index in the GLSL array.
    for (int mode = 0; mode < DUAL_SOURCE_MODE_COUNT; ++mode) {
        text += mode == 0 ? "\n    " : ",\n    ";
        text += type;
        text += "(";
        bool first = true;
        // The columns function must return as many values as type has components, three for a
        // vec3, or the shader will not compile.
        for (float value : columns(DUAL_SOURCE_WEIGHTS[mode])) {
            text += first ? "" : ", ";
            text += GlFloatText(value);
            first = false;
        }
        text += ")";
    }
    return text + ");\n";
}

// Returns a compiled shader that the caller must delete, or 0 with the reason in whyNot. On
// success whyNot is left as it was.
GLuint GlCompile(const GlShaderApi& api, GLenum type, const std::string& source, std::string& whyNot) {
    const GLuint shader = api.createShader(type);
    if (shader == 0) {
        whyNot = "glCreateShader failed";
        return 0;
    }
    const char* text = source.c_str();
    // The null length array tells GL that the string ends at its terminator. GL copies the text
    // during the call, so source need not outlive it.
    api.shaderSource(shader, 1, &text, nullptr);
    api.compileShader(shader);
    GLint compiled = GL_FALSE;
    api.getShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled == GL_TRUE) return shader;
    GLint length = 0;
    api.getShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The reported length counts the terminator. A length of 0 still gives one zero byte, so the
    // log then reads as an empty string.
    std::vector<char> log(static_cast<std::size_t>(length > 1 ? length : 1), '\0');
    api.getShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
    whyNot = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
    api.deleteShader(shader);
    return 0;
}

}  // namespace

// The column order here is a contract with the fragment shader, which reads the weights as x, y
// and z: constant, per-alpha and cut for the source; keep, keepPerAlpha and source for the
// destination.
std::string GlDualSourceVertexShader() {
    const auto sourceColumns = [](const DualSourceWeights& w) {
        return std::vector<float>{w.alphaConstant, w.alphaFromTexel, w.alphaCut};
    };
    const auto destinationColumns = [](const DualSourceWeights& w) {
        return std::vector<float>{w.keep, w.keepPerAlpha, w.source};
    };
    // The mode is rounded, not truncated, so an alpha byte of 3 arrives as 3/255, becomes 3.5 and
    // selects row 3. The flat outputs take one vertex's value for the whole primitive, so its
    // vertices should share one colour and mode.
    return "#version 130\n" + GlWeightArray("vec3", "kSourceWeights", sourceColumns) +
           GlWeightArray("vec3", "kDestinationWeights", destinationColumns) +
           "out vec2 texCoord;\n"
           "flat out vec3 tint;\n"
           "flat out vec3 sourceWeights;\n"
           "flat out vec3 destinationWeights;\n"
           "void main() {\n"
           "    gl_Position = ftransform();\n"
           "    texCoord = gl_MultiTexCoord0.xy;\n"
           "    tint = gl_Color.rgb;\n"
           // The colour's alpha byte is the mode code; anything outside the table draws as row 0.
           "    int mode = int(gl_Color.a * 255.0 + 0.5);\n"
           "    if (mode >= " +
           std::to_string(DUAL_SOURCE_MODE_COUNT) +
           ") mode = 0;\n"
           "    sourceWeights = kSourceWeights[mode];\n"
           "    destinationWeights = kDestinationWeights[mode];\n"
           "}\n";
}

// Kept to a few operations per fragment: on llvmpipe every one of them shows in the fill rate of
// large sprites. The products with the alpha and with the destination are left to the blender.
std::string GlDualSourceFragmentShader() {
    // The blender computes colour0.rgb * colour0.a + destination * colour1. With source weights
    // (0, 1, 0) and destination weights (1, -1, 0), a texel alpha of 0.25 gives colour0.a = 0.25
    // and colour1 = 0.75, which is ordinary alpha blending. The cut compares strictly, so an alpha
    // equal to it is still drawn.
    return "#version 130\n"
           "uniform sampler2D spriteTexture;\n"
           "in vec2 texCoord;\n"
           "flat in vec3 tint;\n"
           "flat in vec3 sourceWeights;\n"
           "flat in vec3 destinationWeights;\n"
           "out vec4 colour0;\n"
           "out vec4 colour1;\n"
           "void main() {\n"
           "    vec4 m = texture(spriteTexture, texCoord) * vec4(tint, 1.0);\n"
           "    if (m.a < sourceWeights.z) discard;\n"
           "    colour0 = vec4(m.rgb, sourceWeights.x + sourceWeights.y * m.a);\n"
           "    colour1 = vec4(destinationWeights.x + destinationWeights.y * m.a) + destinationWeights.z * "
           "m;\n"
           "}\n";
}

// The checks run from cheap to costly: version, entry points, the draw buffer limit, then
// compiling and linking. Each failure path frees what was built so far, and the caller's current
// program is restored before the result is returned.
std::unique_ptr<GlDualSourceBlend> GlDualSourceBlend::Create(GlContext& gl, std::string& whyNot) {
    const GlVersion version = ParseGlVersion(reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    // GLSL 1.30 comes with GL 3.0; the blend function's second source with GL 3.3 or the extension.
    if (!version.AtLeast(3, 3) && !(version.AtLeast(3, 0) && gl.HasExtension("GL_ARB_blend_func_extended"))) {
        whyNot = "needs OpenGL 3.3, or 3.0 with GL_ARB_blend_func_extended";
        return nullptr;
    }
    GlShaderApi api;
    std::string missing;
    if (!GlLoadShaderApi(gl, api, missing)) {
        whyNot = "no entry point " + missing;
        return nullptr;
    }
    // Errors left by earlier calls must go first, or the check after the query would blame this
    // context for them.
    GlDrainErrors();
    // Zero is kept if the query fails, which the check below also treats as unsupported.
    GLint dualSourceBuffers = 0;
    glGetIntegerv(GL_MAX_DUAL_SOURCE_DRAW_BUFFERS, &dualSourceBuffers);
    if (glGetError() != GL_NO_ERROR || dualSourceBuffers < 1) {
        whyNot = "no draw buffer takes two blend sources";
        return nullptr;
    }

    const GLuint vertex = GlCompile(api, GL_VERTEX_SHADER, GlDualSourceVertexShader(), whyNot);
    if (vertex == 0) {
        GlDrainErrors();
        return nullptr;
    }
    const GLuint fragment = GlCompile(api, GL_FRAGMENT_SHADER, GlDualSourceFragmentShader(), whyNot);
    if (fragment == 0) {
        // No program holds the vertex shader yet, so it has to be deleted by hand here.
        api.deleteShader(vertex);
        GlDrainErrors();
        return nullptr;
    }
    const GLuint program = api.createProgram();
    api.attachShader(program, vertex);
    api.attachShader(program, fragment);
    // Both outputs go to draw buffer 0: colour0 as the first blend source, colour1 as the second.
    api.bindFragDataLocationIndexed(program, 0, 0, "colour0");
    api.bindFragDataLocationIndexed(program, 0, 1, "colour1");
    // Output bindings take effect only at link time, so both had to be made before this call.
    api.linkProgram(program);
    // The program keeps what it needs; the shader objects go when it does.
    api.deleteShader(vertex);
    api.deleteShader(fragment);
    GLint linked = GL_FALSE;
    api.getProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        GLint length = 0;
        api.getProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> log(static_cast<std::size_t>(length > 1 ? length : 1), '\0');
        api.getProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, log.data());
        whyNot = std::string("cannot link the blend program: ") + log.data();
        api.deleteProgram(program);
        GlDrainErrors();
        return nullptr;
    }

    // glUniform1i acts on the current program, so the new one is bound for a moment and the
    // caller's is put back afterwards.
    GLint previous = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
    api.useProgram(program);
    // The sampler reads texture unit 0, so sprites must be bound there while this program draws.
    api.uniform1i(api.getUniformLocation(program, "spriteTexture"), 0);
    api.useProgram(static_cast<GLuint>(previous));
    // GL keeps an error until it is read, so this one check also covers the compile, attach and
    // link calls above.
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        whyNot = "setting up the blend program raised GL error " + std::to_string(error);
        api.deleteProgram(program);
        GlDrainErrors();
        return nullptr;
    }

    // The constructor is private, which std::make_unique cannot reach.
    std::unique_ptr<GlDualSourceBlend> blend(new GlDualSourceBlend());
    blend->program_ = program;
    blend->useProgram_ = api.useProgram;
    blend->deleteProgram_ = api.deleteProgram;
    return blend;
}

// The context that made the program must still be current here, because the deletion is a GL call.
GlDualSourceBlend::~GlDualSourceBlend() {
    if (program_ != 0) deleteProgram_(program_);
}

// A caller that switches blend or alpha-test state afterwards must call this again before drawing
// with the program.
void GlDualSourceBlend::Apply() const {
    useProgram_(program_);
    GlApplyBlendState(BLEND_STATES[DUAL_SOURCE_BLEND_STATE]);
}

void GlDualSourceBlend::Release() const {
    useProgram_(0);
}

// The OpenGL driver over GL entry points that count their calls and do nothing else: the GL 1.1
// functions the driver links are defined here (this library replaces the system's GL), and a context
// hands out counting versions of the entry points the driver loads by name. Queries answer as Mesa's
// llvmpipe does (GL 4.5 compatibility), so the driver takes the paths it takes there: clip control and
// the dual-source blend program.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "perf/counted/counted_driver.h"
#include "platform/gl/gl_api.h"
#include "platform/gl/gl_driver.h"

namespace {

// One counter per entry point: a shared one would chain every call of a quad through one memory
// location, and the chain, not the driver, would set the pace.
enum GlEntry {
    // The buffer swap goes through the context and is no GL function, yet it has a slot here and
    // so counts in ApiCalls().
    kSwapBuffers,
    kGlAlphaFunc,
    kGlBegin,
    kGlBindTexture,
    kGlBlendFunc,
    kGlClear,
    kGlClearColor,
    kGlColor4ub,
    kGlDeleteTextures,
    kGlDisable,
    kGlDrawBuffer,
    kGlEnable,
    kGlEnd,
    kGlGenTextures,
    kGlGetError,
    kGlGetIntegerv,
    kGlGetString,
    kGlLoadIdentity,
    kGlMatrixMode,
    kGlOrtho,
    kGlPixelStorei,
    kGlReadBuffer,
    kGlReadPixels,
    kGlShadeModel,
    kGlTexCoord2f,
    kGlTexEnvi,
    kGlTexImage2D,
    kGlTexParameteri,
    kGlVertex2f,
    kGlViewport,
    kGlClipControl,
    kGlCreateShader,
    kGlShaderSource,
    kGlCompileShader,
    kGlGetShaderiv,
    kGlGetShaderInfoLog,
    kGlDeleteShader,
    kGlCreateProgram,
    kGlAttachShader,
    kGlLinkProgram,
    kGlGetProgramiv,
    kGlGetProgramInfoLog,
    kGlDeleteProgram,
    kGlUseProgram,
    kGlGetUniformLocation,
    kGlUniform1i,
    kGlBindFragDataLocationIndexed,
    // Must stay last, as it sizes glCalls.
    kGlEntryCount
};
// Never reset, and incremented without atomics: the totals are right only while one thread at a
// time calls in.
std::int64_t glCalls[kGlEntryCount] = {};
// Textures, shaders and programs draw from this one sequence. It starts at 1 because GL uses 0 for
// no object and for a failed create. Two textures followed by a shader get 1, 2 and 3; deleted
// names are not used again.
GLuint nextName = 1;

// The viewport glGetIntegerv reports. It is fixed: glViewport counts its call and stores nothing.
constexpr GLint kCountedWidth = 800;
constexpr GLint kCountedHeight = 600;

void APIENTRY CountedClipControl(GLenum, GLenum) {
    ++glCalls[kGlClipControl];
}
GLuint APIENTRY CountedCreateShader(GLenum) {
    ++glCalls[kGlCreateShader];
    return nextName++;
}
void APIENTRY CountedShaderSource(GLuint, GLsizei, const char* const*, const GLint*) {
    ++glCalls[kGlShaderSource];
}
void APIENTRY CountedCompileShader(GLuint) {
    ++glCalls[kGlCompileShader];
}
// Any query but the compile status gives 0, the log length among them.
void APIENTRY CountedGetShaderiv(GLuint, GLenum name, GLint* value) {
    ++glCalls[kGlGetShaderiv];
    *value = name == GL_COMPILE_STATUS ? GL_TRUE : 0;
}
// Every shader compiles and every program links: their logs are empty.
void EmptyLog(GLsizei size, GLsizei* length, char* log) {
    // GL lets a caller pass a null length, and with a size of 0 there is no room even for the
    // terminator, so each write has its own guard.
    if (length != nullptr) *length = 0;
    if (size > 0) log[0] = '\0';
}
void APIENTRY CountedGetShaderInfoLog(GLuint, GLsizei size, GLsizei* length, char* log) {
    ++glCalls[kGlGetShaderInfoLog];
    EmptyLog(size, length, log);
}
void APIENTRY CountedDeleteShader(GLuint) {
    ++glCalls[kGlDeleteShader];
}
GLuint APIENTRY CountedCreateProgram() {
    ++glCalls[kGlCreateProgram];
    return nextName++;
}
void APIENTRY CountedAttachShader(GLuint, GLuint) {
    ++glCalls[kGlAttachShader];
}
void APIENTRY CountedLinkProgram(GLuint) {
    ++glCalls[kGlLinkProgram];
}
void APIENTRY CountedGetProgramiv(GLuint, GLenum name, GLint* value) {
    ++glCalls[kGlGetProgramiv];
    *value = name == GL_LINK_STATUS ? GL_TRUE : 0;
}
void APIENTRY CountedGetProgramInfoLog(GLuint, GLsizei size, GLsizei* length, char* log) {
    ++glCalls[kGlGetProgramInfoLog];
    EmptyLog(size, length, log);
}
void APIENTRY CountedDeleteProgram(GLuint) {
    ++glCalls[kGlDeleteProgram];
}
void APIENTRY CountedUseProgram(GLuint) {
    ++glCalls[kGlUseProgram];
}
// Any uniform name is found, at location 0. A result of -1 would tell the caller that the uniform
// does not exist.
GLint APIENTRY CountedGetUniformLocation(GLuint, const char*) {
    ++glCalls[kGlGetUniformLocation];
    return 0;
}
void APIENTRY CountedUniform1i(GLint, GLint) {
    ++glCalls[kGlUniform1i];
}
void APIENTRY CountedBindFragDataLocationIndexed(GLuint, GLuint, GLuint, const char*) {
    ++glCalls[kGlBindFragDataLocationIndexed];
}

// The name is a string_view so that comparing it with the const char* asked for compares
// characters, not addresses.
struct NamedProc {
    std::string_view name;
    void* proc;
};

// A template because each entry point has its own function type, while the table needs them all as
// void*. The caller must cast back to the exact type before calling.
template <typename Proc>
void* AsPointer(Proc proc) {
    return reinterpret_cast<void*>(proc);
}

// Serving one more function takes three additions: an enumerator, a counting function and a row
// here. The name must match what the driver asks for to the letter.
const NamedProc kLoadedProcs[] = {
    {"glClipControl", AsPointer(CountedClipControl)},
    {"glCreateShader", AsPointer(CountedCreateShader)},
    {"glShaderSource", AsPointer(CountedShaderSource)},
    {"glCompileShader", AsPointer(CountedCompileShader)},
    {"glGetShaderiv", AsPointer(CountedGetShaderiv)},
    {"glGetShaderInfoLog", AsPointer(CountedGetShaderInfoLog)},
    {"glDeleteShader", AsPointer(CountedDeleteShader)},
    {"glCreateProgram", AsPointer(CountedCreateProgram)},
    {"glAttachShader", AsPointer(CountedAttachShader)},
    {"glLinkProgram", AsPointer(CountedLinkProgram)},
    {"glGetProgramiv", AsPointer(CountedGetProgramiv)},
    {"glGetProgramInfoLog", AsPointer(CountedGetProgramInfoLog)},
    {"glDeleteProgram", AsPointer(CountedDeleteProgram)},
    {"glUseProgram", AsPointer(CountedUseProgram)},
    {"glGetUniformLocation", AsPointer(CountedGetUniformLocation)},
    {"glUniform1i", AsPointer(CountedUniform1i)},
    {"glBindFragDataLocationIndexed", AsPointer(CountedBindFragDataLocationIndexed)},
};

std::int64_t TotalCalls() {
    std::int64_t total = 0;
    for (const std::int64_t calls : glCalls) total += calls;
    return total;
}

// Kept apart from glCalls, since a lookup is not a GL call: a name that is not found raises
// UnservedCalls() but leaves ApiCalls() as it was.
std::int64_t unservedProcs = 0;

class CountedGlContext final : public GlContext {
public:
    // A linear search by name. Successful lookups are not counted anywhere; a missing name returns
    // null, as a real loader does for a function it lacks.
    void* GetProcAddress(const char* name) override {
        for (const NamedProc& entry : kLoadedProcs)
            if (entry.name == name) return entry.proc;
        ++unservedProcs;
        return nullptr;
    }
    // GL 4.5 has everything the driver asks for by name.
    bool HasExtension(const char*) override { return true; }
    void SwapBuffers() override { ++glCalls[kSwapBuffers]; }
};

// Wraps the real OpenGL driver around the counting context. No window is opened, since the context
// needs none.
class CountedOpenGL final : public CountedDriver {
public:
    // start_ is read before CreateOpenGLDriver runs, so the driver's set-up calls fall inside
    // ApiCalls().
    CountedOpenGL() : start_(TotalCalls()), driver_(CreateOpenGLDriver(context_)) {}
    RenderDriver& Driver() override { return *driver_; }
    std::int64_t ApiCalls() const override { return TotalCalls() - start_; }
    std::int64_t UnservedCalls() const override { return unservedProcs - unservedStart_; }

private:
    std::int64_t start_;
    std::int64_t unservedStart_ = unservedProcs;
    // Declared before driver_ because the driver is created from it; in reverse order, the driver
    // is destroyed while the context still exists.
    CountedGlContext context_;
    std::unique_ptr<RenderDriver> driver_;
};

}  // namespace

std::unique_ptr<CountedDriver> OpenCountedOpenGL() {
    return std::make_unique<CountedOpenGL>();
}

// The GL 1.1 entry points the driver calls, as <GL/gl.h> declares them.
void APIENTRY glAlphaFunc(GLenum, GLclampf) {
    ++glCalls[kGlAlphaFunc];
}
// A quad sent as one glBegin, four glTexCoord2f, four glVertex2f and one glEnd adds 10 to the
// total. That glBegin and glEnd match is not checked.
void APIENTRY glBegin(GLenum) {
    ++glCalls[kGlBegin];
}
void APIENTRY glBindTexture(GLenum, GLuint) {
    ++glCalls[kGlBindTexture];
}
void APIENTRY glBlendFunc(GLenum, GLenum) {
    ++glCalls[kGlBlendFunc];
}
void APIENTRY glClear(GLbitfield) {
    ++glCalls[kGlClear];
}
void APIENTRY glClearColor(GLclampf, GLclampf, GLclampf, GLclampf) {
    ++glCalls[kGlClearColor];
}
void APIENTRY glColor4ub(GLubyte, GLubyte, GLubyte, GLubyte) {
    ++glCalls[kGlColor4ub];
}
void APIENTRY glDeleteTextures(GLsizei, const GLuint*) {
    ++glCalls[kGlDeleteTextures];
}
void APIENTRY glDisable(GLenum) {
    ++glCalls[kGlDisable];
}
void APIENTRY glDrawBuffer(GLenum) {
    ++glCalls[kGlDrawBuffer];
}
void APIENTRY glEnable(GLenum) {
    ++glCalls[kGlEnable];
}
void APIENTRY glEnd() {
    ++glCalls[kGlEnd];
}
// Has to write real, distinct names, because the caller goes on to use them. A count of 0 writes
// nothing.
void APIENTRY glGenTextures(GLsizei count, GLuint* names) {
    ++glCalls[kGlGenTextures];
    for (GLsizei i = 0; i < count; ++i) names[i] = nextName++;
}
// A loop that reads errors until none is left ends after one call.
GLenum APIENTRY glGetError() {
    ++glCalls[kGlGetError];
    return GL_NO_ERROR;
}
void APIENTRY glGetIntegerv(GLenum name, GLint* values) {
    ++glCalls[kGlGetIntegerv];
    // The viewport query fills four values, the others one. Any name not listed reads as 0, so a
    // limit the driver starts to query needs a case here.
    switch (name) {
        case GL_VIEWPORT:
            values[0] = values[1] = 0;
            values[2] = kCountedWidth;
            values[3] = kCountedHeight;
            break;
        case GL_MAX_TEXTURE_SIZE:
            values[0] = 16384;
            break;
        // A value of at least 1 says that dual-source blending is available.
        case GL_MAX_DUAL_SOURCE_DRAW_BUFFERS:
            values[0] = 1;
            break;
        default:
            values[0] = 0;
    }
}
const GLubyte* APIENTRY glGetString(GLenum name) {
    ++glCalls[kGlGetString];
    // The version text has to begin with the major and minor number, which is where GL puts them
    // for callers to parse. The strings are literals, so the pointer stays good for the life of
    // the process.
    const char* text = name == GL_VERSION    ? "4.5 (Compatibility Profile) counted calls"
                       : name == GL_VENDOR   ? "spritebench"
                       : name == GL_RENDERER ? "counted calls, nothing drawn"
                                             : "";
    return reinterpret_cast<const GLubyte*>(text);
}
void APIENTRY glLoadIdentity() {
    ++glCalls[kGlLoadIdentity];
}
void APIENTRY glMatrixMode(GLenum) {
    ++glCalls[kGlMatrixMode];
}
void APIENTRY glOrtho(GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble) {
    ++glCalls[kGlOrtho];
}
void APIENTRY glPixelStorei(GLenum, GLint) {
    ++glCalls[kGlPixelStorei];
}
void APIENTRY glReadBuffer(GLenum) {
    ++glCalls[kGlReadBuffer];
}
void APIENTRY glReadPixels(GLint, GLint, GLsizei width, GLsizei height, GLenum, GLenum, GLvoid* pixels) {
    ++glCalls[kGlReadPixels];
    // Clears the caller's buffer so that it never reads uninitialised memory. Four bytes per pixel
    // are assumed whatever the format and type: 800 by 600 clears 1920000 bytes, and the buffer
    // must hold that many. The factors are widened before the multiplication, which could overflow
    // an int.
    std::memset(pixels, 0, static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
}
void APIENTRY glShadeModel(GLenum) {
    ++glCalls[kGlShadeModel];
}
void APIENTRY glTexCoord2f(GLfloat, GLfloat) {
    ++glCalls[kGlTexCoord2f];
}
void APIENTRY glTexEnvi(GLenum, GLenum, GLint) {
    ++glCalls[kGlTexEnvi];
}
// The pixels are never read, so a texture upload costs the same whatever its size.
void APIENTRY glTexImage2D(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const GLvoid*) {
    ++glCalls[kGlTexImage2D];
}
void APIENTRY glTexParameteri(GLenum, GLenum, GLint) {
    ++glCalls[kGlTexParameteri];
}
void APIENTRY glVertex2f(GLfloat, GLfloat) {
    ++glCalls[kGlVertex2f];
}
void APIENTRY glViewport(GLint, GLint, GLsizei, GLsizei) {
    ++glCalls[kGlViewport];
}

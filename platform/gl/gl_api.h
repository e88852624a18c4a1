// The OpenGL headers as the GL driver and the GL windows need them, and small helpers over GL's
// string queries. Only GL 1.1 entry points are linked directly; anything newer is loaded by name.
#pragma once

// <GL/gl.h> on Windows declares its functions with WINGDIAPI/APIENTRY, which <windows.h> defines.
#if defined(_WIN32)
#include "platform/win32/windows_include.h"
#endif
#include <GL/gl.h>

#include "platform/gfx2d/blend_states.h"

// Windows' gl.h stops at GL 1.1; newer names are defined here as the GL registry numbers them.
#ifndef GL_CLAMP_TO_EDGE
#define GL_CLAMP_TO_EDGE 0x812F
#endif
#ifndef GL_UPPER_LEFT
#define GL_UPPER_LEFT 0x8CA2
#endif
#ifndef GL_NEGATIVE_ONE_TO_ONE
#define GL_NEGATIVE_ONE_TO_ONE 0x935E
#endif
// Shaders (GL 2.0) and dual-source blending (GL 3.3, ARB_blend_func_extended).
#ifndef GL_FRAGMENT_SHADER
#define GL_FRAGMENT_SHADER 0x8B30
#endif
#ifndef GL_VERTEX_SHADER
#define GL_VERTEX_SHADER 0x8B31
#endif
#ifndef GL_COMPILE_STATUS
#define GL_COMPILE_STATUS 0x8B81
#endif
#ifndef GL_LINK_STATUS
#define GL_LINK_STATUS 0x8B82
#endif
#ifndef GL_INFO_LOG_LENGTH
#define GL_INFO_LOG_LENGTH 0x8B84
#endif
#ifndef GL_CURRENT_PROGRAM
#define GL_CURRENT_PROGRAM 0x8B8D
#endif
#ifndef GL_SRC1_COLOR
#define GL_SRC1_COLOR 0x88F9
#endif
#ifndef GL_MAX_DUAL_SOURCE_DRAW_BUFFERS
#define GL_MAX_DUAL_SOURCE_DRAW_BUFFERS 0x88FC
#endif

// Entry points loaded through GlContext::GetProcAddress.
using GlClipControlProc = void(APIENTRY*)(GLenum origin, GLenum depth);  // GL 4.5, ARB_clip_control
// GL 2.0 shader objects (GLchar is char; Windows' gl.h does not name it).
using GlCreateShaderProc = GLuint(APIENTRY*)(GLenum type);
using GlShaderSourceProc = void(APIENTRY*)(GLuint shader, GLsizei count, const char* const* text,
                                           const GLint* length);
using GlCompileShaderProc = void(APIENTRY*)(GLuint shader);
using GlGetShaderivProc = void(APIENTRY*)(GLuint shader, GLenum name, GLint* value);
using GlGetShaderInfoLogProc = void(APIENTRY*)(GLuint shader, GLsizei size, GLsizei* length, char* log);
using GlDeleteShaderProc = void(APIENTRY*)(GLuint shader);
using GlCreateProgramProc = GLuint(APIENTRY*)();
using GlAttachShaderProc = void(APIENTRY*)(GLuint program, GLuint shader);
using GlLinkProgramProc = void(APIENTRY*)(GLuint program);
using GlGetProgramivProc = void(APIENTRY*)(GLuint program, GLenum name, GLint* value);
using GlGetProgramInfoLogProc = void(APIENTRY*)(GLuint program, GLsizei size, GLsizei* length, char* log);
using GlDeleteProgramProc = void(APIENTRY*)(GLuint program);
using GlUseProgramProc = void(APIENTRY*)(GLuint program);
using GlGetUniformLocationProc = GLint(APIENTRY*)(GLuint program, const char* name);
using GlUniform1iProc = void(APIENTRY*)(GLint location, GLint value);
// GL 3.3, ARB_blend_func_extended: which output feeds which blend source.
using GlBindFragDataLocationIndexedProc = void(APIENTRY*)(GLuint program, GLuint colorNumber, GLuint index,
                                                          const char* name);

struct GlVersion {
    int major = 0;
    int minor = 0;
    bool AtLeast(int wantMajor, int wantMinor) const {
        return major > wantMajor || (major == wantMajor && minor >= wantMinor);
    }
};

// True when name is one of the space-separated words of the list (a whole word, not a prefix).
// A null list or an empty name is never a match.
bool ExtensionListed(const char* list, const char* name);

// Drains the errors earlier calls left, so that the next glGetError is about what follows. Bounded:
// a lost context may report the same error for ever.
void GlDrainErrors();

// Sets a whole blend state on the fixed-function blender: blending on with its factors (the alpha
// channel takes the same ones) or off, and the alpha test on or off (its reference is fixed state).
void GlApplyBlendState(const BlendDescription& state);

// Reads "major.minor" from the start of a GL_VERSION string ("4.5 (Compatibility Profile) Mesa ...",
// "OpenGL ES 3.2 ..." is not a desktop GL and reads as 0.0). A null string reads as 0.0.
GlVersion ParseGlVersion(const char* version);

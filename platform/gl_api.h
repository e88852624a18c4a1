// The OpenGL headers as the GL driver and the GL windows need them, and small helpers over GL's
// string queries. Only GL 1.1 entry points are linked directly; anything newer is loaded by name.
#pragma once

// <GL/gl.h> on Windows declares its functions with WINGDIAPI/APIENTRY, which <windows.h> defines.
#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif
#include <GL/gl.h>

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

// Entry points loaded through GlContext::GetProcAddress.
using GlClipControlProc = void(APIENTRY*)(GLenum origin, GLenum depth);  // GL 4.5, ARB_clip_control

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

// Reads "major.minor" from the start of a GL_VERSION string ("4.5 (Compatibility Profile) Mesa ...",
// "OpenGL ES 3.2 ..." is not a desktop GL and reads as 0.0). A null string reads as 0.0.
GlVersion ParseGlVersion(const char* version);

// <windows.h> as every Windows file of the project includes it: without the min and max macros, which
// break std::min and std::max, and without the rarely used parts (WIN32_LEAN_AND_MEAN: no OLE, shell,
// sockets or multimedia headers; a file that needs one of them includes it itself). Include it
// before any header that brings <windows.h> in on its own (d3d9.h, GL/gl.h on Windows), so that the
// first inclusion, the one that counts, is this one.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

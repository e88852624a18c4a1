// A copy of the back buffer, in whatever layout the API hands it over, made into the RgbaImage that
// ReadBackBuffer returns: rows from the top, R, G, B, A bytes, and alpha 255, as the window is opaque
// whatever the blends left in the buffer's alpha channel.
#pragma once

#include <cstddef>

#include "platform/image/rgba_image.h"

// The order of a pixel's four bytes in memory; the fourth byte (alpha or unused) is not read.
enum class PixelBytes { Rgba, Bgra };
// Which row of the image comes first in memory.
enum class RowOrder { TopDown, BottomUp };

// `rowPitch` is the distance in bytes from one row's start to the next in memory (at least
// width * 4; APIs pad rows to their alignment).
RgbaImage ImageFromBackBuffer(const void* pixels, int width, int height, std::ptrdiff_t rowPitch,
                              PixelBytes bytes, RowOrder rows);

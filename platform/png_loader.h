// Sprite image loading: a PNG file decoded with libpng into 8-bit RGBA, with the masking rule
// (black is transparent in images without alpha) applied at load.
#pragma once

#include <string>

#include "platform/rgba_image.h"

// Largest image the loader accepts: at most this many pixels per side and in total, checked before
// anything is allocated, so a forged header cannot ask for gigabytes.
inline constexpr int kPngMaxSide = 16384;
inline constexpr long long kPngMaxPixels = 1LL << 26;

// Decodes the file at `path` into RGBA rows from the top. Samples are expanded to 8 bits (low-bit
// grey replicated, palette and tRNS expanded, grey copied to R, G and B) and 16-bit samples keep
// their high byte. No gamma, sBIT or background processing. Images without an alpha channel or
// tRNS get alpha 255, except that with IMAGE_MASKED in `flags` pixels whose R, G, B are all 0 get
// alpha 0; images with their own alpha keep it.
// Throws PlatformError whose message is only the reason (e.g. "not a PNG file"); the caller names
// the file. Nothing is written to stdout or stderr.
RgbaImage LoadPngImage(const std::string& path, int flags);

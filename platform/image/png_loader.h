// Sprite image loading: a PNG file decoded with libpng into 8-bit RGBA, with the masking rule
// (black is transparent in images without alpha) applied at load.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/image/rgba_image.h"

// Largest image the loader accepts: at most this many pixels per side and in total, checked before
// anything is allocated, so a forged header cannot ask for gigabytes.
inline constexpr int PNG_MAX_SIDE = 16384;
inline constexpr long long PNG_MAX_PIXELS = 1LL << 26;
// Most memory libpng may hold at once while decoding (its row and chunk buffers, not the image).
// The largest accepted image needs well under 1 MiB of it; chunks that ask for more are refused.
inline constexpr std::size_t PNG_MAX_DECODER_BYTES = std::size_t{32} << 20;

// Decodes the file at `path` into RGBA rows from the top. Samples are expanded to 8 bits (low-bit
// grey replicated, palette and tRNS expanded, grey copied to R, G and B) and 16-bit samples keep
// their high byte. No gamma, sBIT or background processing. Images without an alpha channel or
// tRNS get alpha 255, except that with IMAGE_MASKED in `flags` pixels whose R, G, B are all 0 get
// alpha 0; images with their own alpha keep it.
// Throws PlatformError whose message is only the reason (e.g. "not a PNG file"); the caller names
// the file. Nothing is written to stdout or stderr.
RgbaImage LoadPngImage(const std::string& path, int flags);

// The same decode from a PNG file's bytes already in memory (the fuzzer's entry, and for images
// that do not come from a file). Same rules and reasons as LoadPngImage: the bytes are treated as
// the file's contents, so no data is "file is empty" and data that stops early is "file is truncated".
RgbaImage DecodePngBytes(const std::uint8_t* data, std::size_t size, int flags);

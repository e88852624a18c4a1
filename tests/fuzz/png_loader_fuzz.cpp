// libFuzzer entry for the sprite image loader: every input goes through the real decode from
// memory, and a decoded image must be self-consistent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/platform.h"
#include "platform/platform_error.h"
#include "platform/image/png_loader.h"

namespace {

bool InLimits(const RgbaImage& image) {
    return image.width > 0 && image.height > 0 && image.width <= PNG_MAX_SIDE &&
           image.height <= PNG_MAX_SIDE &&
           static_cast<long long>(image.width) * image.height <= PNG_MAX_PIXELS &&
           image.pixels.size() == static_cast<std::size_t>(image.width) * image.height * 4;
}

// The mask may only turn opaque black (R, G, B = 0, alpha 255) transparent, and must do so either to
// every such pixel (an image without alpha) or to none (an image with its own alpha).
bool MaskRuleHolds(const RgbaImage& masked, const RgbaImage& plain) {
    if (masked.width != plain.width || masked.height != plain.height) return false;
    int keyed = 0, kept = 0;
    for (std::size_t i = 0; i < plain.pixels.size(); i += 4) {
        for (std::size_t c = 0; c < 3; ++c) {
            if (masked.pixels[i + c] != plain.pixels[i + c]) return false;
        }
        const bool opaqueBlack = plain.pixels[i] == 0 && plain.pixels[i + 1] == 0 &&
                                 plain.pixels[i + 2] == 0 && plain.pixels[i + 3] == 255;
        if (masked.pixels[i + 3] == plain.pixels[i + 3]) {
            kept += opaqueBlack ? 1 : 0;
        } else if (opaqueBlack && masked.pixels[i + 3] == 0) {
            ++keyed;
        } else {
            return false;
        }
    }
    return keyed == 0 || kept == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    RgbaImage masked;
    try {
        masked = DecodePngBytes(data, size, IMAGE_MASKED);
    } catch (const PlatformError&) {
        // A refusal with a reason is the loader working. Anything else thrown (bad_alloc,
        // length_error) escapes and is reported as a crash.
        return 0;
    }
    // Accepted once, the same bytes must decode again; abort() so libFuzzer keeps the input that
    // broke a rule.
    const RgbaImage plain = DecodePngBytes(data, size, 0);
    if (!InLimits(masked) || !InLimits(plain) || !MaskRuleHolds(masked, plain)) std::abort();
    return 0;
}

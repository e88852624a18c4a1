// Loads assets/QPlatTrans.png once (its path is compiled in by perf/CMakeLists.txt).
#include "perf/perf_sprite.h"

#include "platform/platform.h"
#include "platform/image/png_loader.h"

// The static is filled on the first call and shared by later ones; if the load throws, it stays
// unset and the next call tries again.
const RgbaImage& PerfSprite() {
    static const RgbaImage sprite = LoadPngImage(SPRITEBENCH_SPRITE_FILE, IMAGE_MASKED);
    return sprite;
}

const PerfSpriteMask& PerfSpriteOpaqueMask() {
    static const PerfSpriteMask mask = [] {
        const RgbaImage& sprite = PerfSprite();
        PerfSpriteMask m;
        m.width = sprite.width;
        m.height = sprite.height;
        // Row-major order: texel (x, y) lands at y * width + x. Alpha 127 stores 0, 128 stores 1.
        for (int y = 0; y < sprite.height; ++y)
            for (int x = 0; x < sprite.width; ++x) m.opaque.push_back(sprite.Alpha(x, y) >= 128 ? 1 : 0);
        return m;
    }();
    return mask;
}

// Loads assets/QPlatTrans.png once (its path is compiled in by the perf tools' CMakeLists.txt).
#include "perf/common/perf_sprite.h"

#include "platform/platform.h"
#include "platform/image/png_loader.h"

const RgbaImage& PerfSprite() {
    static const RgbaImage sprite = LoadPngImage(SPRITEBENCH_SPRITE_FILE, IMAGE_MASKED);
    return sprite;
}

const OverlapMask& PerfSpriteCollision() {
    static const OverlapMask mask = OverlapMask::FromAlpha(PerfSprite());
    return mask;
}

// Frames of ramps whose every figure is known, for the tests of the cost model and what shows it.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "results/core/frames_file.h"

// Frames of ramps on exact lines: each frame's period is fixed + perSprite x sprites, its sprite loop
// takes `submit` % of it, its present the span from `presentFrom` % to 95 %, and the device
// `deviceShare` of it.
struct Ramp {
    int sequence, stage;
    std::int64_t fixedNs, perSpriteNs;
    int frames;
    double deviceShare;  // < 0: no device time
    std::int64_t submit = 60, presentFrom = 65;
};

inline std::vector<TracedFrame> FramesOf(const std::vector<Ramp>& ramps) {
    std::vector<TracedFrame> frames;
    std::int64_t now = 0;
    const auto add = [&](const Ramp& r, int stage, int sprites, std::int64_t period, double deviceShare) {
        TracedFrame f;
        f.sequence = r.sequence;
        f.stage = stage;
        f.sprites = sprites;
        f.frameRate = 33;
        f.startedNs = now;
        f.submittedNs = now + period * r.submit / 100;
        f.presentCalledNs = now + period * r.presentFrom / 100;
        f.presentReturnedNs = now + period * 95 / 100;
        if (deviceShare >= 0)
            f.deviceNs = static_cast<std::int64_t>(std::llround(deviceShare * static_cast<double>(period)));
        frames.push_back(f);
        now += period;
    };
    for (const Ramp& r : ramps) {
        for (int j = 0; j < r.frames; ++j)
            add(r, r.stage, 100 * j, r.fixedNs + r.perSpriteNs * 100 * j, r.deviceShare);
        add(r, r.stage + 1, 500, 5'000'000, -1);  // the cool-down frame after the ramp
    }
    return frames;
}

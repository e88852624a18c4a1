// The sprites of a timed run drawn in frames, as the program draws them (Cls, sprites, Flip): a
// driver that records a frame before it goes to the device (Vulkan's command buffer and vertex ring)
// holds every sprite of an open frame, so a run that never presented would time a frame that grows
// without end. The frame's own calls are a small part of each sprite's at this size.
#pragma once

#include "platform/platform.h"

// The throughput tool's count for the smallest sprites, near what the program reaches on the build
// machine's renderer at its 30 frames a second.
inline constexpr int SPRITES_PER_FRAME = 5000;

class SpriteFrames {
public:
    // Opens the first frame.
    explicit SpriteFrames(Platform& platform) : platform_(platform) { platform_.Cls(); }
    SpriteFrames(const SpriteFrames&) = delete;
    SpriteFrames& operator=(const SpriteFrames&) = delete;

    // After each sprite: every SPRITES_PER_FRAME sprites the frame is presented and the next opened.
    void SpriteDrawn() {
        if (++drawn_ < SPRITES_PER_FRAME) return;
        drawn_ = 0;
        platform_.Flip(0);
        platform_.Cls();
    }

    // Presents the frame that is open.
    void Finish() {
        platform_.Flip(0);
        drawn_ = 0;
    }

private:
    Platform& platform_;
    int drawn_ = 0;
};

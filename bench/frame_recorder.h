// What a traced run learns about each frame from the body itself, at the points where the body knows
// it: the sequence, stage and sprite count the frame draws, the rate the body measured, and the
// moments around the frame's work. The body calls a recorder only when one is given.
#pragma once

#include <cstdint>

class FrameRecorder {
public:
    virtual ~FrameRecorder() = default;

    // Before Cls: the sequence (testNumber), the stage the frame's sprites are drawn in and how many.
    virtual void FrameStarted(std::int32_t sequence, std::int32_t stage, std::int32_t sprites) = 0;
    // After the sprite loop, before the stage step.
    virtual void SpritesSubmitted() = 0;
    // After the stamp, just before Flip, with the frame rate the body measured for this frame.
    virtual void PresentCalled(std::int32_t frameRate) = 0;
    // Just after Flip, before the key poll.
    virtual void PresentReturned() = 0;
};

// The state filter every driver runs before each quad, on call sequences whose answers are written
// out by hand from its rules: only what the device does not hold is sent; a frame stays on its first
// mode's state until its first change of mode and then on the dual-source state until the next
// Clear; a Clear forgets the frame's course and a reset what the device holds, and neither the other.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gfx2d/draw_state_filter.h"
#include "platform/platform.h"

namespace {

// Plays scripted calls into a DrawStateFilter and compares each quad's answer with one worked out
// beforehand. Every sequence gets a filter of its own, but the steps within it build on each
// other, so a step's expected answer depends on all those before it. The tables hold both the
// input and the answers; the test at the end only dispatches and compares. The unknown state named
// here serves as the held state before anything was sent, and also as a texture or mode number
// that matches nothing real.
constexpr int U = UNKNOWN_DRAW_STATE;
constexpr int DUAL = DUAL_SOURCE_BLEND_STATE;
constexpr int MASK = BLEND_MASK, SOLID = BLEND_SOLID, ALPHA = BLEND_ALPHA, ADD = BLEND_ADD,
              MULTIPLY = BLEND_MULTIPLY;

// One struct serves all four operations. The fields an operation does not use keep their defaults
// and are not compared.
struct Step {
    enum Op { Draw, NewFrame, Forget, TextureBound } op;
    int texture = 0;  // Draw, TextureBound
    int blend = 0;    // Draw
    // Draw's expected answer.
    bool bindTexture = false;
    // Whether the state must be sent. The next field names the state the quad is drawn with, and
    // is filled in even when nothing is sent.
    bool setBlendState = false;
    int blendState = 0;
    // What the device held before this quad: unknown at the start of a sequence and after a reset.
    int heldBlendState = 0;
    // 255 on a mode's own state. On the dual-source state it carries the clamped mode number
    // instead, so ADD gives 4 and an invalid 99 gives 2, the number of SOLID.
    int vertexAlpha = 0;
};

// Reads as input, then answer. D(0, MULTIPLY, false, true, DUAL, ADD, MULTIPLY) draws with texture
// 0 already bound, moves the device from ADD to the dual-source state and passes mode 5 as vertex
// alpha.
Step D(int texture, int blend, bool bind, bool set, int state, int held, int alpha) {
    return {Step::Draw, texture, blend, bind, set, state, held, alpha};
}
const Step NEW_FRAME{Step::NewFrame};
const Step FORGET{Step::Forget};
// Reports a bind made outside the filter. After Bound(3) a quad with texture 3 needs no bind;
// after Bound(U) the next quad binds whatever its texture is.
Step Bound(int texture) {
    return {Step::TextureBound, texture};
}

// With dualSource false, no step may expect DUAL: each change of mode sends that mode's own state,
// and vertex alpha stays 255.
struct Sequence {
    const char* name;
    bool dualSource;
    std::vector<Step> steps;
};

// The row on a reset within a dual-source frame shows the two memories apart. After FORGET, a quad
// in ADD is sent DUAL again with U held, although ADD was the frame's first mode, because the
// frame has already changed mode. After NEW_FRAME the same quad goes back to ADD's own state, with
// DUAL still known as held.
const Sequence SEQUENCES[] = {
    {"a frame of one mode stays on its state; a new texture is bound alone",
     true,
     {D(0, ADD, true, true, ADD, U, 255), D(0, ADD, false, false, ADD, ADD, 255),
      D(1, ADD, true, false, ADD, ADD, 255), D(1, ADD, false, false, ADD, ADD, 255)}},
    {"the first change of mode moves the rest of the frame to the dual-source state",
     true,
     {D(0, MASK, true, true, MASK, U, 255), D(0, ADD, false, true, DUAL, MASK, ADD),
      D(0, MASK, false, false, DUAL, DUAL, MASK), D(1, MULTIPLY, true, false, DUAL, DUAL, MULTIPLY),
      D(1, ALPHA, false, false, DUAL, DUAL, ALPHA), D(1, SOLID, false, false, DUAL, DUAL, SOLID)}},
    {"a new frame starts on its first mode's state, knowing what the device holds",
     true,
     {D(0, ADD, true, true, ADD, U, 255), D(0, MULTIPLY, false, true, DUAL, ADD, MULTIPLY), NEW_FRAME,
      D(0, MULTIPLY, false, true, MULTIPLY, DUAL, 255), D(0, MULTIPLY, false, false, MULTIPLY, MULTIPLY, 255),
      D(0, ADD, false, true, DUAL, MULTIPLY, ADD)}},
    {"a new frame of the mode the device holds sends nothing",
     true,
     {D(2, ADD, true, true, ADD, U, 255), NEW_FRAME, D(2, ADD, false, false, ADD, ADD, 255), NEW_FRAME,
      NEW_FRAME, D(2, ADD, false, false, ADD, ADD, 255)}},
    {"a reset sends everything again and keeps a frame on the dual-source state",
     true,
     {D(0, ADD, true, true, ADD, U, 255), D(1, MULTIPLY, true, true, DUAL, ADD, MULTIPLY), FORGET,
      D(1, ADD, true, true, DUAL, U, ADD), D(1, ADD, false, false, DUAL, DUAL, ADD), NEW_FRAME,
      D(1, ADD, false, true, ADD, DUAL, 255)}},
    {"a reset keeps the frame's first mode",
     true,
     {D(0, ADD, true, true, ADD, U, 255), FORGET, D(0, ADD, true, true, ADD, U, 255),
      D(0, MULTIPLY, false, true, DUAL, ADD, MULTIPLY)}},
    {"a reset before the frame's first quad",
     true,
     {FORGET, NEW_FRAME, D(0, MASK, true, true, MASK, U, 255), NEW_FRAME, FORGET,
      D(0, SOLID, true, true, SOLID, U, 255)}},
    {"any number outside the modes is BLEND_SOLID",
     true,
     {D(0, 0, true, true, SOLID, U, 255), D(0, 42, false, false, SOLID, SOLID, 255),
      D(0, SOLID, false, false, SOLID, SOLID, 255), D(0, -1, false, false, SOLID, SOLID, 255),
      D(0, ALPHA, false, true, DUAL, SOLID, ALPHA), D(0, 99, false, false, DUAL, DUAL, SOLID),
      D(0, U, false, false, DUAL, DUAL, SOLID)}},
    {"a texture bound by an upload, then one the driver does not know",
     true,
     {Bound(3), D(3, ADD, false, true, ADD, U, 255), Bound(U), D(3, ADD, true, false, ADD, ADD, 255),
      Bound(0), D(3, ADD, true, false, ADD, ADD, 255)}},
    {"without the dual-source state every quad takes its mode's own",
     false,
     {D(0, ADD, true, true, ADD, U, 255), D(0, MULTIPLY, false, true, MULTIPLY, ADD, 255),
      D(0, ADD, false, true, ADD, MULTIPLY, 255), D(0, ADD, false, false, ADD, ADD, 255), FORGET,
      D(0, ADD, true, true, ADD, U, 255), NEW_FRAME, D(0, 42, false, true, SOLID, ADD, 255),
      D(0, MASK, false, true, MASK, SOLID, 255)}},
};

TEST(DrawStateFilter, AnswersEachSequenceByTheRules) {
    for (const Sequence& sequence : SEQUENCES) {
        // Made anew for each sequence, so nothing is known of the device at its first step and no
        // row depends on another.
        DrawStateFilter filter(sequence.dualSource);
        for (std::size_t at = 0; at < sequence.steps.size(); ++at) {
            const Step& step = sequence.steps[at];
            // Steps count from 1 and include resets, new frames and uploads, so the number in a
            // failure is the position in the row's list.
            const std::string where = std::string(sequence.name) + ", step " + std::to_string(at + 1);
            switch (step.op) {
                case Step::NewFrame:
                    filter.NewFrame();
                    break;
                case Step::Forget:
                    filter.ForgetDeviceState();
                    break;
                case Step::TextureBound:
                    filter.TextureBound(step.texture);
                    break;
                case Step::Draw: {
                    // Next also updates the filter as if its answer had been carried out, so it is
                    // called exactly once per Draw step; a second call would report nothing left
                    // to send.
                    const QuadStates quad = filter.Next(step.texture, step.blend);
                    EXPECT_EQ(quad.bindTexture, step.bindTexture) << where;
                    EXPECT_EQ(quad.setBlendState, step.setBlendState) << where;
                    EXPECT_EQ(quad.blendState, step.blendState) << where;
                    EXPECT_EQ(quad.heldBlendState, step.heldBlendState) << where;
                    EXPECT_EQ(int{quad.vertexAlpha}, step.vertexAlpha) << where;
                    // Asked after Next, so it must agree with the quad just answered, including
                    // quads that stay on the dual-source state and send nothing.
                    EXPECT_EQ(filter.OnDualSource(), step.blendState == DUAL) << where;
                    break;
                }
            }
        }
    }
}

}  // namespace

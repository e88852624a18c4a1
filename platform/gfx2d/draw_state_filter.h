// The state filter every driver runs before each quad: which texture and blend state the quad needs,
// and which of them the device does not hold already. For a driver with the dual-source state it
// also keeps the frame's course: a frame (Clear to Clear) draws on its first mode's own state until
// its first quad of another mode, and from there to its end every quad takes the dual-source state,
// its mode riding in the vertex (dual_source_weights.h).
//
// What is forgotten when:
// - NewFrame (the driver's Clear): the frame's course. The next quad sets the frame's first mode and
//   is drawn on that mode's own state. What the device holds is still known.
// - ForgetDeviceState (a reset: the device's state was touched behind the filter, or a new command
//   buffer holds none): what the device holds. The next quad sends its texture and its blend state.
//   The frame's course is kept: a frame on the dual-source state stays there until NewFrame.
#pragma once

#include <cstdint>
#include <limits>

#include "platform/gfx2d/blend_states.h"
#include "platform/gfx2d/dual_source_weights.h"

// No texture index or blend state a device can hold: "not known".
inline constexpr int UNKNOWN_DRAW_STATE = std::numeric_limits<int>::min();

// What one quad needs sent before it is drawn.
struct QuadStates {
    bool bindTexture;    // the quad's texture is not the one the device holds
    bool setBlendState;  // blendState is not the one the device holds
    int blendState;      // DUAL_SOURCE_BLEND_STATE, or the quad's mode (BLEND_MASK .. BLEND_MULTIPLY)
    // The blend state the device held before this quad; UNKNOWN_DRAW_STATE when not known (the first
    // quad, or the first after ForgetDeviceState). A driver that sends a state piece by piece sends
    // every piece then.
    int heldBlendState;
    // The vertex colour's alpha: the mode's code on the dual-source state, 255 on a mode's own state.
    std::uint8_t vertexAlpha;
};

class DrawStateFilter {
public:
    // dualSource: the driver has the dual-source state; without it every quad takes its mode's own.
    explicit DrawStateFilter(bool dualSource) : dualSource_(dualSource) {}

    // The quad's states, as the device holds them once the driver has sent what this says.
    QuadStates Next(int texture, int blend) {
        const int mode = ClampBlendMode(blend);
        if (dualSource_ && !onDualSource_) {
            if (frameMode_ == UNKNOWN_DRAW_STATE) frameMode_ = mode;
            onDualSource_ = mode != frameMode_;
        }
        const int state = onDualSource_ ? DUAL_SOURCE_BLEND_STATE : mode;
        const QuadStates quad{texture != texture_, state != blendState_, state, blendState_,
                              onDualSource_ ? DualSourceModeCode(mode) : std::uint8_t{255}};
        texture_ = texture;
        blendState_ = state;
        return quad;
    }

    void NewFrame() {
        frameMode_ = UNKNOWN_DRAW_STATE;
        onDualSource_ = false;
    }

    void ForgetDeviceState() {
        texture_ = UNKNOWN_DRAW_STATE;
        blendState_ = UNKNOWN_DRAW_STATE;
    }

    // The device holds this texture now (a driver that bound it to upload it), or UNKNOWN_DRAW_STATE
    // when what it holds is none of the driver's textures.
    void TextureBound(int texture) { texture_ = texture; }

    // Whether the rest of the frame draws on the dual-source state.
    bool OnDualSource() const { return onDualSource_; }

private:
    bool dualSource_;
    // What the device holds.
    int texture_ = UNKNOWN_DRAW_STATE;
    int blendState_ = UNKNOWN_DRAW_STATE;
    // The frame's course: its first mode, and whether a quad of another mode has followed.
    int frameMode_ = UNKNOWN_DRAW_STATE;
    bool onDualSource_ = false;
};

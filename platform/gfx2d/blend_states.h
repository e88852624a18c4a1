// The blend states every driver draws with, described once without any API's constants: each driver
// maps the factors below to its own with a small table pinned to BlendFactor, so no driver writes
// the modes' rules a second time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "platform/platform.h"

// A blend factor as the blender applies it to a colour channel. APIs that set the alpha channel's
// factors apart take each factor's alpha counterpart there (DestinationColour: destination alpha,
// SecondSourceColour: second source alpha).
enum class BlendFactor : std::uint8_t {
    Zero,
    One,
    SourceAlpha,
    OneMinusSourceAlpha,
    DestinationColour,
    SecondSourceColour,  // the fragment program's second output (dual-source blending)
};
inline constexpr int BLEND_FACTOR_COUNT = 6;

// One row of an API's table of blend factors. A table lists every BlendFactor in enum order, which
// FollowsBlendFactors checks at compile time, and is then indexed by the factor.
template <typename Constant>
struct BlendFactorRow {
    BlendFactor factor;
    Constant constant;
};

template <typename Constant, std::size_t N>
constexpr bool FollowsBlendFactors(const BlendFactorRow<Constant> (&table)[N]) {
    if (N != BLEND_FACTOR_COUNT) return false;
    for (std::size_t i = 0; i < N; ++i)
        if (static_cast<std::size_t>(table[i].factor) != i) return false;
    return true;
}

template <typename Constant, std::size_t N>
constexpr const Constant& BlendFactorIn(const BlendFactorRow<Constant> (&table)[N], BlendFactor factor) {
    return table[static_cast<std::size_t>(factor)].constant;
}

// A whole blend state, so that setting one never depends on what the previous one left:
//   blend off    the fragment replaces the destination
//   blend on     destination = fragment * source + destination * destination factor
//   alphaTest    fragments whose alpha is below 128/255 are dropped
struct BlendDescription {
    bool blend;
    BlendFactor source;
    BlendFactor destination;
    bool alphaTest;
    bool operator==(const BlendDescription&) const = default;
};

// The one mode number a driver draws with: BLEND_MASK .. BLEND_MULTIPLY stay, any other number draws
// as BLEND_SOLID, the state that depends on nothing.
constexpr int ClampBlendMode(int blend) {
    return blend >= BLEND_MASK && blend <= BLEND_MULTIPLY ? blend : BLEND_SOLID;
}

// The blend states, indexed by blend mode number; index 0, which no mode has, is the dual-source
// state that draws every mode at once (dual_source_weights.h), for drivers whose API offers it.
inline constexpr int DUAL_SOURCE_BLEND_STATE = 0;
inline constexpr int BLEND_STATE_COUNT = BLEND_MULTIPLY + 1;

inline constexpr BlendDescription BLEND_STATES[] = {
    // dual-source: fragment * fragment alpha + destination * second output
    {true, BlendFactor::SourceAlpha, BlendFactor::SecondSourceColour, false},
    // BLEND_MASK: the fragment where its alpha >= 128/255
    {false, BlendFactor::One, BlendFactor::Zero, true},
    // BLEND_SOLID: the fragment
    {false, BlendFactor::One, BlendFactor::Zero, false},
    // BLEND_ALPHA: fragment * alpha + destination * (1 - alpha)
    {true, BlendFactor::SourceAlpha, BlendFactor::OneMinusSourceAlpha, false},
    // BLEND_ADD: destination + fragment * alpha
    {true, BlendFactor::SourceAlpha, BlendFactor::One, false},
    // BLEND_MULTIPLY: destination * fragment, alpha ignored
    {true, BlendFactor::DestinationColour, BlendFactor::Zero, false},
};
static_assert(std::size(BLEND_STATES) == BLEND_STATE_COUNT, "the dual-source state and one per mode");
static_assert(DUAL_SOURCE_BLEND_STATE < BLEND_MASK, "the dual-source state is no mode's");

// A mode's own state; any number outside the modes gets BLEND_SOLID's.
constexpr const BlendDescription& BlendStateOfMode(int blend) {
    return BLEND_STATES[ClampBlendMode(blend)];
}

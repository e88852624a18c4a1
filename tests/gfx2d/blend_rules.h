// The blend rules as render_driver.h states them, for one colour channel in exact arithmetic, and what
// a blender makes of each factor: shared by the tests of the blend states and of the dual-source
// weights, which both hold what a device would compute against the rules.
#pragma once

#include "platform/gfx2d/blend_states.h"
#include "platform/platform.h"

// The rule of each mode, for one colour channel x of the fragment with alpha a over destination d,
// all in 0..1; a masked fragment below alpha 128/255 leaves d, and anything not a mode is BLEND_SOLID.
inline double RuleResult(int blend, double x, double a, double d) {
    switch (blend) {
        case BLEND_MASK:
            return a >= 128 / 255.0 ? x : d;
        case BLEND_ALPHA:
            return x * a + d * (1 - a);
        case BLEND_ADD:
            return x * a + d;
        case BLEND_MULTIPLY:
            return d * x;
        default:
            return x;
    }
}

// A factor's value for one colour channel: the fragment's alpha, the destination, and the second
// output of a dual-source program.
inline double FactorValue(BlendFactor factor, double sourceAlpha, double destination, double secondSource) {
    switch (factor) {
        case BlendFactor::Zero:
            return 0;
        case BlendFactor::One:
            return 1;
        case BlendFactor::SourceAlpha:
            return sourceAlpha;
        case BlendFactor::OneMinusSourceAlpha:
            return 1 - sourceAlpha;
        case BlendFactor::DestinationColour:
            return destination;
        case BlendFactor::SecondSourceColour:
            return secondSource;
    }
    return -1;
}

// What a blender set to `state` writes for the fragment (x, alpha0) over d, the second output being
// `secondSource`. The alpha test drops fragments below 128/255.
inline double BlenderResult(const BlendDescription& state, double x, double alpha0, double d,
                            double secondSource) {
    if (state.alphaTest && alpha0 < 128 / 255.0) return d;
    if (!state.blend) return x;
    return x * FactorValue(state.source, alpha0, d, secondSource) +
           d * FactorValue(state.destination, alpha0, d, secondSource);
}

// The API-neutral blend states against the blend rules, worked in exact arithmetic on the CPU: every
// mode's own state, and the one clamp that sends any other mode number to BLEND_SOLID.
#include <gtest/gtest.h>

#include <climits>

#include "platform/gfx2d/blend_states.h"
#include "platform/platform.h"

namespace {

// The rule each mode states, for one colour channel x of the fragment with alpha a over destination d,
// all in 0..1; a masked fragment below alpha 128/255 leaves d.
double RuleResult(int blend, double x, double a, double d) {
    switch (blend) {
        case BLEND_MASK:
            return a >= 128 / 255.0 ? x : d;
        case BLEND_ALPHA:
            return x * a + d * (1 - a);
        case BLEND_ADD:
            return x * a + d;
        case BLEND_MULTIPLY:
            return d * x;
        default:  // BLEND_SOLID
            return x;
    }
}

double FactorValue(BlendFactor factor, double a, double d) {
    switch (factor) {
        case BlendFactor::Zero:
            return 0;
        case BlendFactor::One:
            return 1;
        case BlendFactor::SourceAlpha:
            return a;
        case BlendFactor::OneMinusSourceAlpha:
            return 1 - a;
        case BlendFactor::DestinationColour:
            return d;
        case BlendFactor::SecondSourceColour:
            break;  // no mode's own state has a second source
    }
    ADD_FAILURE() << "a mode's state uses the second source";
    return -1;
}

// What a blender and alpha test set up by the description write.
double StateResult(const BlendDescription& state, double x, double a, double d) {
    if (state.alphaTest && a < 128 / 255.0) return d;
    if (!state.blend) return x;
    return x * FactorValue(state.source, a, d) + d * FactorValue(state.destination, a, d);
}

TEST(BlendStates, EveryModesStateBlendsByItsRule) {
    const int alphas[] = {0, 1, 127, 128, 200, 254, 255};
    const int values[] = {0, 1, 100, 128, 254, 255};
    for (int blend = BLEND_MASK; blend <= BLEND_MULTIPLY; ++blend) {
        for (int alpha : alphas) {
            for (int value : values) {
                for (int destination : values) {
                    const double a = alpha / 255.0, x = value / 255.0, d = destination / 255.0;
                    EXPECT_NEAR(StateResult(BlendStateOfMode(blend), x, a, d), RuleResult(blend, x, a, d),
                                1e-12)
                        << "mode " << blend << ", alpha " << alpha << ", value " << value << ", destination "
                        << destination;
                }
            }
        }
    }
}

TEST(BlendStates, AnyOtherNumberDrawsAsSolid) {
    struct Row {
        int blend;
        int clamped;
    };
    const Row rows[] = {
        {BLEND_MASK, 1}, {BLEND_SOLID, 2}, {BLEND_ALPHA, 3}, {BLEND_ADD, 4}, {BLEND_MULTIPLY, 5}, {0, 2},
        {6, 2},          {-1, 2},          {255, 2},         {INT_MIN, 2},   {INT_MAX, 2}};
    for (const Row& row : rows) {
        EXPECT_EQ(ClampBlendMode(row.blend), row.clamped) << row.blend;
        EXPECT_EQ(BlendStateOfMode(row.blend), kBlendStates[row.clamped]) << row.blend;
    }
    // Solid: the fragment as it is, nothing dropped.
    EXPECT_EQ(BlendStateOfMode(42), (BlendDescription{false, BlendFactor::One, BlendFactor::Zero, false}));
}

}  // namespace

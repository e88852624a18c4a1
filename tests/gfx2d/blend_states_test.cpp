// The API-neutral blend states against the blend rules, worked in exact arithmetic on the CPU: every
// mode's own state, and the one clamp that sends any other mode number to BLEND_SOLID.
#include <gtest/gtest.h>

#include <climits>

#include "platform/gfx2d/blend_states.h"
#include "platform/platform.h"
#include "tests/gfx2d/blend_rules.h"

namespace {

TEST(BlendStates, EveryModesStateBlendsByItsRule) {
    const int alphas[] = {0, 1, 127, 128, 200, 254, 255};
    const int values[] = {0, 1, 100, 128, 254, 255};
    for (int blend = BLEND_MASK; blend <= BLEND_MULTIPLY; ++blend) {
        // A mode's own state has no second source: the -1 passed for one below would show otherwise.
        EXPECT_NE(BlendStateOfMode(blend).source, BlendFactor::SecondSourceColour);
        EXPECT_NE(BlendStateOfMode(blend).destination, BlendFactor::SecondSourceColour);
        for (int alpha : alphas) {
            for (int value : values) {
                for (int destination : values) {
                    const double a = alpha / 255.0, x = value / 255.0, d = destination / 255.0;
                    EXPECT_NEAR(BlenderResult(BlendStateOfMode(blend), x, a, d, -1),
                                RuleResult(blend, x, a, d), 1e-12)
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
        EXPECT_EQ(BlendStateOfMode(row.blend), BLEND_STATES[row.clamped]) << row.blend;
    }
    // Solid: the fragment as it is, nothing dropped.
    EXPECT_EQ(BlendStateOfMode(42), (BlendDescription{false, BlendFactor::One, BlendFactor::Zero, false}));
}

}  // namespace

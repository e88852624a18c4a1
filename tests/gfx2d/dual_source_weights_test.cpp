// The dual-source weight table against the blend rules, worked in exact arithmetic on
// the CPU (no display): for every mode, every texel alpha around the mask threshold and a spread of
// colour and destination values, m * colour0.a + destination * colour1 must be what the mode's rule
// says for each colour channel.
#include <gtest/gtest.h>

#include "platform/gfx2d/dual_source_weights.h"
#include "platform/platform.h"

namespace {

// The rule each mode states, for one colour channel x of the modulated texel with alpha a over
// destination d, all in 0..1; a mask fragment below alpha 0.5 leaves d.
double RuleResult(int blend, double x, double a, double d) {
    switch (blend) {
        case BLEND_MASK:
            return a >= 0.5 ? x : d;
        case BLEND_ALPHA:
            return x * a + d * (1 - a);
        case BLEND_ADD:
            return x * a + d;
        case BLEND_MULTIPLY:
            return d * x;
        default:  // BLEND_SOLID, and what anything else draws as
            return x;
    }
}

// What a program and the blend factors (source alpha, second source colour) compute from the table.
double TableResult(const DualSourceWeights& w, double x, double a, double d) {
    if (a < w.alphaCut) return d;                                        // discarded: the destination stays
    const double sourceFactor = w.alphaConstant + w.alphaFromTexel * a;  // colour0's alpha
    const double colour1 = w.keep + w.keepPerAlpha * a + w.source * x;
    return x * sourceFactor + d * colour1;
}

TEST(DualSourceWeights, EveryModeBlendsByItsRule) {
    const int alphas[] = {0, 1, 127, 128, 200, 254, 255};
    const int values[] = {0, 1, 100, 128, 254, 255};
    const int modes[] = {0, BLEND_MASK, BLEND_SOLID, BLEND_ALPHA, BLEND_ADD, BLEND_MULTIPLY};
    for (int blend : modes) {
        const DualSourceWeights& w = kDualSourceWeights[DualSourceModeCode(blend)];
        for (int alpha : alphas) {
            const double a = alpha / 255.0;
            for (int value : values) {
                for (int destination : values) {
                    const double x = value / 255.0;
                    const double d = destination / 255.0;
                    EXPECT_NEAR(TableResult(w, x, a, d), RuleResult(blend, x, a, d), 1e-12)
                        << "mode " << blend << ", alpha " << alpha << ", value " << value << ", destination "
                        << destination;
                }
            }
        }
    }
}

TEST(DualSourceWeights, ModeCodesAreTheModeNumbersAndAnythingElseIsRowZero) {
    struct Row {
        int blend;
        int code;
    };
    const Row rows[] = {
        {BLEND_MASK, 1}, {BLEND_SOLID, 2}, {BLEND_ALPHA, 3}, {BLEND_ADD, 4}, {BLEND_MULTIPLY, 5},
        {0, 0},          {6, 0},           {-1, 0},          {255, 0}};
    for (const Row& row : rows) EXPECT_EQ(DualSourceModeCode(row.blend), row.code) << row.blend;
}

}  // namespace

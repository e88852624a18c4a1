// The dual-source weight table and the dual-source blend state against the blend rules, worked in
// exact arithmetic on the CPU (no display): for every mode, every texel alpha around the mask
// threshold and a spread of colour and destination values, what the blender makes of the program's
// two outputs must be what the mode's rule says for each colour channel.
#include <gtest/gtest.h>

#include "platform/gfx2d/dual_source_weights.h"
#include "platform/platform.h"
#include "tests/gfx2d/blend_rules.h"

namespace {

// What a program from the table and the dual-source blend state compute.
double TableResult(const DualSourceWeights& w, double x, double a, double d) {
    if (a < w.alphaCut) return d;                                  // discarded: the destination stays
    const double alpha0 = w.alphaConstant + w.alphaFromTexel * a;  // colour0's alpha
    const double colour1 = w.keep + w.keepPerAlpha * a + w.source * x;
    return BlenderResult(BLEND_STATES[DUAL_SOURCE_BLEND_STATE], x, alpha0, d, colour1);
}

TEST(DualSourceWeights, EveryModeBlendsByItsRule) {
    const int alphas[] = {0, 1, 127, 128, 200, 254, 255};
    const int values[] = {0, 1, 100, 128, 254, 255};
    // Row 0 is what the programs take for a code beyond the table: BLEND_SOLID's rule (RuleResult's
    // default).
    for (int blend = 0; blend < DUAL_SOURCE_MODE_COUNT; ++blend) {
        const DualSourceWeights& w = DUAL_SOURCE_WEIGHTS[blend];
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

TEST(DualSourceWeights, ModeCodesAreTheModeNumbersAndAnythingElseIsSolid) {
    struct Row {
        int blend;
        int code;
    };
    const Row rows[] = {
        {BLEND_MASK, 1}, {BLEND_SOLID, 2}, {BLEND_ALPHA, 3}, {BLEND_ADD, 4}, {BLEND_MULTIPLY, 5},
        {0, 2},          {6, 2},           {-1, 2},          {255, 2}};
    for (const Row& row : rows) EXPECT_EQ(DualSourceModeCode(row.blend), row.code) << row.blend;
}

}  // namespace

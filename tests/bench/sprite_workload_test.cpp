// One sprite's calls, written out by hand from the workload rules for representative stages: the
// order and ranges of every random draw, and where each drawn value goes.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "bench/sprite_workload.h"
#include "tests/support/counting_busy_loop.h"
#include "tests/support/recording_platform.h"

namespace {

// An argument that is either a constant or the value returned by the n-th Rand call of the sprite.
struct Drawn {
    // Zero-based and counted over Rand calls alone, so Drawn{2} is the result of the third Rand
    // however many other calls lie between.
    int index;
};
using Arg = std::variant<double, Drawn>;

// The argument list may be shorter than the recorded one: ExpectCalls compares just the arguments
// listed here, which is how a Rand entry leaves its result open.
struct Expected {
    CallKind kind;
    std::vector<Arg> args;
};

// Gives the bounds only. The platform records the drawn result as a third argument, and later
// entries pick that up through Drawn.
Expected R(int lo, int hi) { return {CallKind::Rand, {double(lo), double(hi)}}; }

// Scale draws of the cascade for the given stage.
std::vector<Expected> ScaleDraws(std::vector<std::pair<int, int>> ranges) {
    std::vector<Expected> out;
    for (auto [lo, hi] : ranges) out.push_back(R(lo, hi));
    return out;
}

// Works in two passes: the first gathers the results of the recorded Rand calls in order, the
// second compares call by call and replaces each Drawn with the result at its index. A value that
// reaches the wrong call therefore shows up even though the draws themselves are not known in
// advance.
void ExpectCalls(const RecordingPlatform& platform, const std::vector<Expected>& expected) {
    std::vector<double> draws;
    for (const PlatformCall& call : platform.calls)
        if (call.kind == CallKind::Rand) draws.push_back(call.args[2]);
    // Equal sizes keep the indexing of platform.calls below in range. A failed ASSERT leaves this
    // helper only; the calling test carries on with its next statement.
    ASSERT_EQ(platform.calls.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const PlatformCall& call = platform.calls[i];
        ASSERT_EQ(call.kind, expected[i].kind) << "call " << i;
        for (std::size_t a = 0; a < expected[i].args.size(); ++a) {
            // at() throws when an entry names a draw that was never made, instead of reading past
            // the end of the list.
            const double want = std::holds_alternative<double>(expected[i].args[a])
                                    ? std::get<double>(expected[i].args[a])
                                    : draws.at(static_cast<std::size_t>(std::get<Drawn>(expected[i].args[a]).index));
            EXPECT_EQ(call.args[a], want) << "call " << i << " argument " << a;
        }
    }
}

// Gives a test one loaded image, an otherwise default state at the chosen stage and sequence, and
// an empty call record.
struct Fixture {
    RecordingPlatform platform;
    BenchState state;
    Handle image;
    Fixture(std::int32_t stage, std::int32_t testNumber) {
        image = platform.LoadImageFile("QPlatTrans.png", 1);
        // Drops the image load from the record, so that calls[0] is the first call of the workload
        // itself.
        platform.calls.clear();
        state.stage = stage;
        state.testNumber = testNumber;
        // The counter is shared by all tests in the program, so each fixture starts it again from
        // zero.
        busyLoopCalls = 0;
    }
};

constexpr double IMAGE = 1;  // the first handle the double hands out

// The shortest sequence: draw 0 is the scale, 1 the rotation, 2 the y and 3 the x. y is drawn
// before x, yet DrawImage takes x first, hence Drawn{3} ahead of Drawn{2}.
TEST(SpriteWorkload, Stage0PlainMaskedAtScale0Or1) {
    Fixture f(0, 1);
    RunSpriteWorkload(f.platform, f.state, f.image);
    ExpectCalls(f.platform, {
                                R(0, 1),
                                {CallKind::SetScale, {Drawn{0}, Drawn{0}}},
                                {CallKind::SetColor, {255.0, 255.0, 255.0}},
                                {CallKind::SetBlend, {double(BLEND_MASK)}},
                                R(1, 360),
                                {CallKind::SetRotation, {Drawn{1}}},
                                R(250, 350),
                                R(250, 550),
                                {CallKind::DrawImage, {IMAGE, Drawn{3}, Drawn{2}, 0.0}},
                            });
    // The size factor is the upper bound of the last scale range, not the drawn scale, so 1 is
    // expected even when the draw gives 0.
    EXPECT_EQ(f.state.sizeFactor, 1);
    EXPECT_EQ(f.state.modeLabel, "Masked - Plain");
    EXPECT_EQ(busyLoopCalls, 0);
}

// Two scale draws are made but only the second reaches SetScale; the first still uses up a random
// number and moves the later indices along. Draws 0 and 1 are scales, 2 to 4 colours, 5 the
// rotation, 6 the y and 7 the x.
TEST(SpriteWorkload, Stage12ColouredMaskedDrawsBlueGreenRed) {
    Fixture f(12, 1);
    RunSpriteWorkload(f.platform, f.state, f.image);
    ExpectCalls(f.platform, {
                                R(0, 1),
                                R(0, 2),
                                {CallKind::SetScale, {Drawn{1}, Drawn{1}}},
                                R(1, 255),
                                R(1, 255),
                                R(1, 255),
                                // red, green, blue: blue was drawn first
                                {CallKind::SetColor, {Drawn{4}, Drawn{3}, Drawn{2}}},
                                {CallKind::SetBlend, {double(BLEND_MASK)}},
                                R(1, 360),
                                {CallKind::SetRotation, {Drawn{5}}},
                                R(250, 350),
                                R(250, 550),
                                {CallKind::DrawImage, {IMAGE, Drawn{7}, Drawn{6}, 0.0}},
                            });
    EXPECT_EQ(f.state.sizeFactor, 2);
    EXPECT_EQ(f.state.modeLabel, "Masked - Coloured");
}

TEST(SpriteWorkload, Stage28MixDrawsTheBlendAfterSettingAdd) {
    // Run sprites until both outcomes of the blend draw have been seen.
    Fixture f(28, 1);
    bool sawMultiply = false, sawAdd = false;
    // The cap ends the loop if one outcome never turns up; the two EXPECT_TRUE checks after it
    // then report which one is absent.
    for (int sprite = 0; sprite < 40 && !(sawMultiply && sawAdd); ++sprite) {
        f.platform.calls.clear();
        RunSpriteWorkload(f.platform, f.state, f.image);
        // Draws 0 to 2. Each later range replaces the scale before it, so SetScale gets Drawn{2}.
        std::vector<Expected> expected = ScaleDraws({{0, 1}, {0, 2}, {0, 4}});
        const std::vector<Expected> rest = {
            {CallKind::SetScale, {Drawn{2}, Drawn{2}}},
            R(1, 255),
            R(1, 255),
            R(1, 255),
            {CallKind::SetColor, {Drawn{5}, Drawn{4}, Drawn{3}}},
            {CallKind::SetBlend, {double(BLEND_ADD)}},
            R(0, 2),
        };
        expected.insert(expected.end(), rest.begin(), rest.end());
        // The expected list depends on the blend draw, so its result is read from the record
        // first. Calls 0 to 2 are scale draws, 3 is SetScale, 4 to 6 colour draws, 7 SetColor, 8
        // SetBlend and 9 the blend draw. The size test keeps a short record from being indexed
        // past its end; ExpectCalls then reports the mismatch.
        const bool multiply = f.platform.calls.size() > 9 && f.platform.calls[9].kind == CallKind::Rand &&
                              f.platform.calls[9].args[2] == 1;
        // Results 0 and 2 leave the additive blend in force. The extra SetBlend is not a Rand
        // call, so the Drawn indices in the tail are the same for both outcomes.
        if (multiply) expected.push_back({CallKind::SetBlend, {double(BLEND_MULTIPLY)}});
        const std::vector<Expected> tail = {
            R(1, 360),
            {CallKind::SetRotation, {Drawn{7}}},
            R(250, 350),
            R(250, 550),
            {CallKind::DrawImage, {IMAGE, Drawn{9}, Drawn{8}, 0.0}},
        };
        expected.insert(expected.end(), tail.begin(), tail.end());
        ExpectCalls(f.platform, expected);
        (multiply ? sawMultiply : sawAdd) = true;
    }
    EXPECT_TRUE(sawMultiply);
    EXPECT_TRUE(sawAdd);
    EXPECT_EQ(f.state.sizeFactor, 4);
    EXPECT_EQ(f.state.modeLabel, "Added and Multiplied");
}

// The calls from the rotation draw to the collision test, shared by the collision stages. The
// caller passes the number of draws already made. The sprite that is drawn uses d to d + 2, and
// the two copies to be tested use d + 3 to d + 8. ImagesCollide lists no arguments here because
// its placements are checked by ExpectPlacements.
std::vector<Expected> CollisionTail(int firstDraw) {
    const int d = firstDraw;  // index of the rotation draw
    return {
        R(1, 360),
        {CallKind::SetRotation, {Drawn{d}}},
        R(250, 350),
        R(250, 550),
        {CallKind::DrawImage, {IMAGE, Drawn{d + 2}, Drawn{d + 1}, 0.0}},
        R(1, 360),  // second copy: rotation, y, x
        R(1, 599),
        R(1, 799),
        R(1, 360),  // first copy: rotation, y, x
        R(1, 599),
        R(1, 799),
        {CallKind::ImagesCollide, {}},
    };
}

// Needs a record that ends in ImagesCollide and holds at least firstCollisionDraw + 6 draws,
// because the indexing below is unchecked. With 12, the second copy has rotation 12, y 13 and x
// 14, and the first has rotation 15, y 16 and x 17. Both copies share the scale of the drawn
// sprite.
void ExpectPlacements(const RecordingPlatform& platform, int firstCollisionDraw, float scale) {
    std::vector<double> draws;
    for (const PlatformCall& call : platform.calls)
        if (call.kind == CallKind::Rand) draws.push_back(call.args[2]);
    const PlatformCall& collide = platform.calls.back();
    const int d = firstCollisionDraw;
    // Handle 1 is the only image the fixture loaded; frame 0.
    const ImagePlacement second{
        1, 0, {float(draws[d + 2]), float(draws[d + 1]), float(draws[d]), scale, scale}};
    const ImagePlacement first{
        1, 0, {float(draws[d + 5]), float(draws[d + 4]), float(draws[d + 3]), scale, scale}};
    EXPECT_EQ(collide.first, first);
    EXPECT_EQ(collide.second, second);
}

// The colour is drawn and set, then replaced by white and the mask blend. The three draws must
// stay although their colour is overridden: without them every later random value would shift.
TEST(SpriteWorkload, Stage42ColourDrawsStillHappenBeforeTheOverride) {
    Fixture f(42, 1);
    RunSpriteWorkload(f.platform, f.state, f.image);
    // The four ranges of the lower size groups come first, then 0..1 and 0..2 again. The last one
    // wins, so the scale is at most 2 although 0..8 was drawn on the way.
    std::vector<Expected> expected = ScaleDraws({{0, 1}, {0, 2}, {0, 4}, {0, 8}, {0, 1}, {0, 2}});
    const std::vector<Expected> mode = {
        {CallKind::SetScale, {Drawn{5}, Drawn{5}}},
        R(1, 255),
        R(1, 255),
        R(1, 255),
        {CallKind::SetColor, {Drawn{8}, Drawn{7}, Drawn{6}}},
        {CallKind::SetBlend, {double(BLEND_MASK)}},
        {CallKind::SetColor, {255.0, 255.0, 255.0}},
        {CallKind::SetBlend, {double(BLEND_MASK)}},
    };
    expected.insert(expected.end(), mode.begin(), mode.end());
    // Six scale draws and three colour draws come before, so the rotation is draw 9.
    const auto tail = CollisionTail(9);
    expected.insert(expected.end(), tail.begin(), tail.end());
    ExpectCalls(f.platform, expected);
    // Call 6 is SetScale, right after the six scale draws. Draw 12 follows rotation, y and x at 9
    // to 11.
    ExpectPlacements(f.platform, 12, static_cast<float>(f.platform.calls[6].args[0]));
    EXPECT_EQ(f.state.sizeFactor, 2);
    EXPECT_EQ(f.state.modeLabel, "Masked - Plain");
}

// The longest cascade, with eight scale draws. Colours are then draws 8 to 10, the rotation is 11
// and the collision draws start at 14; SetScale is call 8.
TEST(SpriteWorkload, Stage46InSequence2ScalesTo8CollidesAndBusyLoops) {
    Fixture f(46, 2);
    RunSpriteWorkload(f.platform, f.state, f.image);
    std::vector<Expected> expected =
        ScaleDraws({{0, 1}, {0, 2}, {0, 4}, {0, 8}, {0, 1}, {0, 2}, {0, 4}, {0, 8}});
    const std::vector<Expected> mode = {
        {CallKind::SetScale, {Drawn{7}, Drawn{7}}},
        R(1, 255),
        R(1, 255),
        R(1, 255),
        {CallKind::SetColor, {Drawn{10}, Drawn{9}, Drawn{8}}},
        {CallKind::SetBlend, {double(BLEND_ADD)}},
        {CallKind::SetColor, {255.0, 255.0, 255.0}},
        {CallKind::SetBlend, {double(BLEND_MASK)}},
    };
    expected.insert(expected.end(), mode.begin(), mode.end());
    const auto tail = CollisionTail(11);
    expected.insert(expected.end(), tail.begin(), tail.end());
    ExpectCalls(f.platform, expected);
    ExpectPlacements(f.platform, 14, static_cast<float>(f.platform.calls[8].args[0]));
    EXPECT_EQ(f.state.sizeFactor, 8);
    // The busy loop is not a platform call, so ExpectCalls cannot see it; the separate counter
    // shows that it ran once for this sprite.
    EXPECT_EQ(busyLoopCalls, 1);
}

// The mode table, row by row, as the events of one sprite: every random draw with its range, and the
// colour and blend calls with their values. Blend numbers as the rules give them: mask 1, add 4,
// multiply 5.
struct ModeRow {
    const char* label;
    bool drawnColour;  // three draws from 1..255 used as blue, green, red; else 255, 255, 255
    int blend;
    bool blendDraw;  // after the blend, a draw from 0..2; 1 switches to multiply
};
// The ten stages of a size group by stage mod 10: five modes, each a ramp and its cool-down.
const ModeRow MODE_TABLE[10] = {
    {"Masked - Plain", false, 1, false},     {"Masked - Plain", false, 1, false},
    {"Masked - Coloured", true, 1, false},   {"Masked - Coloured", true, 1, false},
    {"Additive - Plain", false, 4, false},   {"Additive - Plain", false, 4, false},
    {"Additive - Coloured", true, 4, false}, {"Additive - Coloured", true, 4, false},
    {"Added and Multiplied", true, 4, true}, {"Added and Multiplied", true, 4, true},
};

// Turns a call into text so that whole sequences can be compared and printed as strings. Scale,
// rotation and draw lose their arguments, which the hand-written stage tests above check.
std::string Event(const PlatformCall& call) {
    auto n = [&](int i) {
        // The cast gives "255" where to_string on a double would give "255.000000".
        return std::to_string(static_cast<long long>(call.args[static_cast<std::size_t>(i)]));
    };
    switch (call.kind) {
        case CallKind::Rand:
            return "rand " + n(0) + ".." + n(1);
        case CallKind::SetScale:
            return "scale";
        case CallKind::SetColor:
            return "colour " + n(0) + "," + n(1) + "," + n(2);
        case CallKind::SetBlend:
            return "blend " + n(0);
        case CallKind::SetRotation:
            return "rotation";
        case CallKind::DrawImage:
            return "draw";
        default:
            // No expected list contains this word, so a collision test or any other unlisted call
            // in stages 0 to 39 fails the comparison.
            return "other";
    }
}

TEST(SpriteWorkload, ModeTableOverTheTenStagesOfEverySizeGroup) {
    const int scaleBounds[] = {1, 2, 4, 8};
    for (int group = 0; group < 4; ++group) {
        for (int mode = 0; mode < 10; ++mode) {
            const int stage = 10 * group + mode;
            const ModeRow& row = MODE_TABLE[mode];
            Fixture f(stage, 1);
            bool sawMultiply = false, sawAdd = false;
            // Every stage gets at least 12 sprites. Rows with a blend draw go on until both
            // outcomes have been seen, up to 100 sprites.
            for (int sprite = 0; sprite < 12 || (row.blendDraw && !(sawMultiply && sawAdd) && sprite < 100);
                 ++sprite) {
                f.platform.calls.clear();
                RunSpriteWorkload(f.platform, f.state, f.image);
                std::vector<std::string> actual;
                std::vector<double> draws;
                for (const PlatformCall& call : f.platform.calls) {
                    actual.push_back(Event(call));
                    if (call.kind == CallKind::Rand) draws.push_back(call.args[2]);
                }
                // The fallback of -1 matches no colour and no multiply result, so a record with
                // too few draws ends as a failed comparison.
                auto draw = [&](std::size_t i) { return i < draws.size() ? draws[i] : -1.0; };

                std::vector<std::string> expected;
                for (int g = 0; g <= group; ++g)
                    expected.push_back("rand 0.." + std::to_string(scaleBounds[g]));
                expected.push_back("scale");
                // A group makes group + 1 scale draws, so this is the index after them: stage 26
                // has scale draws 0 to 2 and its first colour draw is 3.
                const std::size_t firstColourDraw = static_cast<std::size_t>(group) + 1;
                if (row.drawnColour) {
                    expected.insert(expected.end(), 3, "rand 1..255");
                    const auto v = [&](std::size_t i) { return std::to_string(static_cast<int>(draw(i))); };
                    expected.push_back("colour " + v(firstColourDraw + 2) + "," + v(firstColourDraw + 1) +
                                       "," + v(firstColourDraw));
                } else {
                    expected.push_back("colour 255,255,255");
                }
                expected.push_back("blend " + std::to_string(row.blend));
                if (row.blendDraw) {
                    expected.push_back("rand 0..2");
                    // The blend draw follows the three colour draws. The + 3 holds because both
                    // table rows with a blend draw also draw their colour.
                    const bool multiply = draw(firstColourDraw + 3) == 1;
                    if (multiply) expected.push_back("blend 5");
                    (multiply ? sawMultiply : sawAdd) = true;
                }
                for (const char* e : {"rand 1..360", "rotation", "rand 250..350", "rand 250..550", "draw"})
                    expected.push_back(e);

                ASSERT_EQ(actual, expected) << "stage " << stage << ", sprite " << sprite;
                // The last 3 are rotation, y and x. Stage 28 gives 3 + 3 + 1 + 3 = 10, and stage 0
                // gives 1 + 0 + 0 + 3 = 4.
                const std::size_t drawsPerSprite =
                    (group + 1) + (row.drawnColour ? 3 : 0) + (row.blendDraw ? 1 : 0) + 3;
                EXPECT_EQ(draws.size(), drawsPerSprite) << "stage " << stage;
                EXPECT_EQ(f.state.modeLabel, row.label) << "stage " << stage;
                EXPECT_EQ(f.state.sizeFactor, scaleBounds[group]) << "stage " << stage;
            }
            if (row.blendDraw) {
                EXPECT_TRUE(sawMultiply && sawAdd) << "stage " << stage;
            }
        }
    }
}

// Checks the cascade on both sides of its stage boundaries: how many scale draws are made, the
// largest scale that results and whether the busy loop runs. That loop depends on the sequence
// number, not on the stage.
TEST(SpriteWorkload, ScaleRangeAndBusyLoopByStageAndSequence) {
    struct Case {
        std::int32_t stage, testNumber;
        // Here draws counts the scale draws of one sprite, and busy is the number of busy loop
        // calls per sprite, 0 or 1.
        int draws, maxScale, busy;
    };
    // Scale draws in the cascade: 1 below 10, up to 8 from 46.
    const Case cases[] = {{0, 1, 1, 1, 0},  {9, 2, 1, 1, 1},  {10, 1, 2, 2, 0}, {39, 2, 4, 8, 1},
                          {40, 1, 5, 1, 0}, {44, 2, 7, 4, 1}, {47, 1, 8, 8, 0}};
    for (const Case& c : cases) {
        Fixture f(c.stage, c.testNumber);
        int maxSeen = 0;
        // Many sprites are needed because the check below wants the largest value to be reached,
        // not merely never exceeded.
        for (int sprite = 0; sprite < 300; ++sprite) {
            f.platform.calls.clear();
            RunSpriteWorkload(f.platform, f.state, f.image);
            // Counts the Rand calls before the first call of another kind. That call is SetScale,
            // so the count is also its index: for stage 44 seven draws are calls 0 to 6 and the
            // scale is read from call 7.
            int scaleDraws = 0;
            while (f.platform.calls[static_cast<std::size_t>(scaleDraws)].kind == CallKind::Rand) ++scaleDraws;
            ASSERT_EQ(scaleDraws, c.draws) << c.stage;
            maxSeen = std::max(maxSeen, int(f.platform.calls[static_cast<std::size_t>(scaleDraws)].args[0]));
        }
        EXPECT_EQ(maxSeen, c.maxScale) << c.stage;
        // The fixture zeroed the counter for this case, so it holds the total over the 300
        // sprites: 300 in sequence 2 and 0 in sequence 1.
        EXPECT_EQ(busyLoopCalls, 300 * c.busy) << c.stage;
    }
}

}  // namespace

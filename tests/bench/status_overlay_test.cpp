// The overlay's texts, colours and positions for representative frames.
#include <gtest/gtest.h>

#include "bench/status_overlay.h"
#include "tests/support/recording_platform.h"

namespace {

// Compares the calls the overlay makes for a given state and frame rate with a list written out by
// hand. Width queries are filtered out here, so the comparison covers only the calls that set
// drawing state or draw text. The expected x positions centre the caption and the note on 400,
// with 8 pixels per character on the recording platform. The last test replaces that font to check
// the rounding.
std::vector<PlatformCall> Overlay(const BenchState& state, std::int32_t frameRate) {
    RecordingPlatform platform;
    DrawStatusOverlay(platform, state, frameRate);
    std::vector<PlatformCall> calls;
    for (const PlatformCall& call : platform.calls)
        if (call.kind != CallKind::StringWidth) calls.push_back(call);
    return calls;
}

// The rate and the count are each drawn twice, in black one pixel right and down, then in white on
// top, so the order of the calls matters. Caption and note set no colour of their own and rely on
// the white left by the count. They are calls 11 and 12 of the list.
std::vector<PlatformCall> ExpectedOverlay(const std::string& rate, const std::string& count,
                                          const std::string& caption, double captionX, const std::string& note,
                                          double noteX) {
    return {
        Call(CallKind::SetScale, {1, 1}),
        Call(CallKind::SetRotation, {0}),
        Call(CallKind::SetBlend, {BLEND_MASK}),
        Call(CallKind::SetColor, {0, 0, 0}),
        Call(CallKind::DrawString, {1, 1}, rate),
        Call(CallKind::SetColor, {255, 255, 255}),
        Call(CallKind::DrawString, {0, 0}, rate),
        Call(CallKind::SetColor, {0, 0, 0}),
        Call(CallKind::DrawString, {1, 51}, count),
        Call(CallKind::SetColor, {255, 255, 255}),
        Call(CallKind::DrawString, {0, 50}, count),
        Call(CallKind::DrawString, {captionX, 0}, caption),
        Call(CallKind::DrawString, {noteX, 14}, note),
    };
}

TEST(StatusOverlay, BeforeAnySpriteTheCaptionEndsAfterItsLastSeparator) {
    BenchState state;  // sizeFactor 0, empty label
    state.spriteCount = 100;
    // "Test 1 : sprites 16->0 : " is 25 characters: x = 400 - 200 / 2.
    EXPECT_EQ(Overlay(state, 1000), ExpectedOverlay("1000", "100", "Test 1 : sprites 16->0 : ", 300, "", 400));
}

// Size and mode come from the state as the last sprite left it, and with a count of 0 no sprite of
// stage 40 has run yet. The stage itself already counts: the number is 40 / 2 + 1 = 21, and the
// note appears.
TEST(StatusOverlay, FirstFramesOfStage40ShowThePreviousSizeAndModeWithTheNote) {
    BenchState state;
    state.stage = 40, state.spriteCount = 0, state.sizeFactor = 8, state.modeLabel = "Added and Multiplied";
    // 48 characters: x = 400 - 384 / 2 = 208; the 24-character note starts at 304.
    EXPECT_EQ(Overlay(state, 27),
              ExpectedOverlay("27", "0", "Test 21 : sprites 16->256 : Added and Multiplied", 208,
                              "with Collision Detection", 304));
}

TEST(StatusOverlay, CaptionTextsFollowStageSizeAndMode) {
    // Two successive stages share a test number, stage / 2 + 1 in whole numbers: 13 gives 7 and 47
    // gives 24. The size shown is 32 times the factor.
    const std::tuple<std::int32_t, std::int32_t, const char*, const char*> cases[] = {
        {1, 1, "Masked - Plain", "Test 1 : sprites 16->32 : Masked - Plain"},
        {13, 2, "Masked - Coloured", "Test 7 : sprites 16->64 : Masked - Coloured"},
        {25, 4, "Additive - Plain", "Test 13 : sprites 16->128 : Additive - Plain"},
        {47, 8, "Masked - Plain", "Test 24 : sprites 16->256 : Masked - Plain"},
    };
    for (auto [stage, size, label, caption] : cases) {
        BenchState state;
        state.stage = stage, state.sizeFactor = size, state.modeLabel = label;
        EXPECT_EQ(OverlayCaption(state), caption);
        EXPECT_EQ(OverlayNote(state), stage >= 40 ? "with Collision Detection" : "");
    }
}

TEST(StatusOverlay, WidthHalvingTruncatesBeforeTheSubtraction) {
    // A platform whose font measures 7 pixels per character: a 3-character text is 21 wide, and
    // 400 - 21 / 2 = 390 (not 389.5).
    struct NarrowFont : RecordingPlatform {
        int StringWidth(std::string_view text) override { return 7 * static_cast<int>(text.size()); }
    } platform;
    BenchState state;
    DrawStatusOverlay(platform, state, 5);
    // This override records no call, so the positions match the filtered list and call 11 is the
    // caption.
    const PlatformCall& caption = platform.calls[11];
    ASSERT_EQ(caption.kind, CallKind::DrawString);
    EXPECT_EQ(caption.args[0], 400 - (7 * 25) / 2);  // 313
    // The empty note has width 0 and starts exactly at the centre.
    EXPECT_EQ(platform.calls[12].args[0], 400);
}

}  // namespace

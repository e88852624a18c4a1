/*
 * Draws the rate, sprite count, caption and note after resetting the scale, rotation and blend
 * left by the last sprite. It runs after StageStep, so stage and spriteCount may already belong to
 * the next frame, while sizeFactor and modeLabel still describe the last sprite drawn.
 */
#include "bench/status_overlay.h"

namespace {

// Horizontal middle of the 800-pixel window; a text is centred on it with a truncating halving.
constexpr std::int32_t CENTRE_X = 400;

void DrawShadowed(Platform& platform, const std::string& text, float x, float y) {
    platform.SetColor(0, 0, 0);
    platform.DrawString(text, x + 1, y + 1);
    // White goes on last to cover the shadow, and the caption and note rely on it still being set.
    platform.SetColor(255, 255, 255);
    platform.DrawString(text, x, y);
}

float CentredX(Platform& platform, std::string_view text) {
    // A width of 101 halves to 50, so the text starts at 350.
    return static_cast<float>(CENTRE_X - platform.StringWidth(text) / 2);
}

}  // namespace

std::string OverlayCaption(const BenchState& state) {
    // Both stages of a pair show one number: 6 and 7 give test 4.
    std::string caption = "Test " + std::to_string(state.stage / 2 + 1);
    caption += " : sprites 16->" + std::to_string(state.sizeFactor * 32);
    caption += " : ";
    caption += state.modeLabel;
    return caption;
}

std::string_view OverlayNote(const BenchState& state) {
    return state.stage >= 40 ? "with Collision Detection" : "";
}

void DrawStatusOverlay(Platform& platform, const BenchState& state, std::int32_t frameRate) {
    platform.SetScale(1, 1);
    platform.SetRotation(0);
    platform.SetBlend(BLEND_MASK);

    DrawShadowed(platform, std::to_string(frameRate), 0, 0);
    DrawShadowed(platform, std::to_string(state.spriteCount), 0, 50);

    // Caption and note stay white and have no shadow.
    const std::string caption = OverlayCaption(state);
    const std::string_view note = OverlayNote(state);
    platform.DrawString(caption, CentredX(platform, caption), 0);
    platform.DrawString(note, CentredX(platform, note), 14);
}

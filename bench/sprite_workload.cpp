/*
 * Draws one sprite with random properties and leaves its scale bound and mode label in BenchState
 * for the overlay. The stage selects the scale bound, the mode by its last digit and, from 40 on,
 * an extra collision test. The Rand calls follow a fixed order for each stage, so moving, adding
 * or dropping one shifts which draw each later property gets.
 */
#include "bench/sprite_workload.h"

#include <cstdint>

#include "bench/busy_loop.h"

namespace {

constexpr std::int32_t COLLISION_STAGES = 40;

// Scale upper bound by stage; each row that applies draws again, the last one wins.
struct SizeRow {
    std::int32_t fromStage;
    std::int32_t factor;
};
// Rows must stay in ascending fromStage order, because the loop in RunSpriteWorkload stops at the
// first row above the current stage.
constexpr SizeRow SIZE_CASCADE[] = {
    {0, 1}, {10, 2}, {20, 4}, {30, 8}, {40, 1}, {42, 2}, {44, 4}, {46, 8},
};

void SetRandomColor(Platform& platform) {
    // Drawn in the order blue, green, red.
    const std::int32_t blue = platform.Rand(1, 255);
    const std::int32_t green = platform.Rand(1, 255);
    const std::int32_t red = platform.Rand(1, 255);
    // The separate locals fix the order of the draws; as arguments of this one call they would be
    // evaluated in an unspecified order.
    platform.SetColor(red, green, blue);
}

void ApplyMode(Platform& platform, BenchState& state) {
    // Stages pair up because an odd stage only removes the sprites its even stage added, so both
    // keep one mode: 32 and 33 are both coloured masked.
    switch (state.stage % 10) {
        case 0:
        case 1:
            platform.SetColor(255, 255, 255);
            platform.SetBlend(BLEND_MASK);
            state.modeLabel = "Masked - Plain";
            break;
        case 2:
        case 3:
            SetRandomColor(platform);
            platform.SetBlend(BLEND_MASK);
            state.modeLabel = "Masked - Coloured";
            break;
        case 4:
        case 5:
            platform.SetColor(255, 255, 255);
            platform.SetBlend(BLEND_ADD);
            state.modeLabel = "Additive - Plain";
            break;
        case 6:
        case 7:
            SetRandomColor(platform);
            platform.SetBlend(BLEND_ADD);
            state.modeLabel = "Additive - Coloured";
            break;
        default:
            SetRandomColor(platform);
            platform.SetBlend(BLEND_ADD);
            state.modeLabel = "Added and Multiplied";
            // BLEND_ADD stays in force unless this draw gives 1, so a single frame of these stages
            // can mix both blends.
            if (platform.Rand(0, 2) == 1) platform.SetBlend(BLEND_MULTIPLY);
            break;
    }
}

}  // namespace

void RunSpriteWorkload(Platform& platform, BenchState& state, Handle spriteImage) {
    std::int32_t scale = 0;
    for (const SizeRow& row : SIZE_CASCADE) {
        if (state.stage < row.fromStage) break;
        // Stage 25 draws with bounds 1, 2 and 4 and keeps the third value; stage 44 makes seven
        // draws and also ends with bound 4.
        scale = platform.Rand(0, row.factor);
        state.sizeFactor = row.factor;
    }
    const auto s = static_cast<float>(scale);
    platform.SetScale(s, s);

    // The mode's own draws happen even in collision stages, which then override the result.
    ApplyMode(platform, state);
    if (state.stage >= COLLISION_STAGES) {
        platform.SetColor(255, 255, 255);
        platform.SetBlend(BLEND_MASK);
        state.modeLabel = "Masked - Plain";
    }

    const std::int32_t rotation = platform.Rand(1, 360);
    platform.SetRotation(static_cast<float>(rotation));

    const std::int32_t y = platform.Rand(250, 350);
    const std::int32_t x = platform.Rand(250, 550);
    platform.DrawImage(spriteImage, static_cast<float>(x), static_cast<float>(y), 0);

    if (state.stage >= COLLISION_STAGES) {
        // The second copy's values are drawn first.
        const std::int32_t rotation2 = platform.Rand(1, 360);
        const std::int32_t y2 = platform.Rand(1, 599);
        const std::int32_t x2 = platform.Rand(1, 799);
        const std::int32_t rotation1 = platform.Rand(1, 360);
        const std::int32_t y1 = platform.Rand(1, 599);
        const std::int32_t x1 = platform.Rand(1, 799);
        // Both placements share the drawn sprite's scale but have their own positions and
        // rotations; they are only tested, not drawn.
        const ImagePlacement first{
            spriteImage,
            0,
            {static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(rotation1), s, s}};
        const ImagePlacement second{
            spriteImage,
            0,
            {static_cast<float>(x2), static_cast<float>(y2), static_cast<float>(rotation2), s, s}};
        platform.ImagesCollide(first, second);  // the result is deliberately unused
    }

    // Runs once per sprite before RunFrame reads the clock, so its cost counts towards the
    // measured frame time.
    if (state.testNumber == 2) RunBusyLoop();
}

// spritebench_collision_cost: what one sprite of a collision stage costs with a given sprite image,
// sprite by sprite, so that the worst case shows and not only the mean. Each sprite is the body's own
// RunSpriteWorkload (its draw, over a driver that draws nothing, and its overlap test at the
// benchmark's placements and scales) through the desktop platform's 2D layer and handle table.
//
//   spritebench_collision_cost [--count N] [--two-corners SIZE | PNG]
//
// The image is a PNG file loaded as the program loads its sprite, or, by default, made in memory:
// SIZE x SIZE (8192), transparent but for two opaque texels at opposite corners, so that its opaque
// texels touch all four borders and two placed copies almost never share one.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "bench/bench_state.h"
#include "bench/sprite_workload.h"
#include "perf/common/null_render_driver.h"
#include "perf/common/sprite_platform.h"
#include "platform/platform.h"
#include "platform/image/png_loader.h"
#include "platform/services/system.h"

namespace {

// This thread's processor time: on a shared machine a sprite's wall time also holds the time the
// thread waited for a core, which can be a whole scheduler slice.
double ThreadCpuMicros() {
    return ThreadProcessorSeconds() * 1e6;
}

struct Summary {
    double median, mean, worst, total;
};

Summary Summarise(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    double sum = 0;
    for (const double v : values) sum += v;
    return {values[values.size() / 2], sum / static_cast<double>(values.size()), values.back(), sum};
}

void PrintRow(const std::string& stage, const std::string& scales, const char* clock, const Summary& s) {
    std::printf("%-6s %-7s %-5s %10.2f %10.2f %10.2f %10.3f\n", stage.c_str(), scales.c_str(), clock,
                s.median, s.mean, s.worst, s.total / 1e6);
}

RgbaImage TwoCorners(int size) {
    RgbaImage image;
    image.width = image.height = size;
    image.pixels.assign(static_cast<std::size_t>(size) * size * 4, 0);
    for (const std::size_t texel : {std::size_t{0}, static_cast<std::size_t>(size) * size - 1}) {
        std::memset(&image.pixels[texel * 4], 255, 4);
    }
    return image;
}

[[noreturn]] void Usage(const char* why) {
    std::fprintf(stderr,
                 "spritebench_collision_cost: %s\n"
                 "usage: spritebench_collision_cost [--count N] [--two-corners SIZE | PNG]\n",
                 why);
    std::exit(2);
}

int PositiveArgument(const char* text, const char* option) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value <= 0 || value > 1000000) {
        Usage((std::string(option) + " needs a whole number from 1 to 1000000").c_str());
    }
    return static_cast<int>(value);
}

}  // namespace

int main(int argc, char** argv) {
    int count = 2000;
    int size = 8192;
    const char* png = nullptr;
    for (int k = 1; k < argc; ++k) {
        const std::string arg = argv[k];
        if ((arg == "--count" || arg == "--two-corners") && k + 1 < argc) {
            (arg == "--count" ? count : size) = PositiveArgument(argv[++k], arg.c_str());
        } else if (arg == "--help") {
            Usage("times each sprite of the four collision stages");
        } else if (arg.starts_with("--") || png != nullptr) {
            Usage(("unexpected argument \"" + arg + "\"").c_str());
        } else {
            png = argv[k];
        }
    }
    try {
        NullRenderDriver driver;
        SpritePlatform platform(driver);
        const Handle image =
            platform.AddImage(png != nullptr ? LoadPngImage(png, IMAGE_MASKED) : TwoCorners(size));
        std::printf(
            "image: %s; %d sprites per collision stage, times in microseconds\n",
            png != nullptr
                ? png
                : ("two opaque corners, " + std::to_string(size) + " x " + std::to_string(size)).c_str(),
            count);
        std::printf("%-6s %-7s %-5s %10s %10s %10s %10s\n", "stage", "scales", "clock", "median", "mean",
                    "worst", "total (s)");
        std::vector<double> allWall;
        std::vector<double> allCpu;
        for (const int stage : {40, 42, 44, 46}) {
            BenchState state;
            state.stage = stage;
            std::vector<double> wall;
            std::vector<double> cpu;
            for (int n = 0; n < count; ++n) {
                const double cpuStart = ThreadCpuMicros();
                const auto start = std::chrono::steady_clock::now();
                RunSpriteWorkload(platform, state, image);
                const auto end = std::chrono::steady_clock::now();
                cpu.push_back(ThreadCpuMicros() - cpuStart);
                wall.push_back(std::chrono::duration<double, std::micro>(end - start).count());
            }
            allWall.insert(allWall.end(), wall.begin(), wall.end());
            allCpu.insert(allCpu.end(), cpu.begin(), cpu.end());
            const std::string scales = "0.." + std::to_string(state.sizeFactor);
            PrintRow(std::to_string(stage), scales, "wall", Summarise(wall));
            PrintRow(std::to_string(stage), scales, "cpu", Summarise(cpu));
        }
        PrintRow("all", "", "wall", Summarise(allWall));
        PrintRow("all", "", "cpu", Summarise(allCpu));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "spritebench_collision_cost: %s\n", error.what());
        return 1;
    }
    return 0;
}

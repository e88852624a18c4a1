// spritebench_driver_cost: what each layer of our own code costs per sprite before the graphics API,
// on any build (Google Benchmark, which spritebench_microbench runs on, is native only).
//
//   spritebench_driver_cost [--stages LIST] [--repetitions N] [--sprites N]
//
// For each stage it runs the benchmark's own RunSpriteWorkload on: a platform whose calls do nearly
// nothing (the body alone); the desktop platform's 2D layer over a driver that draws nothing; and the
// same layer over each real driver of the build whose API calls are counted and not executed
// (counted_driver.h). Sides take turns (A B C A B C ...), each turn times a run of sprites, drawn in
// frames (sprite_frames.h), in the thread's processor time, and the summary gives each side's median
// and the differences between them: the 2D layer's share and each driver's share per sprite, with the
// driver's API calls per sprite.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_state.h"
#include "bench/sprite_workload.h"
#include "perf/counted/counted_driver.h"
#include "perf/counted/counting_platform.h"
#include "perf/common/measure_support.h"
#include "perf/common/null_render_driver.h"
#include "perf/common/perf_sprite.h"
#include "perf/common/sprite_frames.h"
#include "perf/common/sprite_platform.h"
#include "platform/platform_error.h"
#include "platform/services/system.h"

namespace {

struct Options {
    std::vector<int> stages{0, 2, 8, 38};
    int repetitions = 5;
    int sprites = 20000000;
};

const char* const kUsage =
    "usage: spritebench_driver_cost [--stages LIST] [--repetitions N] [--sprites N]\n"
    "  --stages LIST      the benchmark's stages, comma-separated (0..47; default 0,2,8,38)\n"
    "  --repetitions N    timed runs per side and stage, 1..1000 (default 5)\n"
    "  --sprites N        sprites per timed run, 1000..1000000000 (default 20000000; Windows counts\n"
    "                     processor time in 10 ms steps under Wine, 0.5 ns a sprite at the default)\n";

[[noreturn]] void Usage(const std::string& why) {
    std::fprintf(stderr, "spritebench_driver_cost: %s\n%s", why.c_str(), kUsage);
    std::exit(2);
}

int WholeNumber(const std::string& text, int low, int high, const std::string& what) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < low || value > high)
        Usage(what + " needs a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
              ", not \"" + text + "\"");
    return static_cast<int>(value);
}

Options ParseOptions(int argc, char** argv) {
    Options options;
    for (int k = 1; k < argc; ++k) {
        const std::string arg = argv[k];
        if (arg == "--help") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        }
        if (arg != "--stages" && arg != "--repetitions" && arg != "--sprites")
            Usage("unexpected argument \"" + arg + "\"");
        if (k + 1 >= argc) Usage(arg + " needs a value");
        const std::string value = argv[++k];
        if (arg == "--repetitions") {
            options.repetitions = WholeNumber(value, 1, 1000, arg);
        } else if (arg == "--sprites") {
            options.sprites = WholeNumber(value, 1000, 1000000000, arg);
        } else {
            options.stages.clear();
            std::size_t start = 0;
            for (;;) {
                const std::size_t comma = value.find(',', start);
                options.stages.push_back(WholeNumber(value.substr(start, comma - start), 0, 47, arg));
                if (comma == std::string::npos) break;
                start = comma + 1;
            }
        }
    }
    return options;
}

// One way of running the workload, with its own platform and generator.
struct Side {
    std::string name;
    Platform* platform;
    Handle sprite;
    const CountedDriver* counted;  // null for the body alone and the null driver
    std::vector<double> nsPerSprite;
    double apiCallsPerSprite = 0;
};

// Times `sprites` sprites of one stage on a side, in this thread's processor time.
double TimeSprites(Side& side, int stage, int sprites) {
    BenchState bench;
    bench.stage = stage;
    const std::int64_t callsBefore = side.counted != nullptr ? side.counted->ApiCalls() : 0;
    const double start = ThreadProcessorSeconds();
    SpriteFrames frames(*side.platform);
    for (int n = 0; n < sprites; ++n) {
        RunSpriteWorkload(*side.platform, bench, side.sprite);
        frames.SpriteDrawn();
    }
    frames.Finish();
    const double seconds = ThreadProcessorSeconds() - start;
    if (side.counted != nullptr)
        side.apiCallsPerSprite = static_cast<double>(side.counted->ApiCalls() - callsBefore) / sprites;
    return seconds * 1e9 / sprites;
}

void Run(const Options& options) {
    CountingPlatform counting;
    NullRenderDriver nullDriver;
    SpritePlatform nullPlatform(nullDriver);
    std::vector<std::unique_ptr<CountedDriver>> drivers;
    std::vector<std::unique_ptr<SpritePlatform>> driverPlatforms;
    std::vector<Side> sides;
    sides.push_back({"body", &counting, 1, nullptr, {}});
    sides.push_back({"2D layer", &nullPlatform, nullPlatform.AddImage(PerfSprite()), nullptr, {}});
    for (const CountedBackend& backend : CountedBackends()) {
        drivers.push_back(backend.open());
        driverPlatforms.push_back(std::make_unique<SpritePlatform>(drivers.back()->Driver()));
        SpritePlatform& platform = *driverPlatforms.back();
        sides.push_back({backend.name, &platform, platform.AddImage(PerfSprite()), drivers.back().get(), {}});
    }

    std::printf(
        "processor time per sprite in ns, median of %d timed run%s of %d sprites per side, sides taking "
        "turns; load average %s\n",
        options.repetitions, options.repetitions == 1 ? "" : "s", options.sprites, LoadAverage().c_str());
    std::printf("%-6s", "stage");
    for (const Side& side : sides) std::printf(" %12s", side.name.c_str());
    std::printf(" | %12s", "2D share");
    for (std::size_t d = 2; d < sides.size(); ++d)
        std::printf(" %12s %10s", (sides[d].name + " share").c_str(), "API calls");
    std::printf("\n");
    for (const int stage : options.stages) {
        for (Side& side : sides) side.nsPerSprite.clear();
        for (int repetition = 0; repetition < options.repetitions; ++repetition)
            for (Side& side : sides) side.nsPerSprite.push_back(TimeSprites(side, stage, options.sprites));
        std::printf("%-6d", stage);
        for (const Side& side : sides) std::printf(" %12.1f", Median(side.nsPerSprite));
        const double layer = Median(sides[1].nsPerSprite);
        std::printf(" | %12.1f", layer - Median(sides[0].nsPerSprite));
        for (std::size_t d = 2; d < sides.size(); ++d)
            std::printf(" %12.1f %10.2f", Median(sides[d].nsPerSprite) - layer, sides[d].apiCallsPerSprite);
        std::printf("\n");
        std::fflush(stdout);
    }
    for (std::size_t d = 2; d < sides.size(); ++d) {
        if (sides[d].counted->UnservedCalls() != 0)
            throw PlatformError("the counted " + sides[d].name + " API failed " +
                                std::to_string(sides[d].counted->UnservedCalls()) +
                                " calls it does not serve: the driver's figures are not its real path's");
    }
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = ParseOptions(argc, argv);
    try {
        Run(options);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "spritebench_driver_cost: %s\n", error.what());
        return 1;
    }
    return 0;
}

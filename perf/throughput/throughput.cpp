// spritebench_throughput: a driver (OpenGL, Vulkan, or on Windows Direct3D 9, 11 or 12) against a batched
// reference through the same context or device, in one window and one run.
// For each of the benchmark's cells (mode x size group, collision groups) both sides draw the same
// sprites - the benchmark's own per-sprite workload, the generator reset every frame - one side through
// the real driver (one draw per sprite), the other recorded and drawn in one call per frame. Frames
// alternate between the sides (A B A B ...) so drift on a shared machine hits both alike. Prints per
// cell the median frame time of each and their ratio, and optionally the benchmark's ramp for each.
// A developer tool: not part of the deliverables.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_state.h"
#include "bench/sprite_workload.h"
#include "perf/common/measure_support.h"
#include "perf/common/sprite_platform.h"
#include "perf/throughput/throughput_options.h"
#include "perf/throughput/throughput_rig.h"
#include "perf/throughput/zero_area_driver.h"
#include "platform/platform.h"
#include "platform/platform_error.h"
#include "platform/image/png_loader.h"
#include "platform/services/system.h"

namespace {

const char* const CELL_MODE_NAMES[] = {"Masked - Plain", "Masked - Coloured", "Additive - Plain",
                                       "Additive - Coloured", "Added and Multiplied"};
const char* const GROUP_NAMES[] = {"16->32", "16->64", "16->128", "16->256"};

std::string CellName(int stage) {
    if (stage >= 40) return std::string("collision ") + GROUP_NAMES[(stage - 40) / 2];
    return std::string(GROUP_NAMES[stage / 10]) + " " + CELL_MODE_NAMES[stage % 10 / 2];
}

// One side of the comparison: a driver and the per-sprite platform over it.
struct Side {
    RenderDriver& driver;
    SpritePlatform platform;
    Handle sprite;
    // The driver side only: both sides share the context or device, the reference sets all of its
    // state at each batch, and the driver is told to send all of its own again after it.
    RenderDriver* driverToReset;

    Side(RenderDriver& sideDriver, const RgbaImage& image, RenderDriver* reset)
        : driver(sideDriver), platform(sideDriver), sprite(0), driverToReset(reset) {
        sprite = platform.AddImage(image);
    }

    void Prepare() {
        if (driverToReset != nullptr) driverToReset->ResetDeviceState();
    }

    void DrawSprites(int stage, int count) {
        BenchState bench;
        bench.stage = stage;
        platform.ResetRandom();
        platform.Cls();
        for (int i = 0; i < count; ++i) RunSpriteWorkload(platform, bench, sprite);
    }

    // Clear, the sprites, present; milliseconds.
    double Frame(int stage, int count) {
        Prepare();
        const auto start = std::chrono::steady_clock::now();
        DrawSprites(stage, count);
        platform.Flip(0);
        const auto end = std::chrono::steady_clock::now();
        return std::chrono::duration<double, std::milli>(end - start).count();
    }
};

struct FixedCountResult {
    double driverMs, referenceMs;
};

FixedCountResult MeasureFixedCount(Side& driver, Side& reference, int stage,
                                   const ThroughputOptions& options) {
    const int count = ThroughputCount(options, stage);
    for (int i = 0; i < options.warmup; ++i) {
        driver.Frame(stage, count);
        reference.Frame(stage, count);
    }
    std::vector<double> a;
    std::vector<double> b;
    for (int i = 0; i < options.frames; ++i) {
        a.push_back(driver.Frame(stage, count));
        b.push_back(reference.Frame(stage, count));
    }
    return {Median(a), Median(b)};
}

// The benchmark's ramp: +100 sprites a frame; the five-frame average of whole-millisecond frame
// rates is checked before each frame's rate joins it; the counts recorded are those after the
// increment, at the first average below 50 and at the first below 30 (which ends the ramp).
struct Ramp {
    std::int32_t count = 0;
    std::int32_t samples[4] = {1000, 1000, 1000, 1000};
    std::int32_t average = 1000;
    std::int32_t at50 = 0;
    std::int32_t at30 = 0;
    bool done = false;

    void Step(std::uint32_t elapsedMs) {
        count += 100;
        if (average < 30) {
            at30 = count;
            done = true;
        } else if (average < 50 && at50 == 0) {
            at50 = count;
        }
        const auto rate = static_cast<std::int32_t>(1000 / std::max<std::uint32_t>(1, elapsedMs));
        average = (samples[0] + samples[1] + samples[2] + samples[3] + rate) / 5;
        samples[0] = samples[1];
        samples[1] = samples[2];
        samples[2] = samples[3];
        samples[3] = rate;
        // A guard for a machine far faster than this one: no ramp runs for ever.
        if (count > 2000000) done = true;
    }
};

std::uint32_t RampFrame(Side& side, int stage, int count) {
    side.Prepare();
    const std::uint32_t start = SystemMillisecs();
    side.DrawSprites(stage, count);
    side.platform.Flip(0);
    return SystemMillisecs() - start;
}

struct RampResult {
    Ramp driver, reference;
};

RampResult MeasureRamp(Side& driver, Side& reference, int stage) {
    RampResult result;
    while (!result.driver.done || !result.reference.done) {
        if (!result.driver.done) result.driver.Step(RampFrame(driver, stage, result.driver.count));
        if (!result.reference.done)
            result.reference.Step(RampFrame(reference, stage, result.reference.count));
    }
    return result;
}

// One frame of each side read back before presenting: how many pixels differ, and by how much.
// Returns the number that differ.
long CheckPixels(Side& driver, Side& reference, int stage, int count) {
    driver.Prepare();
    driver.DrawSprites(stage, count);
    const RgbaImage a = driver.driver.ReadBackBuffer();
    driver.platform.Flip(0);
    reference.DrawSprites(stage, count);
    const RgbaImage b = reference.driver.ReadBackBuffer();
    reference.platform.Flip(0);
    long differing = 0;
    int largest = 0;
    for (std::size_t i = 0; i + 3 < a.pixels.size() && i + 3 < b.pixels.size(); i += 4) {
        int worst = 0;
        for (int c = 0; c < 3; ++c)
            worst = std::max(worst, std::abs(int{a.pixels[i + c]} - int{b.pixels[i + c]}));
        differing += worst > 0 ? 1 : 0;
        largest = std::max(largest, worst);
    }
    std::printf("  check %-32s %ld pixels differ (largest channel difference %d)\n", CellName(stage).c_str(),
                differing, largest);
    return differing;
}

struct CellRecord {
    std::vector<double> driverMs, referenceMs, ratio;
    std::vector<double> driver50, driver30, reference50, reference30, ratio30;
};

std::string Range(const std::vector<double>& values, const char* format) {
    if (values.empty()) return "-";
    const auto text = [format](double value) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, format, value);
        return std::string(buffer);
    };
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    return text(Median(values)) + " [" + text(*low) + ".." + text(*high) + "]";
}

int Run(const ThroughputOptions& options) {
    const ThroughputRig rig = OpenThroughputRig(options);
    const RgbaImage image =
        LoadPngImage(options.sprite.empty() ? SPRITEBENCH_SPRITE_FILE : options.sprite, IMAGE_MASKED);
    RenderDriver& referenceDriver = *rig.reference;
    ZeroAreaDriver pointDriver(*rig.driver);
    ZeroAreaDriver pointReference(referenceDriver);
    Side driver(options.zeroArea ? pointDriver : *rig.driver, image, rig.driver.get());
    Side reference(options.zeroArea ? pointReference : referenceDriver, image, nullptr);

    std::printf("%s", rig.setup.c_str());
    if (options.zeroArea)
        std::printf("every quad collapsed to a point on both sides: the draws without their pixels\n");
    std::printf("frames %d (+%d warm-up) per side and cell, runs %d; load average %s\n", options.frames,
                options.warmup, options.runs, LoadAverage().c_str());

    int cellsDiffering = 0;
    if (options.check) {
        for (int stage : options.stages)
            cellsDiffering +=
                CheckPixels(driver, reference, stage, ThroughputCount(options, stage)) > 0 ? 1 : 0;
    }

    std::vector<CellRecord> records(options.stages.size());
    for (int run = 0; run < options.runs; ++run) {
        std::printf("run %d\n", run + 1);
        for (std::size_t cell = 0; cell < options.stages.size(); ++cell) {
            const int stage = options.stages[cell];
            CellRecord& record = records[cell];
            if (options.fixedCount) {
                const FixedCountResult r = MeasureFixedCount(driver, reference, stage, options);
                record.driverMs.push_back(r.driverMs);
                record.referenceMs.push_back(r.referenceMs);
                record.ratio.push_back(r.driverMs / r.referenceMs);
                std::printf(
                    "  %-32s %5d sprites: driver %8.2f ms  reference %8.2f ms  ratio %.3f  (%d draw "
                    "call%s)\n",
                    CellName(stage).c_str(), ThroughputCount(options, stage), r.driverMs, r.referenceMs,
                    r.driverMs / r.referenceMs, rig.reference->LastDrawCalls(),
                    rig.reference->LastDrawCalls() == 1 ? "" : "s");
            }
            for (int repeat = 0; options.ramp && repeat < options.rampRepeats; ++repeat) {
                const RampResult r = MeasureRamp(driver, reference, stage);
                record.driver50.push_back(r.driver.at50);
                record.driver30.push_back(r.driver.at30);
                record.reference50.push_back(r.reference.at50);
                record.reference30.push_back(r.reference.at30);
                record.ratio30.push_back(static_cast<double>(r.driver.at30) / r.reference.at30);
                std::printf(
                    "  %-32s ramp: driver 50 fps %6d, 30 fps %6d | reference %6d, %6d | ratio at 30 %.3f\n",
                    CellName(stage).c_str(), r.driver.at50, r.driver.at30, r.reference.at50, r.reference.at30,
                    static_cast<double>(r.driver.at30) / r.reference.at30);
            }
            std::fflush(stdout);
        }
    }

    std::printf("\nsummary: median [min..max] over %d run%s; load average now %s\n", options.runs,
                options.runs == 1 ? "" : "s", LoadAverage().c_str());
    for (std::size_t cell = 0; cell < options.stages.size(); ++cell) {
        const CellRecord& r = records[cell];
        std::printf("%-32s", CellName(options.stages[cell]).c_str());
        if (options.fixedCount) {
            std::printf(" | driver %s ms | reference %s ms | ratio %s", Range(r.driverMs, "%.2f").c_str(),
                        Range(r.referenceMs, "%.2f").c_str(), Range(r.ratio, "%.3f").c_str());
        }
        if (options.ramp) {
            std::printf(" | 30 fps: driver %s, reference %s, ratio %s", Range(r.driver30, "%.0f").c_str(),
                        Range(r.reference30, "%.0f").c_str(), Range(r.ratio30, "%.3f").c_str());
            std::printf(" | 50 fps: driver %s, reference %s", Range(r.driver50, "%.0f").c_str(),
                        Range(r.reference50, "%.0f").c_str());
        }
        std::printf("\n");
    }
    if (cellsDiffering > 0) {
        std::fprintf(stderr,
                     "spritebench_throughput: driver and reference drew different pixels in %d cell%s\n",
                     cellsDiffering, cellsDiffering == 1 ? "" : "s");
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    ThroughputOptions options;
    std::string error;
    if (!ParseThroughputOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "spritebench_throughput: %s\n%s", error.c_str(), ThroughputUsage());
        return 2;
    }
    if (options.help) {
        std::printf("%s", ThroughputUsage());
        return 0;
    }
    try {
        return Run(options);
    } catch (const PlatformError& failure) {
        std::fprintf(stderr, "spritebench_throughput: %s\n", failure.what());
        return 1;
    }
}

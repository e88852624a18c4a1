// Parsing of spritebench_throughput's options.
#include "perf/throughput/throughput_options.h"

#include <cstdlib>
#include <sstream>

#include "platform/backend_table.h"

namespace {

// Turns the command line into checked options and gives the sprite count for a cell.
// ParseThroughputOptions fills in the default stages, reads argv from left to right with
// ParseCount and ParseCells checking the values, and last tests the driver against the other
// choices. When it returns false, options may already be partly changed. ThroughputCount indexes a
// table by stage, so it relies on the range that ParseCells enforces.
bool ParseCount(const std::string& text, int least, int& out) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // strtol stops at the first character it cannot use, so "12x" leaves end on the x and is
    // refused. Empty text leaves end on the terminator and needs its own test. A number too big
    // for long comes back as the nearest limit of long, which the range test refuses, so errno is
    // not needed and the cast to int cannot overflow.
    if (text.empty() || *end != '\0' || value < least || value > 10000000) return false;
    out = static_cast<int>(value);
    return true;
}

// "all", "sizes", "collision", or stage numbers separated by commas (even, 0..46).
bool ParseCells(const std::string& text, std::vector<int>& stages) {
    stages.clear();
    if (text == "all" || text == "sizes" || text == "collision") {
        const int first = text == "collision" ? 40 : 0;
        const int last = text == "sizes" ? 38 : 46;
        // Even stages only: "sizes" gives 20 of them, "collision" 4 and "all" 24.
        for (int stage = first; stage <= last; stage += 2) stages.push_back(stage);
        return true;
    }
    std::stringstream list(text);
    std::string item;
    while (std::getline(list, item, ',')) {
        int stage = 0;
        // The empty item in "0,,8" fails in ParseCount. A repeated stage is kept, so "8,8" lists
        // that cell twice.
        if (!ParseCount(item, 0, stage) || stage > 46 || stage % 2 != 0) return false;
        stages.push_back(stage);
    }
    // Empty text gives no items at all, so the loop never gets to refuse it.
    return !stages.empty();
}

}  // namespace

int ThroughputCount(const ThroughputOptions& options, int stage) {
    if (options.count > 0) return options.count;
    // Scales 0..1, 0..2, 0..4, 0..8: a sprite covers on average 0.5, 1.7, 6 and 23 times its image.
    constexpr int COUNT_BY_GROUP[] = {5000, 2500, 1100, 300};
    // Both ranges map to groups 0..3: stage 12 gives 12 / 10 = 1 and 2500 sprites, stage 44 gives
    // (44 - 40) / 2 = 2 and 1100. A stage of 48 or more would read past the table.
    const int group = stage >= 40 ? (stage - 40) / 2 : stage / 10;
    return COUNT_BY_GROUP[group];
}

const char* ThroughputUsage() {
    // The defaults quoted here are plain text, repeated from ThroughputOptions and COUNT_BY_GROUP,
    // so a change there has to be made here too.
    return "usage: spritebench_throughput [options]\n"
           "  --api A            gl (default), vulkan, or d3d9, d3d11 and d3d12 (Windows builds)\n"
           "  --count N          sprites per frame in the fixed-count comparison (default: by size\n"
           "                     group, 5000, 2500, 1100 and 300, about 30 ms a frame here)\n"
           "  --frames N         timed frames per side and cell (default 31)\n"
           "  --warmup N         untimed frames per side first (default 4)\n"
           "  --runs N           passes over the cells; medians and ranges across them (default 1)\n"
           "  --cells LIST       all | sizes | collision | even stages, e.g. 0,8,38 (default all)\n"
           "  --ramp             also ramp each cell to 30 fps by the benchmark's rule\n"
           "  --ramp-only        only the ramps\n"
           "  --ramp-repeats N   ramps per side and cell in each run (default 1)\n"
           "  --check            compare one frame of each side pixel by pixel per cell; exit\n"
           "                     status 1 when any pixel differs\n"
           "  --state-switching  gl, vulkan: the driver's path for devices without dual-source\n"
           "                     blending (state switching; one pipeline per mode)\n"
           "  --zero-area        every quad collapsed to a point on both sides: the cost of a draw\n"
           "                     beyond its pixels\n"
           "  --reference K      fixed (default): one call a frame, mixed modes on gl's dual-source\n"
           "                     program and one call per run of one mode on d3d9;\n"
           "                     dual (gl): the dual-source program for every frame;\n"
           "                     one-call (d3d9): mixed frames in one call, pixels not the same\n"
           "  --sprite PATH      the sprite image (default: the project's assets/QPlatTrans.png)\n"
           "  --help             this text\n";
}

bool ParseThroughputOptions(int argc, char** argv, ThroughputOptions& options, std::string& error) {
    ParseCells("all", options.stages);
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        const bool hasValue = i + 1 < argc;
        // Read ahead before the option is known; options without a value ignore it. Past the end
        // of argv it is empty, and hasValue tells that apart from an empty argument.
        const std::string value = hasValue ? argv[i + 1] : "";
        bool ok = true;
        bool tookValue = true;
        if (name == "--count") {
            ok = ParseCount(value, 0, options.count);
        } else if (name == "--frames") {
            ok = ParseCount(value, 1, options.frames);
        } else if (name == "--warmup") {
            ok = ParseCount(value, 0, options.warmup);
        } else if (name == "--runs") {
            ok = ParseCount(value, 1, options.runs);
        } else if (name == "--ramp-repeats") {
            ok = ParseCount(value, 1, options.rampRepeats);
        } else if (name == "--cells") {
            ok = ParseCells(value, options.stages);
        } else if (name == "--api") {
            const BackendRow* backend = BackendByToken(value);
            ok = backend != nullptr;
            if (ok) options.api = backend->driver;
        } else if (name == "--reference") {
            ok = value == "fixed" || value == "dual" || value == "one-call";
            // An unknown word lands on Fixed here, but ok is then false and the parse fails below.
            options.reference = value == "dual"       ? ReferenceDrawing::DualSource
                                : value == "one-call" ? ReferenceDrawing::OneCall
                                                      : ReferenceDrawing::Fixed;
        } else if (name == "--sprite") {
            ok = !value.empty();
            options.sprite = value;
        } else {
            tookValue = false;
            if (name == "--ramp") {
                options.ramp = true;
            } else if (name == "--ramp-only") {
                options.ramp = true;
                // A later --ramp does not turn the fixed-count comparison back on, so the two
                // options may come in either order.
                options.fixedCount = false;
            } else if (name == "--help") {
                options.help = true;
            } else if (name == "--check") {
                options.check = true;
            } else if (name == "--state-switching") {
                options.stateSwitching = true;
            } else if (name == "--zero-area") {
                options.zeroArea = true;
            } else {
                error = "unknown option " + name;
                return false;
            }
        }
        // The next argument is taken as the value whatever it looks like: "--frames --check" fails
        // on "--check" as a number.
        if (tookValue && (!hasValue || !ok)) {
            error = "bad or missing value for " + name;
            return false;
        }
        if (tookValue) ++i;
    }
    // Checked after the loop, so "--reference one-call --api d3d9" works as well as the other
    // order. When an option is repeated, its last value counts.
    const bool gl = options.api == GraphicsDriver::OpenGL;
    const bool d3d9 = options.api == GraphicsDriver::Direct3D9;
    const bool vulkan = options.api == GraphicsDriver::Vulkan;
    if (!gl && !vulkan && options.stateSwitching) {
        error = "--state-switching is an OpenGL and Vulkan choice (Direct3D has one path)";
        return false;
    }
    if (!gl && options.reference == ReferenceDrawing::DualSource) {
        error = "--reference dual is an OpenGL choice";
        return false;
    }
    if (!d3d9 && options.reference == ReferenceDrawing::OneCall) {
        error =
            "--reference one-call is a Direct3D 9 choice (OpenGL and Vulkan draw every frame in one call)";
        return false;
    }
    return true;
}

// Command line of spritebench_throughput: which cells, how many sprites and frames, the ramps, and
// which driver path and reference to run.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

// How the yardstick draws a frame. Fixed: one call for a frame of one mode; a frame of mixed modes
// in one call on OpenGL's dual-source program or Vulkan's dual-source pipeline, one call per run of one
// mode on Direct3D 9, whose fixed function cannot draw add and multiply in one call. DualSource (OpenGL): the
// program for every frame. OneCall (Direct3D 9): mixed frames in one call too, in their first sprite's mode.
enum class ReferenceDrawing { Fixed, DualSource, OneCall };

struct ThroughputOptions {
    GraphicsDriver api = GraphicsDriver::OpenGL;
    int count = 0;  // sprites per frame for the fixed-count comparison; 0: by size group

    int frames = 31;  // timed frames per side and cell (odd: the median is one frame)
    int warmup = 4;   // untimed frames per side before them
    int runs = 1;     // passes over all cells; the summary gives medians and ranges across them
    bool fixedCount = true;
    bool ramp = false;            // also ramp each cell to 30 fps by the benchmark's rule, both sides
    int rampRepeats = 1;          // ramps per side and cell in each run
    bool check = false;           // compare one frame of each side pixel by pixel per cell
    bool help = false;            // print the usage and stop
    bool stateSwitching = false;  // OpenGL's state switching, Vulkan's mode pipelines
    bool zeroArea = false;        // every quad collapsed to a point: what a draw costs beyond its pixels
    ReferenceDrawing reference = ReferenceDrawing::Fixed;
    std::vector<int> stages;  // the benchmark's even stages: 0..38 mode x size, 40..46 collision
    std::string sprite;       // the sprite image; empty: the project's own
};

// Sprites per frame for a cell: options.count, or when that is 0 a count that puts a frame near
// 30 ms on the machine these were measured on (Mesa llvmpipe, 2 cores), by size group.
int ThroughputCount(const ThroughputOptions& options, int stage);

// Parses argv[1..]. Returns false with a message in error on anything it does not understand, and
// on choices that do not go together (a Direct3D 9 option with OpenGL, and so on).
bool ParseThroughputOptions(int argc, char** argv, ThroughputOptions& options, std::string& error);

const char* ThroughputUsage();

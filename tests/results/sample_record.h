// A whole, plausible run record for the results tests: every field set, both sequences' tables filled
// (sequence 1 at 50 fps: 0, 100, ..., 2300; sequence 2 at 30 fps: 99999999 down to 99999976).
#pragma once

#include "results/core/run_record.h"

inline RunRecord SampleRecord() {
    RunRecord record;
    record.program = "spritebench-gl";
    record.programPath = "/opt/sb/spritebench-gl";
    record.driver = "OpenGL";
    record.runIndex = 2;
    record.runCount = 3;
    record.startedUtc = "2026-12-14T13:05:00Z";
    record.durationSeconds = 161.25;
    record.report = "run-2.txt";
    record.machine = {"Linux", "6.1.0", "Some CPU @ 2.0GHz", 2, 8ull << 30, "", ""};
    record.renderer = RendererInfo{"OpenGL", "Mesa", "llvmpipe (LLVM 15.0.6, 256 bits)", "4.5 Mesa 22.3.6", "",
                                   0, 0, "CPU", "swap interval 0"};
    record.completeSequences = 2;
    for (int c = 0; c < CELL_COUNT; ++c) {
        record.tables.sequences[0].fps50[static_cast<std::size_t>(c)] = 100 * c;
        record.tables.sequences[1].fps30[static_cast<std::size_t>(c)] = 99999999 - c;
    }
    return record;
}

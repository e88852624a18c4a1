// Who each graphics back end is: one row per GraphicsDriver, in enum order, with every name the
// programs, tools, messages and scripts use for it. The rows are platform/backends.tsv's, which the
// build, run.sh and the test scripts read as well: adding a back end is one row there, its
// enumerator, its folders under platform/ and tests/, and whatever the compiler then names. Code
// that behaves differently per back end switches over GraphicsDriver without a default, so a missing
// case is a build error; a row out of the enum's order fails the assertions below.
//
// Written per back end, to be added by hand: its rows in the documents (README.md's table and run.sh
// lines, assets/README-windows.txt, held against this table by tests/platform/backend_lists_test.cpp),
// its render tests (tests/render), its fault rows (tests/e2e), and its rig in the throughput and cost
// tools (perf/, tests/perf).
#pragma once

#include <cstddef>
#include <iterator>
#include <string_view>

#include "platform/platform.h"

struct BackendRow {
    GraphicsDriver driver;
    const char* name;        // as messages, reports about runs and run records spell it
    const char* token;       // on command lines: --api gl, ./run.sh vulkan, ...
    const char* program;     // the deliverable, without ".exe"
    const char* reportFile;  // the report the deliverable writes beside itself
    bool windowsOnly;        // no implementation outside Windows
    bool browser;            // runs in a web page: the program is a folder for a web server
};

inline constexpr BackendRow BACKEND_TABLE[] = {
#include "platform/backend_rows.inc"
};

inline constexpr std::size_t BACKEND_COUNT = std::size(BACKEND_TABLE);

constexpr bool BackendTableFollowsEnum() {
    for (std::size_t i = 0; i < BACKEND_COUNT; ++i)
        if (static_cast<std::size_t>(BACKEND_TABLE[i].driver) != i) return false;
    return true;
}
static_assert(BackendTableFollowsEnum(), "one row per GraphicsDriver, in enum order");
static_assert(static_cast<std::size_t>(GraphicsDriver::WebGPU) + 1 == BACKEND_COUNT,
              "the last GraphicsDriver has the last row");

constexpr const BackendRow& Backend(GraphicsDriver driver) {
    return BACKEND_TABLE[static_cast<std::size_t>(driver)];
}

// The readable name of a driver, as messages spell it.
constexpr const char* GraphicsDriverName(GraphicsDriver driver) {
    return Backend(driver).name;
}

// The row of a command-line token; nullptr for a token no back end has.
constexpr const BackendRow* BackendByToken(std::string_view token) {
    for (const BackendRow& row : BACKEND_TABLE)
        if (token == row.token) return &row;
    return nullptr;
}

// The row of a deliverable's file name ("spritebench-vulkan", "spritebench-d3d9.exe"); nullptr for
// any other name.
constexpr const BackendRow* BackendByProgramFile(std::string_view fileName) {
    constexpr std::string_view EXE_SUFFIX = ".exe";
    if (fileName.size() > EXE_SUFFIX.size() &&
        fileName.substr(fileName.size() - EXE_SUFFIX.size()) == EXE_SUFFIX)
        fileName.remove_suffix(EXE_SUFFIX.size());
    for (const BackendRow& row : BACKEND_TABLE)
        if (fileName == row.program) return &row;
    return nullptr;
}

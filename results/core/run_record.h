// The run record: one run of a deliverable as a versioned JSON document (docs/run-record.md).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "results/core/pacing.h"
#include "results/core/renderer_facts.h"
#include "results/core/report_reader.h"
#include "results/system/machine_conditions.h"
#include "results/system/renderer_query.h"
#include "results/system/system_info.h"

inline constexpr const char* RUN_RECORD_FORMAT = "spritebench-run";
inline constexpr int RUN_RECORD_VERSION = 1;

struct RunRecord {
    std::string program;      // file name of the deliverable
    std::string programPath;  // as run
    std::string driver;       // "OpenGL" or "Direct3D 9"
    int runIndex = 1;         // 1-based, of runCount
    int runCount = 1;
    std::string startedUtc;  // ISO 8601, "2026-12-14T13:05:00Z"
    double durationSeconds = 0;
    int exitCode = 0;
    bool failed = false;
    std::string failure;  // why, when failed
    std::string report;   // the kept report, relative to the record; empty when there was none
    MachineInfo machine;
    std::optional<RendererInfo> renderer;
    // Under Wine, Direct3D 9 is drawn through the host's OpenGL: that renderer, when it could be asked.
    std::optional<RendererInfo> wineOpenGL;
    std::string rendererError;  // why there is no renderer
    int completeSequences = 0;  // sequences whose tables are in `tables`
    ReportTables tables;
    // A run that did not fail but ended before its sequences' last ramps (run_reach.h): what it measured
    // is kept and compared, but it is not a whole run.
    bool cutShort = false;
    // A traced run (spritebench-results trace): the body ran inside the tool with a frame recorder, and
    // its frames went to `frames` (relative to the record; empty when none were kept).
    bool traced = false;
    std::string frames;
    // The machine's state during the run (the load) and when the command started (the rest); unknown
    // in records written before it was kept.
    std::optional<MachineConditions> conditions;
    // Whether the frames were held to a display's refresh: the probe before the run, and a traced run's
    // sequences on their own frames. Records written before it: not known.
    RunPacing pacing;
    bool operator==(const RunRecord&) const = default;
};

nlohmann::json MachineJson(const MachineInfo& machine);
// `software`: this renderer, or the one it is drawn with, rasterises on the processor.
nlohmann::json RendererJson(const RendererInfo& renderer, bool software);
// The tables of the first `sequences` sequences.
// Every member, null where unknown.
nlohmann::json ConditionsJson(const MachineConditions& conditions);
nlohmann::json TablesJson(const ReportTables& tables, int sequences);
// The record's "pacing" member; null when nothing of it is known.
nlohmann::json PacingJson(const RunPacing& pacing);
nlohmann::json RunRecordJson(const RunRecord& record);
// A document as text, indented by two. Bytes that are not UTF-8 come out as U+FFFD rather than stopping
// the write: no text can cost a record.
std::string JsonText(const nlohmann::json& document);

// Parses and checks a record; throws InputError naming `file` and what is wrong.
RunRecord RunRecordFromJson(std::string_view text, const std::string& file);
// True when the file starts like a JSON document: a run record rather than a report. Throws InputError
// when it cannot be read.
bool LooksLikeRunRecord(const std::string& path);
// Reads a record file (at most 1 MiB). Throws InputError.
RunRecord ReadRunRecordFile(const std::string& path);
// Writes the record through a temporary file renamed into place, so a reader never sees half of it.
// Throws InputError naming the file on failure.
void WriteRunRecordFile(const RunRecord& record, const std::string& path);

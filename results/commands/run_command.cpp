// run and trace: run a benchmark program several times (trace: the body on the program's driver,
// inside this tool), watching each run, and keep every report with its run record (trace: and its
// frames).
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>

#include "bench/benchmark.h"
#include "bench/report_layout.h"
#include "platform/backend_table.h"
#include "platform/platform_error.h"
#include "platform/services/system.h"
#include "results/commands/commands.h"
#include "results/commands/output.h"
#include "results/core/run_conditions.h"
#include "results/core/run_reach.h"
#include "results/core/run_record.h"
#include "results/core/utf8_text.h"
#include "results/system/process.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

std::string Minutes(double seconds) {
    const long total = std::lround(std::max(0.0, seconds));
    char text[32];
    if (total >= 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld", total / 60, total % 60);
    return text;
}

std::string UtcNow(const char* format) {
    const std::time_t now = std::time(nullptr);
    const std::tm* utc = std::gmtime(&now);
    char text[64] = "";
    if (utc) std::strftime(text, sizeof text, format, utc);
    return text;
}

// The folder this executable lies in, found through the platform's own lookup; the current folder is
// restored afterwards.
fs::path ToolFolder() {
    const fs::path here = fs::current_path();
    ChangeToExecutableDirectory();
    const fs::path folder = fs::current_path();
    fs::current_path(here);
    return folder;
}

// The one program beside this tool; otherwise the fault says so and how to choose (`choose`).
fs::path DefaultProgram(const std::string& choose) {
    const fs::path folder = ToolFolder();
    std::vector<fs::path> found;
    for (const BackendRow& row : BACKEND_TABLE) {
        if (row.browser) continue;  // a web page, not a program this tool runs
        const fs::path candidate = folder / (std::string(row.program) + ExecutableSuffix());
        if (fs::is_regular_file(candidate)) found.push_back(candidate);
    }
    if (found.empty())
        throw InputError("no benchmark program beside this tool in " + folder.string() + "; " + choose);
    if (found.size() > 1) {
        std::string names;
        for (const fs::path& program : found)
            names += (names.empty() ? "" : ", ") + program.filename().string();
        throw InputError(names + " lie beside this tool; " + choose);
    }
    return found[0];
}

// The back end a program draws with, by its file name; --api for a program under another name.
const BackendRow& ProgramBackend(const fs::path& program, const std::string& apiToken) {
    if (!apiToken.empty()) {
        if (const BackendRow* row = BackendByToken(apiToken)) return *row;
        throw InputError("--api " + apiToken + ": no such graphics driver");
    }
    if (const BackendRow* row = BackendByProgramFile(program.filename().string())) return *row;
    std::string names;
    for (const BackendRow& row : BACKEND_TABLE)
        if (!row.browser) names += (names.empty() ? "" : ", ") + std::string(row.program);
    throw InputError(program.filename().string() + ": not a benchmark program's name (" + names +
                     "); say which driver it uses with --api");
}

// N of a file named run-N.json, run-N.txt, run-N.frames.csv or one of their partial writes (N of at
// most nine digits); 0 for any other name. `record` tells a run-N.json.
int RunFileNumber(const std::string& name, bool& record) {
    if (name.rfind("run-", 0) != 0) return 0;
    std::size_t end = 4;
    while (end < name.size() && end < 13 && std::isdigit(static_cast<unsigned char>(name[end]))) ++end;
    const std::string suffix = name.substr(end);
    const bool known = suffix == ".json" || suffix == ".txt" || suffix == ".json.partial" ||
                       suffix == ".frames.csv" || suffix == ".frames.csv.partial";
    if (end == 4 || !known) return 0;
    record = suffix == ".json";
    return std::stoi(name.substr(4, end - 4));
}

// The highest N of the run-N files (records, reports, partial writes) already in `out`, 0 for none. New
// runs are numbered after it, so that a folder collects the runs of several `run` commands and nothing
// of an earlier run is overwritten or taken for a new run's. Runs of another program are refused: a
// folder is one input of compare.
int LastRunNumber(const fs::path& out, const std::string& program) {
    int last = 0;
    for (const auto& entry : fs::directory_iterator(out)) {
        bool record = false;
        const int number = RunFileNumber(entry.path().filename().string(), record);
        last = std::max(last, number);
        if (number == 0 || !record) continue;
        const RunRecord earlier = ReadRunRecordFile(entry.path().string());
        if (earlier.program != program)
            throw InputError(out.string() + ": holds runs of " + earlier.program +
                             "; choose another --out folder for " + program);
    }
    return last;
}

struct ReportWatch {
    fs::path report;
    bool sequenceOneSeen = false;

    // True the first time sequence 1's tables are whole in the report.
    bool SequenceOneArrived() {
        if (sequenceOneSeen) return false;
        std::error_code error;
        if (!fs::is_regular_file(report, error)) return false;
        try {
            if (ParseReport(ReadFilePrefix(report.string(), report_layout::ReportByteCount() + 1))
                    .completeSequences < 1)
                return false;
        } catch (const InputError&) {
            return false;  // being replaced or not yet there
        }
        return sequenceOneSeen = true;
    }
};

// A traced run's working folder, its output folder: the traced child runs there as a program runs in its
// own, with a copy of the sprite beside this tool, so that nothing of a trace lands beside the programs.
// The copy and the report (kept as run-N.txt) go when the runs end.
class TracedRunFolder {
public:
    TracedRunFolder(const fs::path& toolFolder, const fs::path& out, fs::path report)
        : sprite_(out / SPRITE_IMAGE_FILE), report_(std::move(report)) {
        std::error_code error;
        if (fs::equivalent(toolFolder, out, error))
            throw InputError(out.string() +
                             ": the programs' folder; a trace writes its report in its --out folder, "
                             "so choose another");
        // Without a sprite beside the tool the child fails as the program would, and says so.
        const fs::path given = toolFolder / SPRITE_IMAGE_FILE;
        if (!fs::is_regular_file(given, error)) return;
        fs::copy_file(given, sprite_, fs::copy_options::overwrite_existing, error);
        if (error) throw InputError(sprite_.string() + ": cannot copy the sprite: " + error.message());
        copied_ = true;
    }
    ~TracedRunFolder() {
        std::error_code ignored;
        if (copied_) fs::remove(sprite_, ignored);
        fs::remove(report_, ignored);
    }
    TracedRunFolder(const TracedRunFolder&) = delete;
    TracedRunFolder& operator=(const TracedRunFolder&) = delete;

private:
    fs::path sprite_;
    fs::path report_;
    bool copied_ = false;
};

// What a command runs and where it keeps the runs, resolved once before anything starts. A traced run
// is this tool running the body on the program's driver, in the output folder: in its records it stands
// for the program it traces, started from this tool's path.
struct RunTarget {
    fs::path tool;                        // traced: this tool, which runs the body
    const BackendRow* traced = nullptr;   // traced: the driver traced; null for a program run itself
    fs::path program;                     // the program run, or the one a trace stands for
    const BackendRow* backend = nullptr;  // the program's back end
    fs::path out;                         // as given: the messages name it so
    fs::path report;                      // where the child writes its report
};

// The program and its driver from the command line (or the one program beside this tool), and the
// output folder, made here: a fault in either is said before any run starts.
RunTarget ResolveTarget(const RunOptions& options) {
    RunTarget target;
    target.tool = options.trace ? fs::path(ExecutablePath()) : fs::path();
    target.traced = !options.trace ? nullptr
                    : options.api.empty()
                        ? &ProgramBackend(DefaultProgram("say which driver to trace with --api"), "")
                        : &ProgramBackend({}, options.api);
    target.program =
        target.traced ? target.tool.parent_path() / (std::string(target.traced->program) + ExecutableSuffix())
                      : fs::absolute(options.program.empty() ? DefaultProgram("name the one to run")
                                                             : fs::path(options.program));
    if (!target.traced && !fs::is_regular_file(target.program))
        throw InputError(target.program.string() + ": no such program");
    target.backend = target.traced ? target.traced : &ProgramBackend(target.program, options.api);
    const std::string stem = target.program.stem().string() + (target.traced ? "-traced" : "");
    target.out = options.outDir.empty()
                     ? fs::path("spritebench-runs") / (stem + "-" + UtcNow("%Y%m%d-%H%M%S"))
                     : fs::path(options.outDir);
    std::error_code error;
    fs::create_directories(target.out, error);
    if (error || !fs::is_directory(target.out))
        throw InputError(target.out.string() + ": cannot create the folder");
    target.report = (target.traced ? fs::absolute(target.out) : target.program.parent_path()) /
                    target.backend->reportFile;
    return target;
}

// What every record of the command's runs says of the program. Its name and path enter the records
// here: made valid UTF-8 like every other text.
RunRecord ProgramRecord(const RunTarget& target, int runCount) {
    RunRecord base;
    base.program = ValidUtf8(target.program.filename().string());
    base.programPath = ValidUtf8((target.traced ? target.tool : target.program).string());
    base.traced = target.traced != nullptr;
    base.driver = target.backend->name;
    base.runCount = runCount;
    return base;
}

// The runs already in the output folder, said when there are some, so that the reader knows which
// run-N files are this command's.
int EarlierRuns(const fs::path& out, const std::string& program) {
    const int earlier = LastRunNumber(out, program);
    if (earlier > 0)
        Say(out.string() + " already holds runs up to run-" + std::to_string(earlier) + " of " + program +
            ": these runs are numbered from " + std::to_string(earlier + 1));
    return earlier;
}

// What the runs ran on, asked once: the renderer query opens a window of its own.
void AskWhatTheRunsRanOn(RunRecord& base, GraphicsDriver driver, const FactSources& sources) {
    base.machine = AskMachine(sources);
    const RendererFacts facts = AskRenderer(sources, driver, base.machine);
    base.renderer = facts.renderer;
    base.wineOpenGL = facts.wineOpenGL;
    base.rendererError = facts.error;
    if (!facts.error.empty()) Say("warning: renderer unknown: " + facts.error);
    if (const std::string warning = SoftwareWarning(facts); !warning.empty()) Say(warning);
    base.conditions = AskConditions(sources);
    for (const std::string& warning : ConditionWarnings({base.conditions}, base.renderer)) Say(warning);
    // The pacing probe on the same driver, once the renderer answered: a query that failed would fail
    // here too.
    if (!sources.presents || !facts.renderer) return;
    try {
        base.pacing.probe = JudgePresentProbe(sources.presents(driver));
    } catch (const std::exception& error) {
        base.pacing.probeError = ValidUtf8(error.what());
        Say("warning: pacing unknown: " + base.pacing.probeError);
    }
    if (const std::string warning = PacingWarning(base.pacing); !warning.empty()) Say(warning);
}

// The outcomes of the runs so far: the progress lines estimate the time left from them, and the summary
// counts them.
struct RunTally {
    Clock::time_point allStart = Clock::now();
    std::vector<double> durations;      // of the runs that did not fail
    std::vector<std::string> failures;  // which run, and why
    std::vector<std::string> cutShort;  // which run, and how far it got
    bool measuredAnything = false;
};

// One run as it goes through the steps below.
struct OneRun {
    int index = 1;            // its place in this command
    std::string which;        // "run i of n": every line about it starts so
    std::string number;       // N of its run-N files, after the folder's earlier runs
    Clock::time_point start;  // when its child was started
    ProcessorLoadMeter load;  // started with its child
    RunRecord record;

    // Its run-N file ending in `suffix`, in the output folder.
    std::string File(const char* suffix) const { return "run-" + number + suffix; }
};

// Starts the run's child: the program in its own folder, or this tool tracing in the output folder. A
// child that cannot be started fails the run, not the command; null then.
std::unique_ptr<ChildProcess> StartRun(const RunTarget& target, OneRun& run) {
    // The program truncates its report when it starts; removing it first means a report found
    // afterwards is this run's.
    std::error_code error;
    fs::remove(target.report, error);
    if (error)
        throw InputError(target.report.string() + ": cannot remove the previous report: " + error.message());
    const std::string keptFrames = run.File(".frames.csv");
    run.record.startedUtc = UtcNow("%Y-%m-%dT%H:%M:%SZ");
    run.start = Clock::now();
    run.load.Start();
    Say(run.which + ": started " + target.program.filename().string() + (target.traced ? " traced" : "") +
        " at " + run.record.startedUtc);
    try {
        return target.traced
                   ? ChildProcess::Start(target.tool.string(),
                                         {"trace-child", "--api", target.traced->token, "--frames",
                                          fs::absolute(target.out / keptFrames).string()},
                                         fs::absolute(target.out).string())
                   : ChildProcess::Start(target.program.string(), {}, target.program.parent_path().string());
    } catch (const PlatformError& failure) {
        run.record.failed = true;
        run.record.exitCode = -1;
        run.record.failure = ValidUtf8(failure.what());
        return nullptr;
    }
}

// The progress line: how long the run and the command have taken, and, once a run has finished, about
// how long is left from the mean of the finished ones.
std::string ProgressLine(const OneRun& run, double elapsed, Clock::time_point now, const RunTally& tally,
                         int repeat) {
    std::string line = run.which + ": " + Minutes(elapsed) + " elapsed (" +
                       Minutes(Seconds(now - tally.allStart)) + " in all), ";
    if (tally.durations.empty()) return line + "time left known once a run has finished";
    double mean = 0;
    for (double d : tally.durations) mean += d;
    mean /= static_cast<double>(tally.durations.size());
    const double left = std::max(0.0, mean - elapsed) + mean * (repeat - run.index);
    return line + "about " + Minutes(left) + " left";
}

// Waits for the child to end, saying when sequence 1 reaches the report and how the run is going, and
// ends a child that outlives the time limit (the run then fails).
void WatchRun(ChildProcess* child, const RunTarget& target, const RunOptions& options, const RunTally& tally,
              OneRun& run) {
    ReportWatch watch{target.report};
    auto lastProgress = run.start;
    while (child) {
        int exitCode = 0;
        if (child->Wait(250, exitCode)) {
            run.record.exitCode = exitCode;
            break;
        }
        const auto now = Clock::now();
        const double elapsed = Seconds(now - run.start);
        if (watch.SequenceOneArrived())
            Say(run.which + ": sequence 1's tables reached the report after " + Minutes(elapsed));
        if (options.timeoutSeconds > 0 && elapsed > options.timeoutSeconds) {
            child->Kill();
            child->Wait(10000, exitCode);
            run.record.exitCode = exitCode;
            run.record.failed = true;
            run.record.failure = "killed after the time limit of " + Minutes(options.timeoutSeconds);
            break;
        }
        if (Seconds(now - lastProgress) >= options.progressSeconds) {
            lastProgress = now;
            Say(ProgressLine(run, elapsed, now, tally, options.repeat));
        }
    }
    run.record.durationSeconds = std::round(Seconds(Clock::now() - run.start) * 1000) / 1000;
    // What other programs took beside it; a child never started has no load to tell.
    if (run.record.conditions) {
        std::optional<double> cores;
        if (child) cores = run.load.OtherProgramsCores(child->ProcessorSeconds());
        run.record.conditions->otherProgramsCores =
            cores ? std::optional<double>(std::round(*cores * 100) / 100) : std::nullopt;
        MachineConditions load;
        load.otherProgramsCores = run.record.conditions->otherProgramsCores;
        for (const std::string& warning : ConditionWarnings({load}, std::nullopt))
            Say(run.which + ": " + warning);
    }
    // A short run (Escape) may write both sequences between two polls.
    if (watch.SequenceOneArrived())
        Say(run.which + ": sequence 1's tables reached the report after " +
            Minutes(run.record.durationSeconds));
}

// Keeps the report whatever state it is in (and a traced run's frames), and judges the run from them:
// every reason it failed goes into its record, and how far it got tells a run cut short. `started`: its
// child was started, so a missing report or frames file is its fault.
RunReach JudgeRun(const RunTarget& target, bool started, OneRun& run) {
    RunRecord& record = run.record;
    std::vector<std::string> reasons;
    if (!record.failure.empty())
        reasons.push_back(record.failure);
    else if (record.exitCode != 0)
        reasons.push_back("exit code " + std::to_string(record.exitCode));
    const std::string keptReport = run.File(".txt");
    if (fs::is_regular_file(target.report)) {
        std::error_code error;
        fs::copy_file(target.report, target.out / keptReport, fs::copy_options::overwrite_existing, error);
        if (error)
            throw InputError((target.out / keptReport).string() +
                             ": cannot copy the report: " + error.message());
        record.report = keptReport;
        const ReportParse parse = ParseReport(
            ReadFilePrefix((target.out / keptReport).string(), report_layout::ReportByteCount() + 1));
        record.tables = parse.tables;
        record.completeSequences = parse.completeSequences;
        if (!parse.Valid()) reasons.push_back("report incomplete: " + DescribeReportFault(keptReport, parse));
    } else if (started) {
        reasons.push_back("no report written");
    }
    // How far the run got: from the report's cells, and in a traced run from its frames too.
    RunReach reach = ReachOfTables(record.tables);
    const std::string keptFrames = run.File(".frames.csv");
    if (target.traced && fs::is_regular_file(target.out / keptFrames)) {
        record.frames = keptFrames;
        try {
            const std::vector<TracedFrame> frames = ReadFramesFile((target.out / keptFrames).string());
            reach = ReachOfTracedRun(record.tables, frames);
            JudgeTracedPacing(frames, record.pacing);
            RunPacing ownFrames = record.pacing;
            ownFrames.probe.reset();
            if (const std::string warning = PacingWarning(ownFrames); !warning.empty())
                Say(run.which + ": " + warning);
            if (const std::string warning = NotShownWarning(frames); !warning.empty())
                Say(run.which + ": " + warning);
        } catch (const InputError& fault) {
            reasons.push_back(std::string("frames unreadable: ") + fault.what());
        }
    } else if (target.traced && started) {
        reasons.push_back("no frames written");
    }
    record.failed = !reasons.empty();
    record.failure.clear();
    for (const std::string& reason : reasons) record.failure += (record.failure.empty() ? "" : "; ") + reason;
    record.cutShort = !record.failed && reach.CutShort();
    return reach;
}

// Writes the run's record, counts its outcome and says it in one line.
void RecordRun(const RunTarget& target, const RunReach& reach, OneRun& run, RunTally& tally) {
    RunRecord& record = run.record;
    tally.measuredAnything = tally.measuredAnything || (!record.failed && reach.MeasuredAnything());
    // A failed run keeps only the tables of the sequences it completed.
    for (int s = record.completeSequences; s < 2; ++s)
        record.tables.sequences[static_cast<std::size_t>(s)] = {};
    const fs::path recordFile = target.out / run.File(".json");
    WriteRunRecordFile(record, recordFile.string());
    std::string outcome = "done";
    if (record.failed) {
        tally.failures.push_back(run.which + ": " + record.failure);
        outcome = "FAILED (" + record.failure + ")";
    } else {
        tally.durations.push_back(record.durationSeconds);
    }
    if (record.cutShort) {
        tally.cutShort.push_back(run.which + ": " + CutShortText(reach));
        outcome = "CUT SHORT (" + CutShortText(reach) + ")";
    }
    Say(run.which + ": " + outcome + " after " + Minutes(record.durationSeconds) + "; record " +
        recordFile.string());
}

// Run `index` of the command, numbered `number` in the output folder, from start to record. The child
// lives until its record is written.
void RunOnce(const RunTarget& target, const RunOptions& options, const RunRecord& base, int index, int number,
             RunTally& tally) {
    OneRun run;
    run.index = index;
    run.which = "run " + std::to_string(index) + " of " + std::to_string(options.repeat);
    run.number = std::to_string(number);
    run.record = base;
    run.record.runIndex = index;
    const std::unique_ptr<ChildProcess> child = StartRun(target, run);
    WatchRun(child.get(), target, options, tally, run);
    const RunReach reach = JudgeRun(target, child != nullptr, run);
    RecordRun(target, reach, run, tally);
}

// The summary: how many runs were complete, cut short and failed, those cut short or failed named again
// with why, and the exit code. A run cut short after measuring something still counts; runs that
// measured nothing do not.
int Summarise(const RunTally& tally, int repeat, const fs::path& out) {
    const int failed = static_cast<int>(tally.failures.size());
    Say(std::to_string(repeat) + (repeat == 1 ? " run" : " runs") + ", " +
        std::to_string(repeat - failed - static_cast<int>(tally.cutShort.size())) + " complete, " +
        std::to_string(tally.cutShort.size()) + " cut short, " + std::to_string(failed) +
        " failed; records in " + out.string());
    for (const std::string& run : tally.cutShort) Say("cut short: " + run);
    for (const std::string& failure : tally.failures) Say("failed: " + failure);
    if (failed > 0)
        PrintFault(std::to_string(failed) + " of " + std::to_string(repeat) +
                   (repeat == 1 ? " run" : " runs") + " failed");
    else if (!tally.measuredAnything)
        PrintFault(std::string("nothing measured: every cell of ") + (repeat == 1 ? "the run" : "every run") +
                   " is 0 (cut short before any ramp recorded a count)");
    return failed == 0 && tally.measuredAnything ? 0 : 1;
}

}  // namespace

int RunCommand(const RunOptions& options, const FactSources& sources) {
    try {
        if (options.repeat < 1) throw InputError("--repeat must be at least 1");
        const RunTarget target = ResolveTarget(options);
        // A trace's sprite and report go with it, whichever way the runs end.
        std::optional<TracedRunFolder> tracedFolder;
        if (target.traced)
            tracedFolder.emplace(target.tool.parent_path(), fs::absolute(target.out), target.report);
        RunRecord base = ProgramRecord(target, options.repeat);
        const int earlierRuns = EarlierRuns(target.out, base.program);
        AskWhatTheRunsRanOn(base, target.backend->driver, sources);
        RunTally tally;
        for (int i = 1; i <= options.repeat; ++i) RunOnce(target, options, base, i, earlierRuns + i, tally);
        return Summarise(tally, options.repeat, target.out);
    } catch (const InputError& error) {
        PrintFault(error.what());
        return 1;
    } catch (const PlatformError& error) {
        PrintFault(error.what());
        return 1;
    } catch (const fs::filesystem_error& error) {
        PrintFault(error.what());
        return 1;
    }
}

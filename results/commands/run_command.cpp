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
#include "platform/services/process.h"
#include "platform/services/system.h"
#include "platform/services/utf8_text.h"
#include "results/commands/commands.h"
#include "results/commands/output.h"
#include "results/core/run_reach.h"
#include "results/core/run_record.h"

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
    for (const BackendRow& row : kBackendTable) {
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
    for (const BackendRow& row : kBackendTable)
        names += (names.empty() ? "" : ", ") + std::string(row.program);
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

}  // namespace

int RunCommand(const RunOptions& options, const FactSources& sources) {
    try {
        if (options.repeat < 1) throw InputError("--repeat must be at least 1");
        // A traced run is this tool running the body on the program's driver, in the output folder: in its
        // records it stands for the program it traces, started from this tool's path.
        const fs::path tool = options.trace ? fs::path(ExecutablePath()) : fs::path();
        const BackendRow* const traced =
            !options.trace ? nullptr
            : options.api.empty()
                ? &ProgramBackend(DefaultProgram("say which driver to trace with --api"), "")
                : &ProgramBackend({}, options.api);
        const fs::path program =
            traced ? tool.parent_path() / (std::string(traced->program) + ExecutableSuffix())
                   : fs::absolute(options.program.empty() ? DefaultProgram("name the one to run")
                                                          : fs::path(options.program));
        if (!traced && !fs::is_regular_file(program))
            throw InputError(program.string() + ": no such program");
        const BackendRow& backend = traced ? *traced : ProgramBackend(program, options.api);
        const GraphicsDriver driver = backend.driver;
        const std::string stem = program.stem().string() + (traced ? "-traced" : "");
        const fs::path out = options.outDir.empty()
                                 ? fs::path("spritebench-runs") / (stem + "-" + UtcNow("%Y%m%d-%H%M%S"))
                                 : fs::path(options.outDir);
        std::error_code error;
        fs::create_directories(out, error);
        if (error || !fs::is_directory(out)) throw InputError(out.string() + ": cannot create the folder");
        const fs::path report = (traced ? fs::absolute(out) : program.parent_path()) / backend.reportFile;
        std::optional<TracedRunFolder> tracedFolder;
        if (traced) tracedFolder.emplace(tool.parent_path(), fs::absolute(out), report);
        // The program's name and path enter the records here: made valid UTF-8 like every other text.
        RunRecord base;
        base.program = ValidUtf8(program.filename().string());
        base.programPath = ValidUtf8((traced ? tool : program).string());
        base.traced = traced != nullptr;
        const int earlierRuns = LastRunNumber(out, base.program);
        if (earlierRuns > 0)
            Say(out.string() + " already holds runs up to run-" + std::to_string(earlierRuns) + " of " +
                base.program + ": these runs are numbered from " + std::to_string(earlierRuns + 1));

        // What the runs ran on, asked once: the renderer query opens a window of its own.
        base.driver = backend.name;
        base.runCount = options.repeat;
        base.machine = AskMachine(sources);
        const RendererFacts facts = AskRenderer(sources, driver, base.machine);
        base.renderer = facts.renderer;
        base.wineOpenGL = facts.wineOpenGL;
        base.rendererError = facts.error;
        if (!facts.error.empty()) Say("warning: renderer unknown: " + facts.error);
        if (const std::string warning = SoftwareWarning(facts); !warning.empty()) Say(warning);

        const auto allStart = Clock::now();
        std::vector<double> durations;
        std::vector<std::string> failures;
        std::vector<std::string> cutShort;  // which run, and how far it got
        bool measuredAnything = false;
        for (int i = 1; i <= options.repeat; ++i) {
            const std::string which = "run " + std::to_string(i) + " of " + std::to_string(options.repeat);
            RunRecord record = base;
            record.runIndex = i;
            // The program truncates its report when it starts; removing it first means a report found
            // afterwards is this run's.
            fs::remove(report, error);
            if (error)
                throw InputError(report.string() + ": cannot remove the previous report: " + error.message());

            const std::string number = std::to_string(earlierRuns + i);
            const std::string keptFrames = "run-" + number + ".frames.csv";
            record.startedUtc = UtcNow("%Y-%m-%dT%H:%M:%SZ");
            const auto start = Clock::now();
            Say(which + ": started " + program.filename().string() + (traced ? " traced" : "") + " at " +
                record.startedUtc);
            std::unique_ptr<ChildProcess> child;
            try {
                child = traced ? ChildProcess::Start(tool.string(),
                                                     {"trace-child", "--api", traced->token, "--frames",
                                                      fs::absolute(out / keptFrames).string()},
                                                     fs::absolute(out).string())
                               : ChildProcess::Start(program.string(), {}, program.parent_path().string());
            } catch (const PlatformError& failure) {
                record.failed = true;
                record.exitCode = -1;
                record.failure = ValidUtf8(failure.what());
            }
            ReportWatch watch{report};
            auto lastProgress = start;
            while (child) {
                int exitCode = 0;
                if (child->Wait(250, exitCode)) {
                    record.exitCode = exitCode;
                    break;
                }
                const auto now = Clock::now();
                const double elapsed = Seconds(now - start);
                if (watch.SequenceOneArrived())
                    Say(which + ": sequence 1's tables reached the report after " + Minutes(elapsed));
                if (options.timeoutSeconds > 0 && elapsed > options.timeoutSeconds) {
                    child->Kill();
                    child->Wait(10000, exitCode);
                    record.exitCode = exitCode;
                    record.failed = true;
                    record.failure = "killed after the time limit of " + Minutes(options.timeoutSeconds);
                    break;
                }
                if (Seconds(now - lastProgress) >= options.progressSeconds) {
                    lastProgress = now;
                    std::string line = which + ": " + Minutes(elapsed) + " elapsed (" +
                                       Minutes(Seconds(now - allStart)) + " in all), ";
                    if (durations.empty()) {
                        line += "time left known once a run has finished";
                    } else {
                        double mean = 0;
                        for (double d : durations) mean += d;
                        mean /= static_cast<double>(durations.size());
                        const double left = std::max(0.0, mean - elapsed) + mean * (options.repeat - i);
                        line += "about " + Minutes(left) + " left";
                    }
                    Say(line);
                }
            }
            record.durationSeconds = std::round(Seconds(Clock::now() - start) * 1000) / 1000;
            // A short run (Escape) may write both sequences between two polls.
            if (watch.SequenceOneArrived())
                Say(which + ": sequence 1's tables reached the report after " +
                    Minutes(record.durationSeconds));

            // Keep the report whatever state it is in; every reason a run failed goes into its record.
            std::vector<std::string> reasons;
            if (!record.failure.empty())
                reasons.push_back(record.failure);
            else if (record.exitCode != 0)
                reasons.push_back("exit code " + std::to_string(record.exitCode));
            const std::string keptReport = "run-" + number + ".txt";
            if (fs::is_regular_file(report)) {
                fs::copy_file(report, out / keptReport, fs::copy_options::overwrite_existing, error);
                if (error)
                    throw InputError((out / keptReport).string() +
                                     ": cannot copy the report: " + error.message());
                record.report = keptReport;
                const ReportParse parse = ParseReport(
                    ReadFilePrefix((out / keptReport).string(), report_layout::ReportByteCount() + 1));
                record.tables = parse.tables;
                record.completeSequences = parse.completeSequences;
                if (!parse.Valid())
                    reasons.push_back("report incomplete: " + DescribeReportFault(keptReport, parse));
            } else if (child) {
                reasons.push_back("no report written");
            }
            // How far the run got: from the report's cells, and in a traced run from its frames too.
            RunReach reach = ReachOfTables(record.tables);
            if (traced && fs::is_regular_file(out / keptFrames)) {
                record.frames = keptFrames;
                try {
                    reach = ReachOfTracedRun(record.tables, ReadFramesFile((out / keptFrames).string()));
                } catch (const InputError& fault) {
                    reasons.push_back(std::string("frames unreadable: ") + fault.what());
                }
            } else if (traced && child) {
                reasons.push_back("no frames written");
            }
            record.failed = !reasons.empty();
            record.failure.clear();
            for (const std::string& reason : reasons)
                record.failure += (record.failure.empty() ? "" : "; ") + reason;
            record.cutShort = !record.failed && reach.CutShort();
            measuredAnything = measuredAnything || (!record.failed && reach.MeasuredAnything());
            // A failed run keeps only the tables of the sequences it completed.
            for (int s = record.completeSequences; s < 2; ++s)
                record.tables.sequences[static_cast<std::size_t>(s)] = {};
            const fs::path recordFile = out / ("run-" + number + ".json");
            WriteRunRecordFile(record, recordFile.string());
            std::string outcome = "done";
            if (record.failed) {
                failures.push_back(which + ": " + record.failure);
                outcome = "FAILED (" + record.failure + ")";
            } else {
                durations.push_back(record.durationSeconds);
            }
            if (record.cutShort) {
                cutShort.push_back(which + ": " + CutShortText(reach));
                outcome = "CUT SHORT (" + CutShortText(reach) + ")";
            }
            Say(which + ": " + outcome + " after " + Minutes(record.durationSeconds) + "; record " +
                recordFile.string());
        }
        const int failed = static_cast<int>(failures.size());
        Say(std::to_string(options.repeat) + (options.repeat == 1 ? " run" : " runs") + ", " +
            std::to_string(options.repeat - failed - static_cast<int>(cutShort.size())) + " complete, " +
            std::to_string(cutShort.size()) + " cut short, " + std::to_string(failed) +
            " failed; records in " + out.string());
        for (const std::string& run : cutShort) Say("cut short: " + run);
        for (const std::string& failure : failures) Say("failed: " + failure);
        // A run cut short after measuring something still counts; runs that measured nothing do not.
        if (failed > 0)
            PrintFault(std::to_string(failed) + " of " + std::to_string(options.repeat) +
                       (options.repeat == 1 ? " run" : " runs") + " failed");
        else if (!measuredAnything)
            PrintFault(std::string("nothing measured: every cell of ") +
                       (options.repeat == 1 ? "the run" : "every run") +
                       " is 0 (cut short before any ramp recorded a count)");
        return failed == 0 && measuredAnything ? 0 : 1;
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

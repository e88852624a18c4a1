// The command line of spritebench-results (CLI11): one subcommand per command, and the one place where
// whatever a command throws becomes a line on standard error.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>

#include "platform/backend_table.h"
#include "results/commands/commands.h"
#include "results/commands/output.h"

// Declares the subcommands on one CLI11 app, parses the arguments and hands the values to the
// command that was named. Each option is bound to a local variable or a field of a RunOptions, so
// nothing is filled in until the parse, and those locals must outlive it. Checks on the options
// run during the parse, before a command starts. The result is the process's exit code: the
// command's own, 2 for a command line that does not parse, 1 for an exception that escapes a
// command.
int ResultsMain(int argc, char** argv, const FactSources& sources) {
    CLI::App app{
        "spritebench-results: names the machine and renderer, runs a benchmark program and keeps every "
        "run, reads reports strictly and compares runs.",
        "spritebench-results"};
    // Exactly one subcommand: none or two is a parse error. The dispatch at the end relies on
    // this.
    app.require_subcommand(1);

    // The default does not pass through the check below, so "gl" must stay a token of the table:
    // the dispatch dereferences its row without a test.
    std::string api = "gl";
    bool infoJson = false;
    CLI::App* info = app.add_subcommand("info", "The machine and the renderer the benchmark would use");
    // Filled before the first IsMember, which takes its own copy of the list.
    std::vector<std::string> apiTokens;
    // A browser program's renderer is the page's to ask (its run record names it).
    for (const BackendRow& row : BACKEND_TABLE)
        if (!row.browser) apiTokens.push_back(row.token);
    info->add_option("--api", api, "Graphics driver to ask")
        ->check(CLI::IsMember(apiTokens))
        ->capture_default_str();
    info->add_flag("--json", infoJson, "Print as JSON");
    bool infoEveryApi = false;
    info->add_flag("--adapters", infoEveryApi,
                   "Ask every graphics driver which adapter it takes (in place of --api's details)");

    RunOptions runOptions;
    CLI::App* run = app.add_subcommand("run", "Run a benchmark program several times and keep every run");
    run->add_option("--repeat", runOptions.repeat, "Number of runs")
        ->check(CLI::Range(1, 1000))
        ->capture_default_str();
    run->add_option("--out", runOptions.outDir,
                    "Folder for the reports and run records (default: a new folder "
                    "under ./spritebench-runs)");
    run->add_option("--progress-every", runOptions.progressSeconds, "Seconds between progress lines")
        ->check(CLI::Range(0.5, 3600.0))
        ->capture_default_str();
    // WatchRun compares the time only after each wait of 250 ms, so with 90 a child is killed
    // slightly after 90 seconds.
    run->add_option("--time-limit", runOptions.timeoutSeconds,
                    "Seconds after which a run is ended and failed (0: none)")
        ->check(CLI::Range(0.0, 1e6))
        ->capture_default_str();
    // Left empty, ProgramBackend goes by the program's file name; a token given here wins over
    // that name.
    run->add_option("--api", runOptions.api,
                    "The program's graphics driver, for a program under another name")
        ->check(CLI::IsMember(apiTokens));
    run->add_option("PROGRAM", runOptions.program,
                    "The benchmark program (default: the one beside this tool)");

    // A second RunOptions, since both subcommands end in RunCommand and only `trace` tells them
    // apart. There is no PROGRAM here: ResolveTarget derives the program from the driver's row.
    RunOptions traceOptions;
    traceOptions.trace = true;
    CLI::App* trace = app.add_subcommand("trace",
                                         "Run the benchmark traced: every frame kept, with the cost model "
                                         "of each ramp (show, compare)");
    trace->add_option("--repeat", traceOptions.repeat, "Number of runs")
        ->check(CLI::Range(1, 1000))
        ->capture_default_str();
    trace->add_option("--out", traceOptions.outDir,
                      "Folder for the reports, run records and frames (default: a new "
                      "folder under ./spritebench-runs)");
    trace->add_option("--progress-every", traceOptions.progressSeconds, "Seconds between progress lines")
        ->check(CLI::Range(0.5, 3600.0))
        ->capture_default_str();
    trace
        ->add_option("--time-limit", traceOptions.timeoutSeconds,
                     "Seconds after which a run is ended and failed (0: none)")
        ->check(CLI::Range(0.0, 1e6))
        ->capture_default_str();
    trace
        ->add_option("--api", traceOptions.api,
                     "The graphics driver (default: that of the one program beside this tool)")
        ->check(CLI::IsMember(apiTokens));

    // The process a traced run starts: not for people, so not in the help.
    std::string childApi, childFrames;
    // The empty group hides it. StartRun spells out this name and both options when it starts the
    // child, so they must change together.
    CLI::App* traceChild = app.add_subcommand("trace-child", "")->group("");
    traceChild->add_option("--api", childApi)->required()->check(CLI::IsMember(apiTokens));
    traceChild->add_option("--frames", childFrames)->required();

    std::string showFile;
    bool showJson = false;
    CLI::App* show = app.add_subcommand("show", "Print the tables of a report or a run record");
    show->add_option("FILE", showFile, "Report or run record")->required();
    show->add_flag("--json", showJson, "Print as JSON");

    std::vector<std::string> compareInputs;
    std::string htmlFile;
    CLI::App* compare = app.add_subcommand("compare", "Compare runs side by side against the first input");
    // -1 lifts the upper limit: one input or more.
    compare->add_option("INPUTS", compareInputs, "Reports, run records or folders of run records")
        ->required()
        ->expected(1, -1);
    compare->add_option("--html", htmlFile, "Also write a self-contained page with charts");
    bool compareJson = false;
    compare->add_flag("--json", compareJson, "Print the comparison as JSON (for scripts and CI)");

    // Both help exceptions derive from ParseError, so they must be caught before it; otherwise
    // --help would be reported as a fault and return 2.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        PrintFault(std::string(e.what()) + " (see --help)");
        return 2;
    }
    // A command ends with its exit code; anything it throws (a file that cannot be read, a fault of the
    // system, no memory) ends it here with one line, never with an abort.
    try {
        // A subcommand converts to true once it was parsed.
        if (*info) {
            return InfoCommand(BackendByToken(api)->driver, infoJson, sources, infoEveryApi);
        }
        if (*run) return RunCommand(runOptions, sources);
        if (*trace) return RunCommand(traceOptions, sources);
        if (*traceChild) return TraceChildCommand(BackendByToken(childApi)->driver, childFrames);
        if (*show) return ShowCommand(showFile, showJson);
        // With exactly one subcommand required and the others ruled out, only compare is left.
        return CompareCommand(compareInputs, htmlFile, compareJson);
    } catch (const std::exception& error) {
        // RunCommand reports InputError, PlatformError and filesystem errors itself and returns 1;
        // from it, only other exceptions, such as std::bad_alloc, get this far.
        PrintFault(error.what());
    } catch (...) {
        PrintFault("stopped by a fault that names no reason");
    }
    return 1;
}

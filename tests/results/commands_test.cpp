// The commands as the program runs them (ResultsMain), with the machine and renderer facts handed in
// through the same parameter through which the program passes the platform's own queries: no command
// ends by an exception whatever the facts hold or however they fail, `run` keeps its record when the
// machine facts are not UTF-8, `run --repeat` counts its runs' outcomes, and `run --out` continues a
// folder's numbering.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <optional>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/backend_table.h"
#include "platform/platform_error.h"
#include "platform/services/system.h"
#include "results/commands/commands.h"
#include "results/core/run_record.h"
#include "tests/support/test_files.h"

namespace {

namespace fs = std::filesystem;

const std::string R = "\xEF\xBF\xBD";  // U+FFFD

FactSources Hostile() {
    return {[] {
                return MachineInfo{"Linux\x1B[2J", "6.1\xFF", "Intel\xFF\xFE Xeon\x1B[31m", 2,
                                   8ull << 30,     "", ""};
            },
            [](GraphicsDriver) {
                return RendererInfo{"OpenGL",  "Mesa\xC3", "llvmpipe\x1B]0;x\x07", "4.5\xFE", "", 0, 0,
                                    "CPU\xFF", "\x1B[2J"};
            },
            [] {
                return std::vector<GraphicsAdapter>{{"GPU\xFF\x1B[2J", 0x10DE, 0x2204, 0x1234, false, 0}};
            }};
}

FactSources NoRenderer() {
    FactSources sources = Hostile();
    sources.renderer = [](GraphicsDriver) -> RendererInfo { throw PlatformError("no display \xFF\x1B[2J"); };
    return sources;
}

FactSources EverythingThrows() {
    return {[]() -> MachineInfo { throw std::runtime_error("facts \xFF unreadable"); },
            [](GraphicsDriver) -> RendererInfo { throw std::bad_alloc(); },
            []() -> std::vector<GraphicsAdapter> { throw std::runtime_error("no DXGI \xFF"); }};
}

struct Result {
    int code = -1;
    std::string out, err;
};

Result RunTool(std::vector<std::string> args, const FactSources& sources) {
    args.insert(args.begin(), "spritebench-results");
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    Result result;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    try {
        result.code = ResultsMain(static_cast<int>(argv.size()), argv.data(), sources);
    } catch (...) {
        ADD_FAILURE() << "an exception left ResultsMain";
    }
    result.out = ::testing::internal::GetCapturedStdout();
    result.err = ::testing::internal::GetCapturedStderr();
    return result;
}

// Bytes a terminal would act on, or bytes that are not UTF-8 (the facts above use FF, FE and a lone C3).
::testing::AssertionResult Printable(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if ((c < 0x20 && c != '\n' && c != '\r') || c == 0x7F || c == 0xFF || c == 0xFE ||
            (c == 0xC3 && (i + 1 == text.size() || (static_cast<unsigned char>(text[i + 1]) & 0xC0) != 0x80)))
            return ::testing::AssertionFailure()
                   << "byte " << static_cast<int>(c) << " at " << i << " in: " << text;
    }
    return ::testing::AssertionSuccess();
}

std::size_t Lines(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// fake_benchmark, built beside this test, copied into `folder` under the OpenGL program's name.
fs::path FakeProgram(const fs::path& folder) {
    const fs::path here = fs::current_path();
    ChangeToExecutableDirectory();
    const fs::path tests = fs::current_path();
    fs::current_path(here);
    const std::string suffix = fs::exists(tests / "fake_benchmark.exe") ? ".exe" : "";
    fs::create_directories(folder);
    const fs::path program = folder / ("spritebench-gl" + suffix);
    fs::copy_file(tests / ("fake_benchmark" + suffix), program, fs::copy_options::overwrite_existing);
    return program;
}

TEST(Commands, FactsAreMadeValidUtf8WhereTheyEnter) {
    const MachineInfo machine = AskMachine(Hostile());
    EXPECT_EQ(machine.osName, "Linux\x1B[2J");  // valid: kept, escaped only where shown
    EXPECT_EQ(machine.osVersion, "6.1" + R);
    EXPECT_EQ(machine.cpuModel, "Intel" + R + R + " Xeon\x1B[31m");
    EXPECT_EQ(machine.logicalCores, 2);
    RendererFacts facts = AskRenderer(Hostile(), GraphicsDriver::OpenGL, machine);
    ASSERT_TRUE(facts.renderer);
    EXPECT_EQ(facts.renderer->vendor, "Mesa" + R);
    EXPECT_EQ(facts.renderer->version, "4.5" + R);
    EXPECT_TRUE(facts.error.empty());
    facts = AskRenderer(NoRenderer(), GraphicsDriver::OpenGL, machine);
    EXPECT_FALSE(facts.renderer);
    EXPECT_EQ(facts.error, "no display " + R + "\x1B[2J");
    // Under Wine, Direct3D 9 is drawn through OpenGL: both are asked, and both repaired.
    MachineInfo wine = machine;
    wine.wineVersion = "8.0";
    facts = AskRenderer(Hostile(), GraphicsDriver::Direct3D9, wine);
    ASSERT_TRUE(facts.wineOpenGL);
    EXPECT_EQ(facts.wineOpenGL->vendor, "Mesa" + R);
}

TEST(Commands, NoCommandEndsByAnExceptionWhateverTheFactsHold) {
    const fs::path folder = ScratchFolder();
    RunRecord record;
    record.program = "spritebench-gl\x1B[2J";
    record.driver = "OpenGL";
    record.failed = true;
    record.failure = "exit code 3\r\n\x1B]0;owned\x07";
    record.machine = {"Linux",
                      "6.1",
                      "cpu\xC2\x9B"
                      "31m",
                      2,
                      1u << 30,
                      "",
                      ""};
    WriteRunRecordFile(record, (folder / "hostile.json").string());
    const std::string hostile = (folder / "hostile.json").string();
    const std::string missing = (folder / "missing.txt").string();
    const std::string page = (folder / "page.html").string();
    const std::string program = FakeProgram(folder / "bin").string();

    struct Case {
        std::vector<std::string> args;
        FactSources sources;
        int code;
    };
    const Case cases[] = {
        {{"info"}, Hostile(), 0},
        {{"info", "--json"}, Hostile(), 0},
        {{"info", "--api", "d3d9"}, Hostile(), 0},
        {{"info", "--adapters"}, Hostile(), 0},
        {{"info", "--adapters", "--json"}, Hostile(), 0},
        {{"info", "--adapters"}, NoRenderer(), 0},  // each API's failure is a fact of its own
        {{"info"}, NoRenderer(), 1},
        {{"info", "--json"}, NoRenderer(), 1},
        {{"info"}, EverythingThrows(), 1},
        {{"run", "--out", (folder / "runs-1").string(), program}, EverythingThrows(), 1},
        {{"run", "--out", (folder / "runs-2").string(), program}, NoRenderer(), 0},
        {{"run", "--out", (folder / "runs-3").string(), missing}, Hostile(), 1},
        {{"show", hostile}, Hostile(), 0},
        {{"show", hostile, "--json"}, Hostile(), 0},
        {{"show", missing}, Hostile(), 1},
        {{"compare", hostile, hostile}, Hostile(), 1},  // failed runs only: nothing to compare
        {{"compare", missing}, Hostile(), 1},
        {{"compare", (folder / "runs-2").string(), (folder / "runs-2").string(), "--html", page},
         Hostile(),
         0},
        {{"compare", (folder / "runs-2").string(), "--json"}, Hostile(), 0},
        {{"compare", (folder / "runs-2").string(), "--html",
          (folder / "no-such-folder" / "page.html").string()},
         Hostile(),
         1},
        {{"no-such-command"}, Hostile(), 2},
    };
    for (const Case& c : cases) {
        const std::string name = ::testing::PrintToString(c.args);
        const Result result = RunTool(c.args, c.sources);
        EXPECT_EQ(result.code, c.code) << name << "\n" << result.out << result.err;
        EXPECT_TRUE(Printable(result.out)) << name;
        EXPECT_TRUE(Printable(result.err)) << name;
        // A fault is one line; a command that succeeded says nothing on standard error.
        EXPECT_EQ(Lines(result.err), c.code == 0 ? 0u : 1u) << name << ": " << result.err;
        if (c.args.back() == "--json" && c.code == 0) {
            EXPECT_TRUE(nlohmann::json::accept(result.out)) << name;
        }
    }
    EXPECT_TRUE(fs::exists(page));
    EXPECT_FALSE(fs::exists(folder / "runs-1" / "run-1.json"));  // the machine facts could not be had: no run
}

// DISPLAY set to a value, or unset (nullptr), for one scope.
class DisplayVariable {
public:
    explicit DisplayVariable(const char* value) {
        if (const char* old = std::getenv("DISPLAY")) old_ = old;
        Set(value);
    }
    ~DisplayVariable() { Set(old_ ? old_->c_str() : nullptr); }
    DisplayVariable(const DisplayVariable&) = delete;
    DisplayVariable& operator=(const DisplayVariable&) = delete;

private:
    static void Set(const char* value) {
#ifdef _WIN32
        _putenv_s("DISPLAY", value ? value : "");
#else
        if (value)
            setenv("DISPLAY", value, 1);
        else
            unsetenv("DISPLAY");
#endif
    }
    std::optional<std::string> old_;
};

TEST(Commands, InfoWithNoDisplaySaysInOneLineHowToGiveItOne) {
    // Natively, or a Windows program under Wine: both draw on an X server.
    FactSources sources = NoRenderer();
    sources.machine = [] { return MachineInfo{"Linux", "6.1", "Xeon", 2, 8ull << 30, "8.0", ""}; };
    struct Case {
        const char* display;
        bool advised;
    };
    for (const Case c : {Case{nullptr, true}, Case{"", true}, Case{":4711", false}}) {
        const DisplayVariable display(c.display);
        const Result result = RunTool({"info"}, sources);
        const std::string name = c.display ? std::string("DISPLAY=") + c.display : "DISPLAY unset";
        EXPECT_EQ(result.code, 1) << name;
        // The fault's one line says what failed, and how to give the tool a display when it has none.
        EXPECT_EQ(Lines(result.err), 1u) << name << ": " << result.err;
        EXPECT_EQ(result.err.rfind("spritebench-results: no display", 0), 0u) << name << ": " << result.err;
        EXPECT_EQ(result.err.find("xvfb-run -a ") != std::string::npos, c.advised)
            << name << ": " << result.err;
        EXPECT_EQ(result.err.find("apt-get install xvfb xauth") != std::string::npos, c.advised)
            << name << ": " << result.err;
    }
}

// A hybrid laptop as DXGI lists it (the discrete GPU first) and what each API reports of itself: by
// LUID (Direct3D, Vulkan), by vendor words (OpenGL), or a software renderer that is on no adapter.
FactSources HybridLaptop(bool openGLOnSoftware) {
    FactSources sources = Hostile();
    sources.machine = [] { return MachineInfo{"Windows", "10.0.22631", "CPU", 8, 16ull << 30, "", ""}; };
    sources.adapters = [] {
        return std::vector<GraphicsAdapter>{
            {"GeForce RTX", 0x10DE, 0x2520, 0x0000000100000d3aull, false, 6ull << 30},
            {"UHD Graphics", 0x8086, 0x9a49, 0x0d3b, false, 128ull << 20},
            {"Basic Render Driver", 0x1414, 0x8c, 0x0d3c, true, 0}};
    };
    sources.renderer = [openGLOnSoftware](GraphicsDriver driver) {
        RendererInfo info;
        info.api = GraphicsDriverName(driver);
        if (driver == GraphicsDriver::OpenGL) {
            info.vendor = openGLOnSoftware ? "Mesa" : "NVIDIA Corporation";
            info.renderer = openGLOnSoftware ? "llvmpipe (LLVM 15.0.6, 256 bits)" : "GeForce RTX/PCIe/SSE2";
            return info;
        }
        info.renderer = driver == GraphicsDriver::Direct3D9 ? "UHD Graphics" : "GeForce RTX";
        info.adapterLuid = driver == GraphicsDriver::Direct3D9 ? 0x0d3b : 0x0000000100000d3aull;
        return info;
    };
    return sources;
}

TEST(Commands, InfoListsTheAdaptersAndWhichOneEachApiTook) {
    Result result = RunTool({"info", "--adapters"}, HybridLaptop(false));
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_NE(result.out.find(
                  "Adapters (" + std::string(GraphicsAdapterOrder()) +
                  ")\n"
                  "  adapter 1         GeForce RTX (hardware, vendor 0x10de NVIDIA, device 0x2520, LUID "
                  "0x00000001:00000d3a, 6144 MB)\n"
                  "    taken by        OpenGL, Vulkan, Direct3D 11, Direct3D 12\n"
                  "  adapter 2         UHD Graphics (hardware, vendor 0x8086 Intel, device 0x9a49, LUID "
                  "0x00000000:00000d3b, 128 MB)\n"
                  "    taken by        Direct3D 9\n"
                  "  adapter 3         Basic Render Driver (software, vendor 0x1414 Microsoft, device "
                  "0x008c, LUID 0x00000000:00000d3c, 0 MB)\n"),
              std::string::npos)
        << result.out;

    result = RunTool({"info", "--adapters"}, HybridLaptop(true));
    EXPECT_NE(result.out.find("  OpenGL:           none of these: llvmpipe (LLVM 15.0.6, 256 bits)\n"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("    taken by        Vulkan, Direct3D 11, Direct3D 12\n"), std::string::npos)
        << result.out;

    // One API asked: its details, then the list with the adapter it took.
    result = RunTool({"info", "--api", "d3d9", "--json"}, HybridLaptop(false));
    const nlohmann::json facts = nlohmann::json::parse(result.out);
    ASSERT_EQ(facts["adapters"].size(), 3u);
    EXPECT_EQ(facts["adapters"][1]["takenBy"], nlohmann::json::array({"Direct3D 9"}));
    EXPECT_EQ(facts["adapters"][0]["takenBy"], nlohmann::json::array());
    EXPECT_EQ(facts["adapters"][0]["luid"], "0x00000001:00000d3a");
}

TEST(Commands, RunKeepsItsRecordWhenTheMachineFactsAreNotUtf8) {
    const fs::path folder = ScratchFolder();
    const std::string program = FakeProgram(folder / "bin").string();
    const Result result = RunTool({"run", "--out", (folder / "runs").string(), program}, Hostile());
    ASSERT_EQ(result.code, 0) << result.out << result.err;
    EXPECT_TRUE(Printable(result.out));
    EXPECT_NE(result.out.find("warning: llvmpipe\\x1b]0;x\\x07 is a software renderer"), std::string::npos)
        << result.out;
    const RunRecord record = ReadRunRecordFile((folder / "runs" / "run-1.json").string());
    // The record keeps what the system said, made valid UTF-8 where it entered; only the display escapes.
    EXPECT_EQ(record.machine.cpuModel, "Intel" + R + R + " Xeon\x1B[31m");
    EXPECT_EQ(record.machine.osVersion, "6.1" + R);
    EXPECT_EQ(record.renderer->vendor, "Mesa" + R);
    EXPECT_EQ(record.renderer->version, "4.5" + R);
    EXPECT_FALSE(record.failed) << record.failure;
    EXPECT_EQ(record.tables.sequences[0].fps50[0], 1000);
    EXPECT_EQ(record.tables.sequences[1].fps30[23], 500);
    EXPECT_TRUE(fs::exists(folder / "runs" / "run-1.txt"));
}

// Runs whose reports were made by hand (tests/data/reports): one ended by Escape before any count, one
// in the ramp of stage 14, one whole. run says which each was and counts them apart, exits with 1 only
// when nothing was measured; show and compare say it of the record and of the bare report alike.
TEST(Commands, RunsCutShortAreCalledSoByRunShowAndCompare) {
    const struct {
        const char* report;
        int code;
        const char* outcome;  // what run says of the run, and show and compare after "cut short: "
        const char* summary;
    } cases[] = {
        {"all_zero.txt", 1,
         "nothing measured, every cell 0: sequence 1 measured no ramp; sequence 2 measured no ramp",
         "1 run, 0 complete, 1 cut short, 0 failed; records in "},
        {"escaped_in_stage_14.txt", 0,
         "sequence 1 measured 7 of 24 ramps (the last 16->64 Masked*, stage 12); sequence 2 measured no ramp",
         "1 run, 0 complete, 1 cut short, 0 failed; records in "},
        {"whole.txt", 0, "", "1 run, 1 complete, 0 cut short, 0 failed; records in "},
    };
    const fs::path scratch = ScratchFolder();
    for (const auto& c : cases) {
        const fs::path folder = scratch / c.report;
        const std::string program = FakeProgram(folder / "bin").string();
        const fs::path fixture = fs::path(SPRITEBENCH_TESTDATA_DIR) / "reports" / c.report;
        fs::copy_file(fixture, folder / "bin" / "fixture_report.txt");
        const fs::path runs = folder / "runs";
        const std::string record = (runs / "run-1.json").string();
        const bool cutShort = *c.outcome != 0;

        Result result = RunTool({"run", "--out", runs.string(), program}, Hostile());
        EXPECT_EQ(result.code, c.code) << c.report << result.out << result.err;
        const std::string said = cutShort ? std::string("run 1 of 1: CUT SHORT (") + c.outcome + ") after "
                                          : std::string("run 1 of 1: done after ");
        EXPECT_NE(result.out.find(said), std::string::npos) << c.report << result.out;
        EXPECT_NE(result.out.find(c.summary), std::string::npos) << c.report << result.out;
        EXPECT_EQ(result.out.find(std::string("cut short: run 1 of 1: ") + c.outcome) != std::string::npos,
                  cutShort)
            << c.report << result.out;
        if (c.code != 0) {
            EXPECT_NE(result.err.find("nothing measured: every cell of the run is 0"), std::string::npos)
                << result.err;
            EXPECT_EQ(Lines(result.err), 1u) << result.err;
        } else {
            EXPECT_EQ(result.err, "") << c.report;
        }
        const RunRecord kept = ReadRunRecordFile(record);
        EXPECT_FALSE(kept.failed) << c.report << kept.failure;
        EXPECT_EQ(kept.cutShort, cutShort) << c.report;

        // show of the record and of the kept report
        for (const fs::path& shown : {fs::path(record), runs / "run-1.txt"}) {
            result = RunTool({"show", shown.string()}, Hostile());
            EXPECT_EQ(result.code, 0) << result.err;
            EXPECT_EQ(result.out.find(std::string("CUT SHORT: ") + c.outcome) != std::string::npos, cutShort)
                << shown << result.out;
            EXPECT_EQ(result.out.find("CUT SHORT") != std::string::npos, cutShort) << shown << result.out;
            result = RunTool({"show", shown.string(), "--json"}, Hostile());
            const nlohmann::json json = nlohmann::json::parse(result.out);
            EXPECT_EQ(json["reach"]["cutShort"], cutShort) << shown;
            EXPECT_EQ(json["reach"]["nothingMeasured"], c.code != 0) << shown;
            EXPECT_EQ(json["reach"]["sequences"][0]["ramps"], c.code != 0 ? 0 : cutShort ? 7 : 24) << shown;
        }

        // compare of the folder beside the whole fixture's bare report (copied: Windows reads a path
        // from / as an option)
        const std::string whole = (folder / "whole.txt").string();
        fs::copy_file(fs::path(SPRITEBENCH_TESTDATA_DIR) / "reports" / "whole.txt", whole);
        const fs::path page = folder / "page.html";
        result = RunTool({"compare", runs.string(), whole, "--html", page.string()}, Hostile());
        EXPECT_EQ(result.code, 0) << result.err;
        const std::string html = ReadBytes(page);
        std::string onPage = std::string("cut short: ") + record + ": " + c.outcome;
        for (std::size_t at = onPage.find('>'); at != std::string::npos; at = onPage.find('>', at))
            onPage.replace(at, 1, "&gt;");
        EXPECT_EQ(html.find(onPage) != std::string::npos, cutShort) << c.report;
        EXPECT_EQ(html.find("(1 cut short)") != std::string::npos, cutShort) << c.report;
        EXPECT_EQ(
            result.out.find(std::string("cut short: ") + record + ": " + c.outcome) != std::string::npos,
            cutShort)
            << c.report << result.out;
        EXPECT_EQ(result.out.find("1 run of " + fs::path(program).filename().string() + " (cut short)") !=
                      std::string::npos,
                  cutShort)
            << result.out;
        result = RunTool({"compare", runs.string(), whole, "--json"}, Hostile());
        const nlohmann::json json = nlohmann::json::parse(result.out);
        const nlohmann::json& runsCut = json["inputs"][0]["cutShortRuns"];
        ASSERT_EQ(runsCut.size(), cutShort ? 1u : 0u) << c.report;
        EXPECT_EQ(json["inputs"][1]["cutShortRuns"].size(), 0u);
        if (cutShort) {
            EXPECT_EQ(runsCut[0]["source"], record);
            EXPECT_EQ(runsCut[0]["nothingMeasured"], c.code != 0);
            EXPECT_EQ(runsCut[0]["sequences"][1]["ramps"], 0);
        }
    }
}

// Two runs of one program, every run alike: the summary counts each outcome, the runs that failed are
// named again, and the exit code is 0 only when no run failed and something was measured. A program
// that cannot be started (a text file under the program's name) fails each run, not the command.
TEST(Commands, RepeatedRunsAreCountedAndTheExitCodeSaysWhetherTheyMeasured) {
    const struct {
        const char* name;
        const char* fixture;  // the report the fake program writes; null: the program is not a program
        int code;
        const char* summary;
        const char* fault;  // the one line on standard error; empty: none
    } cases[] = {
        {"whole", "whole.txt", 0, "2 runs, 2 complete, 0 cut short, 0 failed; records in ", ""},
        {"all zero", "all_zero.txt", 1, "2 runs, 0 complete, 2 cut short, 0 failed; records in ",
         "spritebench-results: nothing measured: every cell of every run is 0 (cut short before any ramp "
         "recorded a count)\n"},
        {"not startable", nullptr, 1, "2 runs, 0 complete, 0 cut short, 2 failed; records in ",
         "spritebench-results: 2 of 2 runs failed\n"},
    };
    const fs::path scratch = ScratchFolder();
    for (const auto& c : cases) {
        const fs::path folder = scratch / c.name;
        const fs::path program = FakeProgram(folder / "bin");
        if (c.fixture) {
            fs::copy_file(fs::path(SPRITEBENCH_TESTDATA_DIR) / "reports" / c.fixture,
                          folder / "bin" / "fixture_report.txt");
        } else {
            fs::remove(program);
            std::ofstream(program) << "not a program";
        }
        const fs::path runs = folder / "runs";
        const Result result =
            RunTool({"run", "--repeat", "2", "--out", runs.string(), program.string()}, Hostile());
        EXPECT_EQ(result.code, c.code) << c.name << result.out << result.err;
        EXPECT_NE(result.out.find(std::string(c.summary) + runs.string() + "\n"), std::string::npos)
            << c.name << result.out;
        EXPECT_EQ(result.err, c.fault) << c.name;
        for (int run = 1; run <= 2; ++run) {
            const std::string which = "run " + std::to_string(run) + " of 2";
            const RunRecord record =
                ReadRunRecordFile((runs / ("run-" + std::to_string(run) + ".json")).string());
            EXPECT_EQ(record.runIndex, run) << c.name;
            EXPECT_EQ(record.failed, c.fixture == nullptr) << c.name << record.failure;
            if (c.fixture) {
                EXPECT_EQ(record.report, "run-" + std::to_string(run) + ".txt") << c.name;
                continue;
            }
            // Never started: no exit code of its own, and no report was to be expected of it.
            EXPECT_EQ(record.exitCode, -1);
            EXPECT_EQ(record.report, "");
            EXPECT_EQ(record.failure.rfind("cannot start ", 0), 0u) << record.failure;
            EXPECT_EQ(record.failure.find("no report written"), std::string::npos) << record.failure;
            EXPECT_NE(result.out.find(which + ": FAILED (" + record.failure + ") after "), std::string::npos)
                << result.out;
            EXPECT_NE(result.out.find("failed: " + which + ": " + record.failure + "\n"), std::string::npos)
                << result.out;
        }
    }
}

TEST(Commands, TraceWithoutADriverToTakeSaysHowToChooseOne) {
    // Beside these tests lie either several programs or none: either way no driver is the one to take.
    const Result result = RunTool({"trace", "--out", (ScratchFolder() / "runs").string()}, Hostile());
    EXPECT_EQ(result.code, 1);
    // "no benchmark program beside this tool in FOLDER; ..." or "A, B lie beside this tool; ...".
    EXPECT_NE(result.err.find("beside this tool"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("; say which driver to trace with --api"), std::string::npos) << result.err;
    EXPECT_EQ(Lines(result.err), 1u);
}

TEST(Commands, RunOutContinuesTheFoldersNumberingAndRefusesAnotherProgramsRuns) {
    const fs::path folder = ScratchFolder();
    const std::string program = FakeProgram(folder / "bin").string();
    const fs::path runs = folder / "runs";

    // A folder holding an earlier run's report without its record: the new run is run 2, beside it.
    fs::create_directories(runs);
    { std::ofstream(runs / "run-1.txt") << "an earlier report"; }
    Result result = RunTool({"run", "--out", runs.string(), program}, Hostile());
    ASSERT_EQ(result.code, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("already holds runs up to run-1 of " + fs::path(program).filename().string() +
                              ": these runs are numbered from 2"),
              std::string::npos)
        << result.out;
    EXPECT_EQ(ReadBytes(runs / "run-1.txt"), "an earlier report");
    EXPECT_FALSE(fs::exists(runs / "run-1.json"));
    EXPECT_EQ(ReadRunRecordFile((runs / "run-2.json").string()).report, "run-2.txt");

    // A second command adds two more.
    result = RunTool({"run", "--repeat", "2", "--out", runs.string(), program}, Hostile());
    ASSERT_EQ(result.code, 0) << result.out << result.err;
    for (int n = 3; n <= 4; ++n) {
        const RunRecord record = ReadRunRecordFile((runs / ("run-" + std::to_string(n) + ".json")).string());
        EXPECT_EQ(record.report, "run-" + std::to_string(n) + ".txt");
        EXPECT_EQ(record.runIndex, n - 2);  // the run's place in its own command
        EXPECT_EQ(record.runCount, 2);
    }

    // A partial write counts; names that are not run-N files do not.
    const fs::path odd = folder / "odd";
    fs::create_directories(odd);
    for (const char* name :
         {"run-7.json.partial", "run-9.txt.bak", "run-x.txt", "notes-run-11.txt", "run-.json"})
        std::ofstream(odd / name) << "x";
    result = RunTool({"run", "--out", odd.string(), program}, Hostile());
    ASSERT_EQ(result.code, 0) << result.out << result.err;
    EXPECT_TRUE(fs::exists(odd / "run-8.json"));

    // A traced run's frames count too, whole or partly written.
    const fs::path traced = folder / "traced";
    fs::create_directories(traced);
    for (const char* name : {"run-5.frames.csv", "run-6.frames.csv.partial", "run-9.frames.csv.bak"})
        std::ofstream(traced / name) << "x";
    result = RunTool({"run", "--out", traced.string(), program}, Hostile());
    ASSERT_EQ(result.code, 0) << result.out << result.err;
    EXPECT_TRUE(fs::exists(traced / "run-7.json"));

    // Runs of another program: refused, nothing written.
    RunRecord other = ReadRunRecordFile((runs / "run-2.json").string());
    other.program = "spritebench-d3d9.exe";
    const fs::path mixed = folder / "mixed";
    fs::create_directories(mixed);
    WriteRunRecordFile(other, (mixed / "run-1.json").string());
    result = RunTool({"run", "--out", mixed.string(), program}, Hostile());
    EXPECT_EQ(result.code, 1);
    EXPECT_NE(result.err.find("holds runs of spritebench-d3d9.exe; choose another --out folder"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(Lines(result.err), 1u);
    EXPECT_FALSE(fs::exists(mixed / "run-2.json"));
}

}  // namespace

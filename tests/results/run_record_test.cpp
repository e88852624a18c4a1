// The run record's JSON: written and read back, refused when broken, and the software-renderer check
// (renderer_facts.h).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "results/core/renderer_facts.h"
#include "results/core/run_record.h"
#include "tests/results/sample_record.h"
#include "tests/support/test_files.h"

namespace {

// Each call builds a fresh record, so a test can edit its copy without touching another's.
RunRecord Sample() {
    return SampleRecord();
}

// Compared as values, field by field (RunRecord's operator==), not through the writer.
void ExpectSame(const RunRecord& a, const RunRecord& b) {
    // The whole-record comparison decides; the three after it repeat its larger parts, so that a
    // failure shows which of them differs. They are EXPECTs, so all four run even when the first
    // fails.
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a.tables, b.tables);
    EXPECT_EQ(a.machine, b.machine);
    EXPECT_EQ(a.renderer, b.renderer);
}

TEST(RunRecord, WrittenAndReadBack) {
    const auto folder = ScratchFolder();
    const RunRecord record = Sample();
    WriteRunRecordFile(record, (folder / "run-2.json").string());
    // The writer may use a .partial name on the way, but none may be left beside the finished
    // record.
    EXPECT_FALSE(std::filesystem::exists(folder / "run-2.json.partial"));
    ExpectSame(ReadRunRecordFile((folder / "run-2.json").string()), record);

    // Reading back can't catch a key misspelt the same way in writer and reader, so some keys and
    // values are also checked literally.
    const nlohmann::json json = RunRecordJson(record);
    EXPECT_EQ(json["format"], "spritebench-run");
    EXPECT_EQ(json["version"], 1);
    // Rows of five cells: 16->64 is the second, cells 5 to 9, and the sample's 100 * c gives 500
    // to 900 there.
    EXPECT_EQ(json["sequences"][0]["fps50"]["16->64"], nlohmann::json({500, 600, 700, 800, 900}));
    // Collision is the last row and has four cells, 20 to 23: 99999999 - 20 = 99999979, down to
    // 99999976.
    EXPECT_EQ(json["sequences"][1]["fps30"]["collision"],
              nlohmann::json({99999979, 99999978, 99999977, 99999976}));
    // The sample's renderer is an llvmpipe with device type CPU; SoftwareRenderersAreFlagged below
    // shows that either alone counts as software.
    EXPECT_EQ(json["renderer"]["software"], true);

    // A failed run that finished only its first sequence. The count of complete sequences and the
    // emptied second table are changed together, so that the record agrees with itself.
    RunRecord failed = Sample();
    failed.failed = true;
    failed.exitCode = 1;
    failed.failure = "exit code 1";
    failed.completeSequences = 1;
    failed.tables.sequences[1] = {};
    // No renderer at all, only the reason why: the empty optional must come back empty, not as a
    // RendererInfo with blank fields.
    failed.renderer.reset();
    failed.rendererError = "no display";
    // This round trip goes through a string, without a file; the second argument is the name that
    // error messages begin with.
    ExpectSame(RunRecordFromJson(RunRecordJson(failed).dump(), "f.json"), failed);
}

// A browser program's page writes the machine's browser (and its user-agent string, which this tool
// does not read); desktop records carry no browser field at all.
TEST(RunRecord, BrowserRecordsNameTheirBrowser) {
    nlohmann::json page = RunRecordJson(Sample());
    // Checked before the browser is added below. The sample names no browser, and the field is
    // then left out, not written as an empty string.
    EXPECT_FALSE(page["machine"].contains("browser"));
    page["program"] = "spritebench-webgl";
    page["driver"] = "WebGL 2";
    page["machine"]["browser"] = "Chromium 156.0.8078.159";
    // A machine field the reader doesn't know is passed over, unlike an unknown row of counts,
    // which RefusesBrokenRecordsNamingTheField expects to be refused.
    page["machine"]["userAgent"] = "Mozilla/5.0 (X11; Linux x86_64) HeadlessChrome/156.0.0.0";
    const RunRecord read = RunRecordFromJson(page.dump(), "page.json");
    EXPECT_EQ(read.machine.browser, "Chromium 156.0.8078.159");
    EXPECT_EQ(read.driver, "WebGL 2");
    EXPECT_EQ(RunRecordJson(read)["machine"]["browser"], "Chromium 156.0.8078.159");
}

TEST(RunRecord, RefusesBrokenRecordsNamingTheField) {
    const nlohmann::json good = RunRecordJson(Sample());
    struct Case {
        const char* name;
        // A function rather than a string, so a case's text is built only when the loop below
        // reaches it.
        std::function<std::string()> text;
        // A part of the expected message, enough to tell this refusal from the others.
        const char* reason;
    };
    // Turns one edit of the good record into a case's text. The inner lambda captures by value
    // because it outlives this call, and with it the parameter edit.
    auto edited = [&](std::function<void(nlohmann::json&)> edit) {
        return [=]() {
            // Edits a copy, so each case starts from the good record and its own edit is the only
            // thing wrong with it.
            nlohmann::json copy = good;
            edit(copy);
            return copy.dump();
        };
    };
    const Case cases[] = {
        {"not JSON", [] { return std::string("{\"format\": "); },
         "f.json: not a run record: parse error at line 1"},
        {"an array", [] { return std::string("[1]"); }, "not a JSON object"},
        // Found by run_record_fuzz: nlohmann reports this as out_of_range, not as a parse error.
        {"number beyond a double", [] { return std::string("{\"format\": 1e999}"); },
         "f.json: not a run record: number overflow parsing '1e999'"},
        {"other format", edited([](auto& j) { j["format"] = "x"; }), "\"format\" is not \"spritebench-run\""},
        {"newer version", edited([](auto& j) { j["version"] = 2; }),
         "run record version 2; this tool reads version 1"},
        {"missing program", edited([](auto& j) { j.erase("program"); }), "field \"program\" missing"},
        {"core count a string", edited([](auto& j) { j["machine"]["logicalCores"] = "2"; }),
         "\"machine.logicalCores\""},
        {"short row", edited([](auto& j) { j["sequences"][0]["fps50"]["16->32"].erase(0); }),
         "\"sequences[0].fps50.16->32\" is not a list of 5 counts"},
        {"negative count", edited([](auto& j) { j["sequences"][1]["fps30"]["collision"][2] = -100; }),
         "\"sequences[1].fps30.collision\" item 3 is not a count"},
        {"fractional count", edited([](auto& j) { j["sequences"][1]["fps30"]["collision"][0] = 1.5; }),
         "item 1"},
        {"unknown row", edited([](auto& j) {
             // Five proper counts, so that the row's name is the only thing to refuse.
             j["sequences"][0]["fps30"]["16->512"] = {1, 2, 3, 4, 5};
         }),
         "unknown rows"},
        {"sequences out of order", edited([](auto& j) { std::swap(j["sequences"][0], j["sequences"][1]); }),
         "out of order"},
        {"whole run with one sequence", edited([](auto& j) { j["sequences"].erase(1); }), "must hold both"},
        {"run beyond the count", edited([](auto& j) { j["run"] = 4; }),
         "\"run\" is not an integer from 1 to 3"},
        {"traced not a boolean", edited([](auto& j) { j["traced"] = 1; }),
         "field \"traced\" is not true or false"},
        {"frames not a string", edited([](auto& j) {
             // Marked traced first: in an untraced record the field's mere presence is refused, as
             // the next case shows, and its type would not be what is tested.
             j["traced"] = true;
             j["frames"] = 3;
         }),
         "field \"frames\" is not a string"},
        {"frames of an untraced run", edited([](auto& j) { j["frames"] = "run-1.frames.csv"; }),
         "field \"frames\" in a record not marked traced"},
        {"cut short not a boolean", edited([](auto& j) { j["cutShort"] = "yes"; }),
         "field \"cutShort\" is not true or false"},
        {"a failed run cut short", edited([](auto& j) {
             // The failure's text and exit code are filled in too, leaving cutShort as the
             // contradiction.
             j["failed"] = true;
             j["failure"] = "exit code 1";
             j["exitCode"] = 1;
             j["cutShort"] = true;
         }),
         "field \"cutShort\" is true in a record marked failed"},
    };
    for (const Case& c : cases) {
        try {
            RunRecordFromJson(c.text(), "f.json");
            // Reached only when nothing was thrown. It records the failure and lets the remaining
            // cases run; an exception other than InputError is not caught here and ends the test.
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const InputError& error) {
            EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos)
                << c.name << ": " << error.what();
            // rfind from position 0 can match only at the start, so this demands that the message
            // begin with the file's name.
            EXPECT_EQ(std::string(error.what()).rfind("f.json: ", 0), 0u) << c.name;
        }
    }
}

// The renderer's device type and presentation came after the first records: records without them
// still read, with both empty.
TEST(RunRecord, RecordsWrittenBeforeTheDeviceTypeStillRead) {
    const RunRecord record = SampleRecord();
    nlohmann::json json = RunRecordJson(record);
    // Makes sure the writer does write the field; otherwise the erase below would remove nothing
    // and the test would prove nothing.
    ASSERT_EQ(json["renderer"]["deviceType"], "CPU");
    json["renderer"].erase("deviceType");
    json["renderer"].erase("presentation");
    const RunRecord read = RunRecordFromJson(json.dump(), "older.json");
    ASSERT_TRUE(read.renderer.has_value());
    EXPECT_EQ(read.renderer->deviceType, "");
    EXPECT_EQ(read.renderer->presentation, "");
    EXPECT_EQ(read.renderer->renderer, record.renderer->renderer);

    // Missing is allowed, but a value of the wrong type is still refused.
    json["renderer"]["deviceType"] = 3;
    EXPECT_THROW(RunRecordFromJson(json.dump(), "broken.json"), InputError);
}

// A traced run's record says so and names its frames file; an untraced record carries neither field,
// so that readers written before tracing meet exactly the fields they know.
TEST(RunRecord, TracedRecordsSaySoAndOthersCarryNothingNew) {
    RunRecord traced = SampleRecord();
    // The flag and the file name go together: a frames field in a record not marked traced is
    // refused on reading.
    traced.traced = true;
    traced.frames = "run-2.frames.csv";
    const nlohmann::json json = RunRecordJson(traced);
    EXPECT_EQ(json["traced"], true);
    EXPECT_EQ(json["frames"], "run-2.frames.csv");
    ExpectSame(RunRecordFromJson(json.dump(), "t.json"), traced);

    const nlohmann::json plain = RunRecordJson(SampleRecord());
    EXPECT_FALSE(plain.contains("traced"));
    EXPECT_FALSE(plain.contains("frames"));
    const RunRecord read = RunRecordFromJson(plain.dump(), "p.json");
    EXPECT_FALSE(read.traced);
    EXPECT_EQ(read.frames, "");
}

// Whether a run was cut short came after the first records. Written, it reads back as it was; a record
// without it is taken from its tables: a sequence without every 30 fps count ended before its last ramp.
TEST(RunRecord, CutShortIsKeptAndOlderRecordsAreJudgedByTheirTables) {
    RunRecord escaped = SampleRecord();
    escaped.cutShort = true;
    EXPECT_EQ(RunRecordJson(escaped)["cutShort"], true);
    ExpectSame(RunRecordFromJson(RunRecordJson(escaped).dump(), "e.json"), escaped);

    RunRecord whole = SampleRecord();
    // Fills all 24 cells of both sequences. The sample already has sequence 2's 30 fps counts, but
    // none for sequence 1.
    for (std::size_t s = 0; s < 2; ++s) whole.tables.sequences[s].fps30.fill(4000);
    const struct {
        const char* name;
        RunRecord record;
        bool cutShort;
    } older[] = {
        // The sample's sequence 1 has 50 fps counts only: no ramp of it ended.
        {"sample", SampleRecord(), true},
        {"every 30 fps count", whole, false},
    };
    for (const auto& c : older) {
        nlohmann::json json = RunRecordJson(c.record);
        // Without the field, the reader has only the tables to judge by; left in, the written
        // value would be read instead.
        json.erase("cutShort");
        EXPECT_EQ(RunRecordFromJson(json.dump(), "older.json").cutShort, c.cutShort) << c.name;
    }
}

TEST(RunRecord, SoftwareRenderersAreFlagged) {
    struct Case {
        const char* renderer;
        std::uint32_t vendorId, deviceId;
        const char* deviceType;
        bool software;
    };
    // Some rows isolate one sign: "Some adapter" can be told only by its ids, "Some future
    // rasteriser" only by its device type. The radeonsi row shows that LLVM in a name is not
    // enough, and an empty name is not flagged.
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", 0, 0, "", true},
        {"softpipe", 0, 0, "", true},
        {"Google SwiftShader", 0, 0, "", true},
        {"GDI Generic", 0, 0, "", true},
        {"Microsoft Basic Render Driver", 0x1414, 0x8c, "", true},
        {"Some adapter", 0x1414, 0x8c, "", true},
        // Vulkan says what a device is: one on the processor is software whatever its name.
        {"SwiftShader Device (Subzero)", 0x1ae0, 0xc0de, "CPU", true},
        {"Some future rasteriser", 0x10005, 0, "CPU", true},
        {"AMD Radeon RX 6600 (RADV NAVI23)", 0x1002, 0x73ff, "discrete GPU", false},
        {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", 0, 0, "", false},
        {"NVIDIA GeForce GTX 1080", 0x10de, 0x1b80, "", false},
        {"", 0, 0, "", false},
    };
    for (const Case& c : cases) {
        RendererInfo info;
        info.renderer = c.renderer;
        info.vendorId = c.vendorId;
        info.deviceId = c.deviceId;
        info.deviceType = c.deviceType;
        EXPECT_EQ(IsSoftwareRenderer(info), c.software) << c.renderer;
    }
}

// Sets only the four texts; ids, device type and the rest keep their defaults, so the tests below
// depend on these strings alone.
RendererInfo Named(const char* api, const char* renderer, const char* version, const char* driver) {
    RendererInfo info;
    info.api = api;
    info.renderer = renderer;
    info.version = version;
    info.driver = driver;
    return info;
}

// Lavapipe names its device after LLVM alone: which Mesa drew comes from the driver's own words, as
// Debian 12's and its backports' lavapipe give them, and from OpenGL's version string.
TEST(RunRecord, TheWarningNamesWhichMesaDrew) {
    // Shared by all three Mesa renderers below, so the name can't tell their releases apart.
    const char* const llvmpipe = "llvmpipe (LLVM 15.0.6, 256 bits)";
    const RendererInfo system = Named("Vulkan", llvmpipe, "1.3.230", "llvmpipe, Mesa 22.3.6 (LLVM 15.0.6)");
    // The release is kept whole, package suffix included, and ends before the bracket:
    // "25.0.7-2~bpo12+1". The version 1.4.305 is not Mesa's.
    const RendererInfo backports =
        Named("Vulkan", llvmpipe, "1.4.305", "llvmpipe, Mesa 25.0.7-2~bpo12+1 (LLVM 15.0.6)");
    const RendererInfo opengl = Named("OpenGL", llvmpipe, "4.5 (Compatibility Profile) Mesa 22.3.6", "");
    const RendererInfo nvidia = Named("Vulkan", "NVIDIA GeForce GTX 1080", "1.3.242", "NVIDIA, 535.54.03");
    const RendererInfo d3d12 = Named("Direct3D 12", "NVIDIA GeForce GTX 470", "feature level 11_1", "");
    const std::string measures = "a software renderer: the counts measure the processor, not a GPU.";
    const struct {
        const char* name;
        RendererFacts facts;
        const char* release;  // of the renderer that draws
        std::string warning;
    } cases[] = {
        {"Vulkan on the system's lavapipe",
         {system, std::nullopt, ""},
         "Mesa 22.3.6",
         "warning: llvmpipe (LLVM 15.0.6, 256 bits) of Mesa 22.3.6 is " + measures},
        {"Direct3D 12 through vkd3d on the backports' lavapipe",
         {d3d12, backports, ""},
         "Mesa 25.0.7-2~bpo12+1",
         "warning: Wine draws Direct3D 12 with llvmpipe (LLVM 15.0.6, 256 bits) of Mesa 25.0.7-2~bpo12+1, " +
             measures},
        {"OpenGL",
         {opengl, std::nullopt, ""},
         "Mesa 22.3.6",
         "warning: llvmpipe (LLVM 15.0.6, 256 bits) of Mesa 22.3.6 is " + measures},
        {"a GPU", {nvidia, std::nullopt, ""}, "", ""},
    };
    for (const auto& c : cases) {
        // The renderer behind Wine, where there is one, is the one that draws, so it is asked
        // before the program's own. value_or evaluates its argument either way, so each case must
        // set facts.renderer.
        EXPECT_EQ(MesaRelease(c.facts.wineOpenGL.value_or(*c.facts.renderer)), c.release) << c.name;
        // For a GPU the warning is an empty string. In the vkd3d case the Direct3D adapter's name
        // looks like a GPU's, yet the warning comes from the lavapipe behind it.
        EXPECT_EQ(SoftwareWarning(c.facts), c.warning) << c.name;
    }
    // With no Mesa release to be found, the name stays as it is, without an "of".
    EXPECT_EQ(RendererWithRelease(nvidia), "NVIDIA GeForce GTX 1080");
    // Where the version is shown beside the name, OpenGL's names the release already.
    EXPECT_EQ(RendererBesideVersion(opengl), "llvmpipe (LLVM 15.0.6, 256 bits)");
    // Here the version shown beside the name is 1.4.305, which doesn't tell the release, so it is
    // added to the name.
    EXPECT_EQ(RendererBesideVersion(backports), "llvmpipe (LLVM 15.0.6, 256 bits) of Mesa 25.0.7-2~bpo12+1");
}

}  // namespace

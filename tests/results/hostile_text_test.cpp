// Hostile text in every free-text field: invalid UTF-8, control characters (a terminal's escape
// sequences among them), markup, marks that reorder text, a very long string. A record holding it is
// written and reads back equal (compared as values, field by field), the page shows it as text, and
// the terminal output carries no control character.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "results/core/compare.h"
#include "results/core/compare_text.h"
#include "results/core/html_page.h"
#include "results/core/run_record.h"
#include "tests/results/sample_record.h"
#include "tests/support/test_files.h"

namespace {

const std::string R = "\xEF\xBF\xBD";  // U+FFFD

struct Hostile {
    const char* name;
    std::string text;
    std::string readBack;  // what a record holds after the text went through it
    std::string shown;     // a piece the terminal and the page must show instead of the raw text
};

std::vector<Hostile> HostileTexts() {
    return {
        {"invalid UTF-8", "cpu \xFF\xFE name \xC3", "cpu " + R + R + " name " + R,
         "cpu " + R + R + " name " + R},
        {"terminal escape sequences", "\x1B[2J\x1B]0;title\x07red\r\nline\tcol\x7F",
         "\x1B[2J\x1B]0;title\x07red\r\nline\tcol\x7F", "\\x1b[2J\\x1b]0;title\\x07red\\r\\nline\\tcol\\x7f"},
        {"C1 control and reordering marks",
         "a\xC2\x9B"
         "31m b\xE2\x80\xAE"
         "cba",
         "a\xC2\x9B"
         "31m b\xE2\x80\xAE"
         "cba",
         "a\\u009b31m b\\u202ecba"},
        {"markup", "<script>alert(\"x\")</script> & <b>", "<script>alert(\"x\")</script> & <b>",
         "<script>alert(\"x\")</script> & <b>"},
        {"a very long string", std::string(20000, 'x') + "\xE6\x97\xA5",
         std::string(20000, 'x') + "\xE6\x97\xA5", std::string(20000, 'x') + "\xE6\x97\xA5"},
    };
}

// A sample record with every optional text present, so that each field can carry the hostile text.
RunRecord Sample() {
    RunRecord record = SampleRecord();
    record.machine.wineVersion = "8.0";
    record.wineOpenGL = RendererInfo{"OpenGL", "Mesa", "llvmpipe", "4.5", "", 0, 0, "", ""};
    return record;
}

// Every free-text field of a record.
const std::vector<std::pair<const char*, std::function<std::string&(RunRecord&)>>> FIELDS = {
    {"program", [](RunRecord& r) -> std::string& { return r.program; }},
    {"programPath", [](RunRecord& r) -> std::string& { return r.programPath; }},
    {"driver", [](RunRecord& r) -> std::string& { return r.driver; }},
    {"startedUtc", [](RunRecord& r) -> std::string& { return r.startedUtc; }},
    {"failure", [](RunRecord& r) -> std::string& { return r.failure; }},
    {"report", [](RunRecord& r) -> std::string& { return r.report; }},
    {"rendererError", [](RunRecord& r) -> std::string& { return r.rendererError; }},
    {"machine.os", [](RunRecord& r) -> std::string& { return r.machine.osName; }},
    {"machine.osVersion", [](RunRecord& r) -> std::string& { return r.machine.osVersion; }},
    {"machine.cpu", [](RunRecord& r) -> std::string& { return r.machine.cpuModel; }},
    {"machine.wineVersion", [](RunRecord& r) -> std::string& { return r.machine.wineVersion; }},
    {"renderer.api", [](RunRecord& r) -> std::string& { return r.renderer->api; }},
    {"renderer.vendor", [](RunRecord& r) -> std::string& { return r.renderer->vendor; }},
    {"renderer.renderer", [](RunRecord& r) -> std::string& { return r.renderer->renderer; }},
    {"renderer.version", [](RunRecord& r) -> std::string& { return r.renderer->version; }},
    {"renderer.driver", [](RunRecord& r) -> std::string& { return r.renderer->driver; }},
    {"renderer.deviceType", [](RunRecord& r) -> std::string& { return r.renderer->deviceType; }},
    {"renderer.presentation", [](RunRecord& r) -> std::string& { return r.renderer->presentation; }},
    {"wineOpenGL.renderer", [](RunRecord& r) -> std::string& { return r.wineOpenGL->renderer; }},
    {"wineOpenGL.version", [](RunRecord& r) -> std::string& { return r.wineOpenGL->version; }},
};

// True when `text` holds a byte a terminal would act on: C0 controls but the line ends the text itself
// is made of, DEL, C1 controls (C2 80..9F), the reordering marks U+202A..202E and U+2066..2069, or bytes
// that are not UTF-8.
::testing::AssertionResult NoControlCharacter(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const unsigned char next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        const unsigned char third = i + 2 < text.size() ? static_cast<unsigned char>(text[i + 2]) : 0;
        if ((c < 0x20 && c != '\n') || c == 0x7F || (c == 0xC2 && next >= 0x80 && next <= 0x9F) ||
            (c == 0xE2 && next == 0x80 && third >= 0xAA && third <= 0xAE) ||
            (c == 0xE2 && next == 0x81 && third >= 0xA6 && third <= 0xA9) || c == 0xFF || c == 0xFE)
            return ::testing::AssertionFailure() << "byte " << static_cast<int>(c) << " at " << i;
    }
    return ::testing::AssertionSuccess();
}

TEST(HostileText, RecordsKeepItAndReadItBackEqual) {
    const auto folder = ScratchFolder();
    for (const Hostile& hostile : HostileTexts()) {
        for (const auto& [field, access] : FIELDS) {
            RunRecord record = Sample();
            access(record) = hostile.text;
            RunRecord expected = Sample();
            access(expected) = hostile.readBack;
            const std::string file = (folder / "run-1.json").string();
            ASSERT_NO_THROW(WriteRunRecordFile(record, file)) << hostile.name << " in " << field;
            RunRecord again = ReadRunRecordFile(file);
            EXPECT_TRUE(again == expected)
                << hostile.name << " in " << field << ": read back \"" << access(again).substr(0, 80) << "\"";
        }
    }
}

TEST(HostileText, ThePageAndTheTerminalShowItAsText) {
    for (const Hostile& hostile : HostileTexts()) {
        CompareInput input;
        input.label = hostile.text;
        input.program = hostile.text;
        input.notes = {hostile.text};
        input.machine = MachineInfo{hostile.text, hostile.text, hostile.text, 2, 1u << 30, hostile.text, hostile.text};
        input.renderer =
            RendererInfo{hostile.text, hostile.text, hostile.text, hostile.text, hostile.text, 0, 0,
                         hostile.text, hostile.text};
        input.wineOpenGL = input.renderer;
        input.runs.resize(1);
        input.runs[0].sequences[0].fps50[0] = 100;
        CompareInput other = input;
        const Comparison comparison = Compare({input, other});

        const std::string text = CompareText(comparison);
        EXPECT_TRUE(NoControlCharacter(text)) << hostile.name;
        EXPECT_NE(text.find(hostile.shown), std::string::npos) << hostile.name;
        EXPECT_TRUE(NoControlCharacter(DescribeInput(input))) << hostile.name;

        const std::string html = CompareHtml(comparison);
        EXPECT_TRUE(NoControlCharacter(html)) << hostile.name;
        EXPECT_EQ(html.find("<script>"), std::string::npos) << hostile.name;
        EXPECT_EQ(html.find("<b>"), std::string::npos) << hostile.name;
        // Shown as text: the same visible form, with markup characters as entities.
        std::string entities;
        for (char c : hostile.shown) {
            switch (c) {
                case '&':
                    entities += "&amp;";
                    break;
                case '<':
                    entities += "&lt;";
                    break;
                case '>':
                    entities += "&gt;";
                    break;
                case '"':
                    entities += "&quot;";
                    break;
                default:
                    entities += c;
            }
        }
        EXPECT_NE(html.find(entities), std::string::npos) << hostile.name;
    }
}

}  // namespace

// The places outside C++ that name every back end, read from the source tree and held against the
// back end table, so that a back end added to the table and missed in one of them fails here: the
// build's list (cmake/backends.cmake), run.sh's variants, the README's table and commands, the
// Windows README, and the dictionaries of the end-to-end scripts.
#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend_table.h"

namespace {

std::string Source(const std::string& path) {
    std::ifstream in(std::string(SPRITEBENCH_SOURCE_DIR) + "/" + path, std::ios::binary);
    EXPECT_TRUE(in) << "cannot read " << path;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

bool StartsWith(std::string_view text, std::string_view start) {
    return text.substr(0, start.size()) == start;
}

// The text between `before` and the next `after`, from `at` on; empty and npos when not there.
std::string Between(const std::string& text, const std::string& before, const std::string& after,
                    std::size_t& at) {
    const std::size_t start = text.find(before, at);
    const std::size_t end = start == std::string::npos ? start : text.find(after, start + before.size());
    if (end == std::string::npos) {
        at = std::string::npos;
        return {};
    }
    at = end + after.size();
    return text.substr(start + before.size(), end - start - before.size());
}

// The words of the one line `set(NAME ...)` of a CMake file.
std::vector<std::string> CMakeList(const std::string& text, const std::string& name) {
    std::vector<std::vector<std::string>> found;
    for (const std::string& line : Lines(text))
        if (StartsWith(line, "set(" + name + " ") && line.back() == ')')
            found.push_back(Words(line.substr(name.size() + 5, line.size() - name.size() - 6)));
    EXPECT_EQ(found.size(), 1u) << name;
    return found.empty() ? std::vector<std::string>() : found[0];
}

// The Python dictionary `NAME = {...}` as key -> value, each value as written (a string or a set).
std::map<std::string, std::string> PythonDictionary(const std::string& text, const std::string& name) {
    std::map<std::string, std::string> entries;
    const std::size_t start = text.find("\n" + name + " = {");
    EXPECT_NE(start, std::string::npos) << name;
    if (start == std::string::npos) return entries;
    std::size_t at = text.find('{', start) + 1;
    while (at < text.size() && text[at] != '}') {
        const std::size_t keyStart = text.find('"', at);
        if (keyStart == std::string::npos) break;
        const std::size_t keyEnd = text.find('"', keyStart + 1);
        const std::size_t valueStart = text.find_first_not_of(": ", keyEnd + 1);
        if (keyEnd == std::string::npos || valueStart == std::string::npos) break;
        const char close = text[valueStart] == '{' ? '}' : '"';
        const std::size_t valueEnd = text.find(close, valueStart + 1);
        if (valueEnd == std::string::npos) break;
        entries[text.substr(keyStart + 1, keyEnd - keyStart - 1)] =
            text.substr(valueStart, valueEnd + 1 - valueStart);
        at = text.find_first_not_of(", \n", valueEnd + 1);
    }
    return entries;
}

std::set<std::string> Keys(const std::map<std::string, std::string>& entries) {
    std::set<std::string> keys;
    for (const auto& entry : entries) keys.insert(entry.first);
    return keys;
}

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

TEST(BackendLists, TheBuildsListIsTheTables) {
    const std::string text = Source("cmake/backends.cmake");
    std::vector<std::string> tokens, windowsOnly;
    for (const BackendRow& row : kBackendTable) {
        tokens.push_back(row.token);
        if (row.windowsOnly) windowsOnly.push_back(row.token);
        // The build makes the program's name from the token.
        EXPECT_EQ(std::string(row.program), std::string("spritebench-") + row.token);
    }
    EXPECT_EQ(CMakeList(text, "SPRITEBENCH_BACKENDS"), tokens);
    EXPECT_EQ(CMakeList(text, "SPRITEBENCH_WINDOWS_ONLY_BACKENDS"), windowsOnly);
}

TEST(BackendLists, RunShHasEveryBackEndsVariants) {
    // A back end that runs natively has its token for the Linux build and <token>-windows for the
    // Windows one; a Windows-only one has its token for the Windows build.
    std::map<std::string, std::string> expected;
    for (const BackendRow& row : kBackendTable) {
        const std::string report = std::string(" report=") + row.reportFile;
        if (row.windowsOnly) {
            expected[row.token] = std::string("preset=windows program=") + row.program + ".exe" + report;
        } else {
            expected[row.token] = std::string("preset=linux program=") + row.program + report;
            expected[std::string(row.token) + "-windows"] =
                std::string("preset=windows program=") + row.program + ".exe" + report;
        }
    }
    // The case lines: "  <variant>) preset=... program=... report=... ;;".
    const std::string text = Source("run.sh");
    std::map<std::string, std::string> variants;
    for (const std::string& line : Lines(text)) {
        const std::size_t close = line.find(") preset=");
        if (!StartsWith(line, "  ") || close == std::string::npos || line.size() < 3 ||
            line.substr(line.size() - 3) != " ;;")
            continue;
        variants[line.substr(2, close - 2)] = line.substr(close + 2, line.size() - 3 - close - 2);
    }
    EXPECT_EQ(variants, expected);

    // "usage: ./run.sh [--option] [gl | vulkan | ...]": the variants are the line's last brackets.
    std::size_t at = 0;
    const std::string usage = Between(text, "usage: ./run.sh ", "\n", at);
    at = usage.rfind('[');
    std::set<std::string> offered;
    for (const std::string& word : Words(Between(usage, "[", "]", at)))
        if (word != "|") offered.insert(word);
    EXPECT_EQ(offered, Keys(expected)) << "run.sh's usage line";
    // Each variant but the default has its line in the script's head and in the README.
    const std::string readme = Source("README.md");
    for (const auto& [variant, how] : expected) {
        if (variant == kBackendTable[0].token) continue;
        EXPECT_NE(text.find("#   ./run.sh " + variant + " "), std::string::npos) << variant;
        EXPECT_NE(readme.find("./run.sh " + variant), std::string::npos) << variant;
    }
}

TEST(BackendLists, TheReadmesNameEveryProgramAndItsReport) {
    std::map<std::string, std::string> expected;
    for (const BackendRow& row : kBackendTable) expected[row.program] = row.reportFile;

    // "| `spritebench-gl` | OpenGL (Windows and Linux) | `TestData_OpenGL.txt` |"
    std::map<std::string, std::string> table;
    for (const std::string& line : Lines(Source("README.md"))) {
        if (!StartsWith(line, "| `spritebench-")) continue;
        std::size_t at = 0;
        const std::string program = Between(line, "`", "`", at);
        const std::string report = Between(line, "| `", "` |", at);
        table[program] = report;
    }
    EXPECT_EQ(table, expected) << "README.md's table of programs";

    // "  spritebench-gl.exe       OpenGL driver,      writes TestData_OpenGL.txt": every back end
    // ships on Windows.
    std::map<std::string, std::string> windows;
    for (const std::string& line : Lines(Source("assets/README-windows.txt"))) {
        const std::size_t exe = line.find(".exe ");
        const std::size_t writes = line.find(" writes ");
        if (!StartsWith(line, "  spritebench-") || exe == std::string::npos || writes == std::string::npos)
            continue;
        windows[line.substr(2, exe - 2)] = Words(line.substr(writes + 8)).at(0);
    }
    EXPECT_EQ(windows, expected) << "assets/README-windows.txt";
}

TEST(BackendLists, TheApiChoicesInTheDocumentsAreTheTokens) {
    std::string tokens;
    for (const BackendRow& row : kBackendTable)
        tokens += (tokens.empty() ? "" : "|") + std::string(row.token);
    for (const char* document : {"README.md", "assets/README-windows.txt"}) {
        // "[--api gl|d3d9|vulkan]"
        const std::string text = Source(document);
        int choices = 0;
        for (std::size_t at = 0;;) {
            const std::string choice = Between(text, "[--api ", "]", at);
            if (at == std::string::npos) break;
            EXPECT_EQ(choice, tokens) << document;
            ++choices;
        }
        EXPECT_GT(choices, 0) << document;
    }
}

TEST(BackendLists, TheEndToEndScriptsKnowEveryProgram) {
    std::map<std::string, std::string> reports, names;
    std::set<std::string> programs;
    std::string apiChoices;
    for (const BackendRow& row : kBackendTable) {
        reports[row.program] = Quoted(row.reportFile);
        names[row.program] = Quoted(row.name);
        programs.insert(row.program);
        apiChoices += (apiChoices.empty() ? "" : ", ") + Quoted(row.token);
    }
    EXPECT_EQ(PythonDictionary(Source("tests/e2e/run_program.py"), "REPORTS"), reports);
    const std::string results = Source("tests/results/results_e2e.py");
    EXPECT_EQ(PythonDictionary(results, "DRIVERS"), names);
    EXPECT_NE(results.find("choices=[" + apiChoices + "]"), std::string::npos) << "results_e2e.py --api";
    EXPECT_EQ(Keys(PythonDictionary(Source("tests/e2e/check_dist.py"), "FOREIGN_GRAPHICS_API")), programs);
}

}  // namespace

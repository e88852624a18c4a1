// The documents that name every back end by hand, read from the source tree and held against the
// back end table, so that a back end added to the table and missed in one of them fails here: run.sh's
// head, the README's table and commands, the Windows README and the --api choices of both. (The build,
// run.sh's variants and the test scripts read the table itself.)
#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <map>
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

TEST(BackendLists, EveryVariantHasItsLineInRunShAndTheReadme) {
    // A back end that runs natively has its token for the Linux build and <token>-windows for the
    // Windows one; a Windows-only one has its token for the Windows build. Each but the default has
    // its line in run.sh's head ("#   ./run.sh vulkan   spritebench-vulkan, ...") and in the README. A
    // browser one has its token, its program the page's folder.
    std::map<std::string, std::string> programs;
    for (const BackendRow& row : BACKEND_TABLE) {
        if (row.browser) {
            programs[row.token] = row.program;
        } else if (row.windowsOnly) {
            programs[row.token] = std::string(row.program) + ".exe";
        } else {
            programs[row.token] = row.program;
            programs[std::string(row.token) + "-windows"] = std::string(row.program) + ".exe";
        }
    }
    const std::string head = Source("run.sh");
    const std::string readme = Source("README.md");
    for (const auto& [variant, program] : programs) {
        if (variant == BACKEND_TABLE[0].token) continue;
        std::size_t at = 0;
        const std::string line = Between(head, "\n#   ./run.sh " + variant + " ", "\n", at);
        EXPECT_NE(at, std::string::npos) << variant << " in run.sh";
        EXPECT_EQ(Words(line).empty() ? "" : Words(line)[0], program + ",") << variant << " in run.sh";
        EXPECT_NE(readme.find("./run.sh " + variant), std::string::npos) << variant << " in README.md";
    }
}

TEST(BackendLists, TheReadmesNameEveryProgramAndItsReport) {
    std::map<std::string, std::string> expected;
    for (const BackendRow& row : BACKEND_TABLE) expected[row.program] = row.reportFile;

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

    // "  spritebench-gl.exe       OpenGL driver,      writes TestData_OpenGL.txt": every desktop back
    // end ships on Windows.
    for (const BackendRow& row : BACKEND_TABLE)
        if (row.browser) expected.erase(row.program);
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
    // The results companion's --api names the drivers it can ask: the desktop ones.
    for (const BackendRow& row : BACKEND_TABLE)
        if (!row.browser) tokens += (tokens.empty() ? "" : "|") + std::string(row.token);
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

}  // namespace

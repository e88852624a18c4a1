// The places outside C++ that name every back end, read from the source tree and held against the
// back end table, so that a back end added to the table and missed in one of them fails here: the
// build's list (cmake/backends.cmake), run.sh's variants, the README's table and commands, the
// Windows README, and the dictionaries of the end-to-end scripts.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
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

// Every match of `pattern` in `text`, as its capture groups.
std::vector<std::smatch> Matches(const std::string& text, const std::string& pattern) {
    const std::regex expression(pattern);
    return {std::sregex_iterator(text.begin(), text.end(), expression), std::sregex_iterator()};
}

// The words of the one `set(NAME ...)` in a CMake file.
std::vector<std::string> CMakeList(const std::string& text, const std::string& name) {
    const auto found = Matches(text, "set\\(" + name + " ([^)]*)\\)");
    EXPECT_EQ(found.size(), 1u) << name;
    std::vector<std::string> words;
    if (found.empty()) return words;
    std::istringstream in(found[0][1].str());
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// The Python dictionary `NAME = {...}` as key -> value, each value as written (a string or a set).
std::map<std::string, std::string> PythonDictionary(const std::string& text, const std::string& name) {
    std::map<std::string, std::string> entries;
    const std::size_t start = text.find("\n" + name + " = {");
    EXPECT_NE(start, std::string::npos) << name;
    if (start == std::string::npos) return entries;
    // The body runs to the brace that closes the one after the name.
    const std::size_t open = text.find('{', start);
    std::size_t close = open;
    for (int depth = 0; close < text.size(); ++close) {
        depth += text[close] == '{' ? 1 : text[close] == '}' ? -1 : 0;
        if (depth == 0) break;
    }
    const std::string body = text.substr(open + 1, close - open - 1);
    for (const std::smatch& entry : Matches(body, "\"([^\"]+)\": (\"[^\"]*\"|\\{[^}]*\\})"))
        entries[entry[1].str()] = entry[2].str();
    return entries;
}

std::set<std::string> Keys(const std::map<std::string, std::string>& entries) {
    std::set<std::string> keys;
    for (const auto& entry : entries) keys.insert(entry.first);
    return keys;
}

std::set<std::string> Programs() {
    std::set<std::string> programs;
    for (const BackendRow& row : kBackendTable) programs.insert(row.program);
    return programs;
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
    const std::string text = Source("run.sh");
    std::map<std::string, std::string> variants;
    for (const std::smatch& line :
         Matches(text, "\n  ([a-z0-9-]+)\\) (preset=\\S+ program=\\S+ report=\\S+) ;;"))
        variants[line[1].str()] = line[2].str();
    EXPECT_EQ(variants, expected);

    const auto usage = Matches(text, "usage: \\./run\\.sh \\[([^\\]]*)\\]");
    ASSERT_EQ(usage.size(), 1u);
    std::set<std::string> offered;
    std::istringstream in(usage[0][1].str());
    for (std::string word; in >> word;)
        if (word != "|") offered.insert(word);
    EXPECT_EQ(offered, Keys(expected));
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

    const std::string readme = Source("README.md");
    std::map<std::string, std::string> table;
    for (const std::smatch& line :
         Matches(readme, "\n\\| `(spritebench-[a-z0-9]+)` \\| [^|\n]+ \\| `([^`]+)` \\|"))
        table[line[1].str()] = line[2].str();
    EXPECT_EQ(table, expected) << "README.md's table of programs";

    // Every back end ships on Windows.
    const std::string windowsReadme = Source("assets/README-windows.txt");
    std::map<std::string, std::string> windows;
    for (const std::smatch& line :
         Matches(windowsReadme, "\n  (spritebench-[a-z0-9]+)\\.exe +[^\n]*writes (\\S+)"))
        windows[line[1].str()] = line[2].str();
    EXPECT_EQ(windows, expected) << "assets/README-windows.txt";
}

TEST(BackendLists, TheApiChoicesInTheDocumentsAreTheTokens) {
    std::string tokens;
    for (const BackendRow& row : kBackendTable)
        tokens += (tokens.empty() ? "" : "|") + std::string(row.token);
    for (const char* document : {"README.md", "assets/README-windows.txt"}) {
        const std::string text = Source(document);
        const auto choices = Matches(text, "--api ([a-z0-9|]+)\\]");
        EXPECT_FALSE(choices.empty()) << document;
        for (const std::smatch& choice : choices) EXPECT_EQ(choice[1].str(), tokens) << document;
    }
}

TEST(BackendLists, TheEndToEndScriptsKnowEveryProgram) {
    std::map<std::string, std::string> reports, names;
    std::string apiChoices;
    for (const BackendRow& row : kBackendTable) {
        reports[row.program] = Quoted(row.reportFile);
        names[row.program] = Quoted(row.name);
        apiChoices += (apiChoices.empty() ? "" : ", ") + Quoted(row.token);
    }
    EXPECT_EQ(PythonDictionary(Source("tests/e2e/run_program.py"), "REPORTS"), reports);
    const std::string results = Source("tests/results/results_e2e.py");
    EXPECT_EQ(PythonDictionary(results, "DRIVERS"), names);
    EXPECT_NE(results.find("choices=[" + apiChoices + "]"), std::string::npos) << "results_e2e.py --api";
    EXPECT_EQ(Keys(PythonDictionary(Source("tests/e2e/check_dist.py"), "FOREIGN_GRAPHICS_API")), Programs());
}

}  // namespace

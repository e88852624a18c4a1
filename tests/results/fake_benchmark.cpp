// A stand-in for the OpenGL benchmark program in the results tool's tests: writes a complete, valid
// report into its working folder under the OpenGL program's report name, as the real program does
// (every cell 1000 in sequence 1 and 500 in sequence 2), and exits with 0. A report named
// fixture_report.txt beside it is written instead, byte for byte: a run cut short, say. It takes a
// second, not an hour, and needs no display.
#include <fstream>
#include <string>
#include <vector>

#include "tests/bench/report_lines.h"

namespace {

std::string Row(const std::string& prefix, int cells, const std::string& count, const std::string& suffix) {
    std::string row = prefix;
    for (int i = 0; i < cells; ++i) row += (i ? " | " : "") + std::string(8 - count.size(), ' ') + count;
    return row + suffix;
}

std::vector<std::string> Tables(const std::string& count) {
    std::vector<std::string> rows;
    for (const char* size : {"16->32 ", "16->64 ", "16->128", "16->256"})
        for (const char* fps : {"50", "30"})
            rows.push_back(Row(std::string("|") + size + " | " + fps + " fps   | ", 5, count, " |"));
    for (const char* fps : {"50", "30"})
        rows.push_back(Row(std::string("| ") + fps + " fps            | ", 4, count, " |          |"));
    return report_lines::Tables(rows);
}

}  // namespace

int main() {
    if (std::ifstream fixture("fixture_report.txt", std::ios::binary); fixture) {
        std::ofstream report("TestData_OpenGL.txt", std::ios::binary | std::ios::trunc);
        report << fixture.rdbuf();
        return report.good() ? 0 : 1;
    }
    std::vector<std::string> lines = report_lines::HeaderOne();
    for (const std::string& line : Tables("1000")) lines.push_back(line);
    for (const std::string& line : report_lines::HeaderTwo()) lines.push_back(line);
    for (const std::string& line : Tables("500")) lines.push_back(line);
    std::ofstream report("TestData_OpenGL.txt", std::ios::binary | std::ios::trunc);
    for (const std::string& line : lines) report << line << "\r\n";
    return report.good() ? 0 : 1;
}

/*
 * Prints fault and progress lines, flushing standard output each time so that both streams keep
 * their order on a shared terminal.
 */
#include "results/commands/output.h"

#include <cstdio>

#include "results/core/printable_text.h"

void PrintFault(const std::string& message) {
    std::fflush(stdout);
    std::fprintf(stderr, "spritebench-results: %s\n", PrintableText(message).c_str());
    std::fflush(stderr);
}

void Say(const std::string& line) {
    std::printf("%s\n", PrintableText(line).c_str());
    std::fflush(stdout);
}

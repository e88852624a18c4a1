// What every command prints: lines for the reader on standard output, and the one line a fault ends
// with on standard error. Both make the text printable first (no control character reaches a terminal).
#pragma once

#include <string>

// "spritebench-results: MESSAGE" on standard error, the message printable and on one line.
void PrintFault(const std::string& message);
// Prints a line on standard output at once, printable.
void Say(const std::string& line);

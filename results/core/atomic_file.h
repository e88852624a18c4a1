// Writing a whole file so that a reader never sees half of it: records and pages go through here.
#pragma once

#include <string>
#include <string_view>

// Writes `bytes` to a temporary file beside `path` and renames it into place, replacing an older file.
// On failure nothing is left behind and InputError names the file and what failed.
void WriteFileAtomically(const std::string& path, std::string_view bytes);

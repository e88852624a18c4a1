// Text from outside the program (a processor's name, a renderer's strings, a path, a message) made
// valid UTF-8, so that everything downstream (JSON, pages, terminals) can take it as text.
#pragma once

#include <string>
#include <string_view>

// `bytes` with every ill-formed sequence replaced by U+FFFD, one replacement per maximal ill-formed
// subpart as the Unicode Standard recommends (chapter 3, "U+FFFD Substitution of Maximal Subparts"):
// the rest still reads, and valid text comes back unchanged.
std::string ValidUtf8(std::string_view bytes);

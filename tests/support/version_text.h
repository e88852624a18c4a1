// Version strings as the machine and renderer tests check their shape (never their value).
#pragma once

#include <cstddef>
#include <string>

// True when text starts with `parts` runs of digits joined by dots ("8.0", "10.0.19045"); with
// `whole`, when nothing follows them.
inline bool LooksLikeVersion(const std::string& text, int parts, bool whole) {
    std::size_t at = 0;
    for (int part = 0; part < parts; ++part) {
        if (part > 0 && (at >= text.size() || text[at++] != '.')) return false;
        const std::size_t start = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
        if (at == start) return false;
    }
    return !whole || at == text.size();
}

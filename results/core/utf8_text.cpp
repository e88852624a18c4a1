// ValidUtf8: a strict UTF-8 decoder (no overlong forms, no surrogates, nothing beyond U+10FFFF) that
// copies well-formed sequences and replaces each maximal ill-formed subpart.
#include "results/core/utf8_text.h"

namespace {

constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";  // U+FFFD

// The length of the well-formed sequence starting at `at`, or 0 when it is ill-formed; `consumed` is
// then the length of its maximal ill-formed subpart (at least 1).
std::size_t WellFormedLength(std::string_view bytes, std::size_t at, std::size_t& consumed) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    // The second byte's range narrows for some leads: no overlong forms (E0, F0), no surrogates (ED),
    // nothing beyond U+10FFFF (F4). Later continuation bytes are 80..BF.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        consumed = 1;  // a continuation byte, C0, C1 or F5..FF: never a lead
        return 0;
    }
    std::size_t i = at + 1;
    for (; i < at + length; ++i) {
        if (i >= bytes.size() || byte(i) < low || byte(i) > high) {
            consumed = i - at;
            return 0;
        }
        low = 0x80;
        high = 0xBF;
    }
    consumed = length;
    return length;
}

}  // namespace

std::string ValidUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t at = 0;
    while (at < bytes.size()) {
        if (static_cast<unsigned char>(bytes[at]) < 0x80) {
            out += bytes[at++];
            continue;
        }
        std::size_t consumed = 0;
        if (WellFormedLength(bytes, at, consumed) > 0)
            out.append(bytes.substr(at, consumed));
        else
            out += REPLACEMENT;
        at += consumed;
    }
    return out;
}

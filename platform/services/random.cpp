#include "platform/services/random.h"

#include <utility>

std::uint32_t Random::NextU32() {
    const std::uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + kIncrement;
    const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<std::uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

std::int32_t Random::Range(std::int32_t lo, std::int32_t hi) {
    if (lo > hi) std::swap(lo, hi);
    // Width of the range as an unsigned count; 0 stands for the full 2^32.
    const std::uint32_t span = static_cast<std::uint32_t>(hi) - static_cast<std::uint32_t>(lo) + 1u;
    std::uint32_t draw = NextU32();
    if (span != 0) {
        // Reject the lowest (2^32 mod span) values so that every residue is equally likely.
        const std::uint32_t threshold = (0u - span) % span;
        while (draw < threshold) draw = NextU32();
        draw %= span;
    }
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(lo) + draw);
}

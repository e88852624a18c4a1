// The benchmark's random numbers: PCG32 (XSH RR, 64-bit state) with a fixed seed, and a closed-range
// mapping by rejection, so every compiler and platform draws exactly the same sequence. Inline: a
// sprite draws up to seventeen of them.
#pragma once

#include <cstdint>
#include <utility>

class Random {
public:
    // The generator starts from this state and stream in every run; nothing reseeds it.
    static constexpr std::uint64_t INITIAL_STATE = 0x853c49e6748fea9bULL;
    static constexpr std::uint64_t PCG_INCREMENT = 0xda3e39cb94b95bdbULL;

    std::uint32_t NextU32() {
        const std::uint64_t old = state_;
        state_ = old * 6364136223846793005ULL + PCG_INCREMENT;
        const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
        const auto rot = static_cast<std::uint32_t>(old >> 59u);
        return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
    }

    // Uniform over lo..hi inclusive (the bounds are swapped when lo > hi).
    std::int32_t Range(std::int32_t lo, std::int32_t hi) {
        if (lo > hi) std::swap(lo, hi);
        // Width of the range as an unsigned count; 0 stands for the full 2^32.
        const std::uint32_t span = static_cast<std::uint32_t>(hi) - static_cast<std::uint32_t>(lo) + 1u;
        std::uint32_t draw = NextU32();
        if (span != 0) {
            // The lowest (2^32 mod span) values are rejected so that every residue is equally likely.
            // That count is below span, so a draw of at least span always stands, and the division
            // that finds the count is needed only for the rare draw below span.
            if (draw < span) {
                const std::uint32_t threshold = (0u - span) % span;
                while (draw < threshold) draw = NextU32();
            }
            draw %= span;
        }
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(lo) + draw);
    }

private:
    std::uint64_t state_ = INITIAL_STATE;
};

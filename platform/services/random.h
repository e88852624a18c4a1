// The benchmark's random numbers: PCG32 (XSH RR, 64-bit state) with a fixed seed, and a closed-range
// mapping by rejection, so every compiler and platform draws exactly the same sequence.
#pragma once

#include <cstdint>

class Random {
public:
    // The generator starts from this state and stream in every run; nothing reseeds it.
    static constexpr std::uint64_t kInitialState = 0x853c49e6748fea9bULL;
    static constexpr std::uint64_t kIncrement = 0xda3e39cb94b95bdbULL;

    std::uint32_t NextU32();
    // Uniform over lo..hi inclusive (the bounds are swapped when lo > hi).
    std::int32_t Range(std::int32_t lo, std::int32_t hi);

private:
    std::uint64_t state_ = kInitialState;
};

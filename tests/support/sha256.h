// SHA-256 (FIPS 180-4) for tests that compare decoded pixels with published digests. Written here,
// apart from any library the code under test uses, so a digest match is independent evidence.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class Sha256 {
public:
    Sha256();

    void Update(const void* data, std::size_t size);
    // Lower-case hex of the digest; the object is spent afterwards.
    std::string FinishHex();

    static std::string HexOf(const void* data, std::size_t size);
    static std::string HexOf(std::string_view text) { return HexOf(text.data(), text.size()); }

private:
    void Compress(const std::uint8_t* block);

    std::uint32_t state_[8];
    std::uint8_t buffer_[64];
    std::size_t buffered_ = 0;
    std::uint64_t totalBytes_ = 0;
};

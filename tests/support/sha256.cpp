// SHA-256 as FIPS 180-4 section 6.2 describes it: 64-byte blocks, big-endian words, length padding.
#include "tests/support/sha256.h"

#include <cstring>

namespace {

// Hashes a byte stream piece by piece: Update gathers input in a 64-byte buffer and passes each
// full block to Compress, which folds it into the eight words of state_. FinishHex sends its
// padding through Update as well and then prints state_, so it comes last and only once per
// object. HexOf runs the whole sequence for a single buffer. Between calls buffered_ stays below
// 64.
constexpr std::uint32_t ROUND_CONSTANTS[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// n must lie in 1..31: with 0 the left shift would be by 32, which is undefined. The callers pass
// constants from 2 to 25.
constexpr std::uint32_t RotateRight(std::uint32_t x, int n) {
    return (x >> n) | (x << (32 - n));
}

}  // namespace

Sha256::Sha256()
    : state_{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19},
      buffer_{} {}

void Sha256::Compress(const std::uint8_t* block) {
    std::uint32_t w[64];
    // Each byte is widened before its shift, as a plain byte would promote to signed int. Bytes 61
    // 62 63 80 (hex) give 0x61626380 on any host byte order.
    for (int t = 0; t < 16; ++t) {
        w[t] = (std::uint32_t{block[4 * t]} << 24) | (std::uint32_t{block[4 * t + 1]} << 16) |
               (std::uint32_t{block[4 * t + 2]} << 8) | std::uint32_t{block[4 * t + 3]};
    }
    for (int t = 16; t < 64; ++t) {
        const std::uint32_t s0 = RotateRight(w[t - 15], 7) ^ RotateRight(w[t - 15], 18) ^ (w[t - 15] >> 3);
        const std::uint32_t s1 = RotateRight(w[t - 2], 17) ^ RotateRight(w[t - 2], 19) ^ (w[t - 2] >> 10);
        w[t] = w[t - 16] + s0 + w[t - 7] + s1;
    }
    std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
    std::uint32_t e = state_[4], f = state_[5], g = state_[6], h = state_[7];
    for (int t = 0; t < 64; ++t) {
        const std::uint32_t sum1 = RotateRight(e, 6) ^ RotateRight(e, 11) ^ RotateRight(e, 25);
        const std::uint32_t choose = (e & f) ^ (~e & g);
        const std::uint32_t t1 = h + sum1 + choose + ROUND_CONSTANTS[t] + w[t];
        const std::uint32_t sum0 = RotateRight(a, 2) ^ RotateRight(a, 13) ^ RotateRight(a, 22);
        const std::uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
        const std::uint32_t t2 = sum0 + majority;
        // The order matters: each variable is copied on before it is overwritten, and e needs the
        // old d, which the next line replaces.
        h = g, g = f, f = e, e = d + t1;
        d = c, c = b, b = a, a = t1 + t2;
    }
    // Adding to the old state, modulo 2^32, chains this block to those before it.
    state_[0] += a, state_[1] += b, state_[2] += c, state_[3] += d;
    state_[4] += e, state_[5] += f, state_[6] += g, state_[7] += h;
}

void Sha256::Update(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    totalBytes_ += size;
    while (size > 0) {
        // With 60 bytes buffered and 10 arriving, the first pass takes 4 and compresses, the
        // second keeps 6.
        const std::size_t take = size < 64 - buffered_ ? size : 64 - buffered_;
        std::memcpy(buffer_ + buffered_, bytes, take);
        buffered_ += take, bytes += take, size -= take;
        if (buffered_ == 64) {
            Compress(buffer_);
            buffered_ = 0;
        }
    }
}

std::string Sha256::FinishHex() {
    // Read before any padding, because Update counts the padding in totalBytes_ too.
    const std::uint64_t bitLength = totalBytes_ * 8;
    // A 1 bit, zeros up to 56 bytes into a block, then the message length in bits, big-endian.
    const std::uint8_t one = 0x80;
    const std::uint8_t zero = 0;
    // A 3-byte message gets this byte and 52 zeros. After a 60-byte one the zeros fill the block,
    // which is compressed, and run on to 56 in the next.
    Update(&one, 1);
    while (buffered_ != 56) Update(&zero, 1);
    std::uint8_t length[8];
    for (int i = 0; i < 8; ++i) length[i] = static_cast<std::uint8_t>(bitLength >> (56 - 8 * i));
    // These bytes bring the buffer to exactly 64, so Update compresses the last block and state_
    // is final.
    Update(length, 8);

    static constexpr char HEX_DIGITS[] = "0123456789abcdef";
    std::string hex;
    for (std::uint32_t word : state_) {
        for (int shift = 28; shift >= 0; shift -= 4) hex += HEX_DIGITS[(word >> shift) & 0xF];
    }
    return hex;
}

std::string Sha256::HexOf(const void* data, std::size_t size) {
    Sha256 hash;
    hash.Update(data, size);
    return hash.FinishHex();
}

// Byte-level PNG construction for tests (CRC-32 of ISO 3309, Adler-32 of RFC 1950, stored deflate).
#include "tests/image/test_png_writer.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <stdexcept>

#include <gtest/gtest.h>

namespace {

// Works bit by bit without a table, low bit first with the reflected polynomial. The register
// starts as all ones and is inverted at the end, so empty input gives 0.
std::uint32_t Crc32(const Bytes& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::uint8_t byte : bytes) {
        crc ^= byte;
        // The subtraction gives a mask of all ones when the low bit is set and zero otherwise, so
        // the polynomial goes in only when a one is shifted out.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

std::uint32_t Adler32(const Bytes& bytes) {
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t byte : bytes) {
        // Reducing both sums at each byte keeps them below 65521, so each fits its 16-bit half of
        // the result.
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

void AppendBigEndian32(Bytes& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

}  // namespace

Bytes PngSignature() {
    return {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
}

Bytes PngChunk(const std::string& type, const Bytes& data, std::uint32_t crcFlip) {
    // The CRC covers the type and the data but not the length, so those two are joined first.
    Bytes typed(type.begin(), type.end());
    typed.insert(typed.end(), data.begin(), data.end());
    Bytes out;
    AppendBigEndian32(out, static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), typed.begin(), typed.end());
    AppendBigEndian32(out, Crc32(typed) ^ crcFlip);
    return out;
}

Bytes PngIhdr(std::uint32_t width, std::uint32_t height, int bitDepth, int colourType) {
    Bytes data;
    AppendBigEndian32(data, width);
    AppendBigEndian32(data, height);
    data.push_back(static_cast<std::uint8_t>(bitDepth));
    data.push_back(static_cast<std::uint8_t>(colourType));
    data.insert(data.end(), {0, 0, 0});  // deflate, adaptive filtering, not interlaced
    return PngChunk("IHDR", data);
}

// The loop body runs before its test, so empty input still yields one final block of length 0.
Bytes StoredZlib(const Bytes& raw) {
    Bytes out = {0x78, 0x01};  // deflate, 32K window, header check bits
    std::size_t pos = 0;
    do {
        // A stored block's length field has 16 bits: 70000 bytes become blocks of 65535 and 4465,
        // only the second marked last.
        const std::size_t length = std::min<std::size_t>(raw.size() - pos, 65535);
        const bool last = pos + length == raw.size();
        out.push_back(last ? 1 : 0);
        out.push_back(static_cast<std::uint8_t>(length & 0xFF));
        out.push_back(static_cast<std::uint8_t>(length >> 8));
        // The length is followed by its complement, low byte first: length 5 is written 05 00 FA
        // FF.
        out.push_back(static_cast<std::uint8_t>(~length & 0xFF));
        out.push_back(static_cast<std::uint8_t>((~length >> 8) & 0xFF));
        out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(pos),
                   raw.begin() + static_cast<std::ptrdiff_t>(pos + length));
        pos += length;
    } while (pos < raw.size());
    // The checksum is of the raw bytes without the block headers, and goes high byte first, unlike
    // the lengths.
    AppendBigEndian32(out, Adler32(raw));
    return out;
}

Bytes SimplePng(std::uint32_t width, std::uint32_t height, int colourType, const std::vector<Bytes>& rows) {
    Bytes raw;
    for (const Bytes& row : rows) {
        raw.push_back(0);  // filter type None
        raw.insert(raw.end(), row.begin(), row.end());
    }
    return Concat({PngSignature(), PngIhdr(width, height, 8, colourType), PngChunk("IDAT", StoredZlib(raw)),
                   PngChunk("IEND", {})});
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

TempFile::TempFile(const std::string& name, const Bytes& bytes) {
    // Drawn once per process and shared by its files, so names must differ among files alive
    // together.
    static const std::string tag = std::to_string(std::random_device{}());
    path_ = testing::TempDir() + "spritebench_png_" + tag + "_" + name;
    std::ofstream file(path_, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file) throw std::runtime_error("cannot write " + path_);
}

TempFile::~TempFile() {
    std::remove(path_.c_str());
}

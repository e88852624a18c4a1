// Builds small PNG files byte by byte for loader tests: chunks with their CRC, and image data as a
// zlib stream of stored (uncompressed) deflate blocks, so a test can forge any defect it needs.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

Bytes PngSignature();
// A chunk with its length and CRC; crcFlip is XORed into the CRC to forge a corrupt one.
Bytes PngChunk(const std::string& type, const Bytes& data, std::uint32_t crcFlip = 0);
Bytes PngIhdr(std::uint32_t width, std::uint32_t height, int bitDepth, int colourType);
// zlib stream (RFC 1950) holding `raw` in stored deflate blocks (RFC 1951, block type 0).
Bytes StoredZlib(const Bytes& raw);
// Signature, IHDR, one IDAT with the filter-0 rows, IEND; 8-bit samples only.
Bytes SimplePng(std::uint32_t width, std::uint32_t height, int colourType, const std::vector<Bytes>& rows);

Bytes Concat(std::initializer_list<Bytes> parts);
// The bytes written to a file in the test's temporary folder, removed again when this goes away.
// The name carries a per-process random tag, so parallel test runs never share a file.
class TempFile {
public:
    TempFile(const std::string& name, const Bytes& bytes);
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

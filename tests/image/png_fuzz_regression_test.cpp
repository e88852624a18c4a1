// What fuzzing the loader brought: the decode from memory the fuzzer drives (checked against both
// test-data manifests), the cap on libpng's own memory, and every input the fuzzer found that the
// loader once mishandled, kept in tests/image/regressions.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "platform/platform_error.h"
#include "platform/image/png_loader.h"
#include "tests/image/test_png_writer.h"
#include "tests/support/sha256.h"

namespace {

const std::string TEST_DATA = SPRITEBENCH_TESTDATA_DIR;
const std::string REGRESSIONS = SPRITEBENCH_REGRESSIONS_DIR;

Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) ADD_FAILURE() << "cannot read " << path;
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The outcome of a decode as one comparable value: the refusal's reason, or "" with the image.
struct Outcome {
    std::string reason;
    RgbaImage image;
};

Outcome FromBytes(const Bytes& bytes, int flags = IMAGE_MASKED) {
    Outcome outcome;
    try {
        outcome.image = DecodePngBytes(bytes.data(), bytes.size(), flags);
    } catch (const PlatformError& error) {
        outcome.reason = error.what();
    }
    return outcome;
}

Outcome FromFile(const std::string& path) {
    Outcome outcome;
    try {
        outcome.image = LoadPngImage(path, IMAGE_MASKED);
    } catch (const PlatformError& error) {
        outcome.reason = error.what();
    }
    return outcome;
}

// ---- Decoding from memory ----

// Every row of both manifests, decoded from the file's bytes: the same verdict, size and RGBA digest
// as the manifest gives for the file.
TEST(DecodePngBytes, MatchesBothManifests) {
    int rows = 0;
    for (const char* set : {"pngsuite", "hostile"}) {
        std::ifstream manifest(TEST_DATA + "/" + set + "/manifest.tsv");
        std::string line;
        std::getline(manifest, line);  // column names
        while (std::getline(manifest, line)) {
            if (line.empty()) continue;
            std::istringstream fields(line);
            std::string file, status, width, height, alpha, sha;
            std::getline(fields, file, '\t');
            std::getline(fields, status, '\t');
            std::getline(fields, width, '\t');
            std::getline(fields, height, '\t');
            std::getline(fields, alpha, '\t');
            std::getline(fields, sha, '\t');
            SCOPED_TRACE(std::string(set) + "/" + file);
            ++rows;
            const Outcome outcome = FromBytes(ReadBytes(TEST_DATA + "/" + set + "/" + file));
            if (status != "ok") {
                EXPECT_NE(outcome.reason, "");
                continue;
            }
            ASSERT_EQ(outcome.reason, "");
            EXPECT_EQ(outcome.image.width, std::stoi(width));
            EXPECT_EQ(outcome.image.height, std::stoi(height));
            EXPECT_EQ(Sha256::HexOf(outcome.image.pixels.data(), outcome.image.pixels.size()), sha);
        }
    }
    EXPECT_EQ(rows, 159 + 9);
}

struct BytesReasonCase {
    const char* name;
    Bytes bytes;
    const char* reason;
};

// The start-of-data reasons are the file's: the bytes stand for a file's contents.
TEST(DecodePngBytes, ShortInputsGiveTheFileReasons) {
    const Bytes signature = PngSignature();
    const Bytes whole = SimplePng(2, 1, 0, {{5, 6}});
    const BytesReasonCase cases[] = {
        {"nothing", {}, "file is empty"},
        {"one_byte", {0x89}, "file is truncated"},
        {"signature_prefix", Bytes(signature.begin(), signature.begin() + 7), "file is truncated"},
        {"signature_only", signature, "file is truncated"},
        {"not_png", {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0}, "not a PNG file"},
        {"cut_before_iend", Bytes(whole.begin(), whole.end() - 12), "file is truncated"},
        {"cut_in_iend_crc", Bytes(whole.begin(), whole.end() - 1), "file is truncated"},
    };
    for (const BytesReasonCase& c : cases) {
        EXPECT_EQ(FromBytes(c.bytes).reason, c.reason) << c.name;
    }
    EXPECT_THROW(DecodePngBytes(nullptr, 0, IMAGE_MASKED), PlatformError);
}

// ---- libpng's memory ----

// A 2 x 1 grey image (samples 0 and 200) with one tEXt chunk of `textBytes` bytes before its data.
// Without `validCrc` the chunk's CRC is left 0 and its bytes are written in place, saving copies and
// the CRC of 32 MiB: libpng reads such an ancillary chunk whole, then drops it with a warning, so
// the buffer is still asked for.
Bytes GreyWithText(std::size_t textBytes, bool validCrc) {
    const char keyword[] = "Comment";  // with its terminating 0
    Bytes png = Concat({PngSignature(), PngIhdr(2, 1, 8, 0)});
    if (validCrc) {
        Bytes text(textBytes, 'x');
        std::copy(keyword, keyword + sizeof keyword, text.begin());
        const Bytes chunk = PngChunk("tEXt", text);
        png.insert(png.end(), chunk.begin(), chunk.end());
    } else {
        for (int shift = 24; shift >= 0; shift -= 8)
            png.push_back(static_cast<std::uint8_t>(textBytes >> shift));
        png.insert(png.end(), {'t', 'E', 'X', 't'});
        png.insert(png.end(), keyword, keyword + sizeof keyword);
        png.resize(png.size() + textBytes - sizeof keyword, 'x');
        png.insert(png.end(), {0, 0, 0, 0});
    }
    for (const Bytes& chunk : {PngChunk("IDAT", StoredZlib({0, 0, 200})), PngChunk("IEND", {})}) {
        png.insert(png.end(), chunk.begin(), chunk.end());
    }
    return png;
}

// libpng reads a tEXt chunk into one buffer of its length + 1. Above libpng's own 8,000,000-byte chunk
// limit, which it only warns about, the image still loads; above our cap on libpng's memory it is
// refused even though the file is complete.
TEST(PngDecoderMemory, LargeChunkLoadsUpToTheCap) {
    const Bytes expected = {0, 0, 0, 0, 200, 200, 200, 255};  // grey 0 is black: keyed
    const Outcome small = FromBytes(GreyWithText(100, true));
    EXPECT_EQ(small.reason, "");
    EXPECT_EQ(small.image.pixels, expected);

    const Outcome overLibpngLimit = FromBytes(GreyWithText(8000001, true));
    EXPECT_EQ(overLibpngLimit.reason, "");
    EXPECT_EQ(overLibpngLimit.image.pixels, expected);

    // PNG_MAX_DECODER_BYTES is 32 MiB: a chunk of exactly that size needs one byte more.
    ASSERT_EQ(PNG_MAX_DECODER_BYTES, 33554432u);
    EXPECT_EQ(FromBytes(GreyWithText(33554432, false)).reason,
              "decoding needs more than the 33554432-byte memory limit");
}

// ---- Inputs the fuzzer found ----

struct RegressionCase {
    const char* file;
    const char* reason;  // "" when the file must decode
    int width;
    int height;
};

// Each file with what it is and what the loader must make of it. Reasons follow from the bytes:
// - oversized_pcal_chunk.png: a valid 64 x 64 RGBA IHDR, then a pCAL chunk whose length field says
//   0x444154ED = 1,145,132,269 bytes in a 46-byte file. libpng allocated and zero-filled length + 1
//   bytes before reading (12 s and 1.1 GB per attempt); now the allocation is refused.
const RegressionCase REGRESSION_CASES[] = {
    {"oversized_pcal_chunk.png", "decoding needs more than the 33554432-byte memory limit", 0, 0},
};

TEST(PngFuzzRegressions, EachFileGetsItsOutcomeFromFileAndMemory) {
    for (const RegressionCase& c : REGRESSION_CASES) {
        SCOPED_TRACE(c.file);
        const std::string path = REGRESSIONS + "/" + c.file;
        for (const Outcome& outcome : {FromFile(path), FromBytes(ReadBytes(path))}) {
            EXPECT_EQ(outcome.reason, c.reason);
            EXPECT_EQ(outcome.image.width, c.width);
            EXPECT_EQ(outcome.image.height, c.height);
            EXPECT_EQ(outcome.image.pixels.size(), static_cast<std::size_t>(c.width) * c.height * 4);
        }
    }
}

// A crasher dropped into the folder without a row here would never be checked.
TEST(PngFuzzRegressions, EveryFileHasACase) {
    std::vector<std::string> listed;
    for (const RegressionCase& c : REGRESSION_CASES) listed.push_back(c.file);
    std::vector<std::string> present;
    for (const auto& entry : std::filesystem::directory_iterator(REGRESSIONS)) {
        present.push_back(entry.path().filename().string());
    }
    std::sort(listed.begin(), listed.end());
    std::sort(present.begin(), present.end());
    EXPECT_EQ(present, listed);
}

}  // namespace

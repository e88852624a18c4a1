// Every file of the PngSuite and hostile manifests through the loader: accept or reject, size, and the
// SHA-256 of the RGBA bytes, which two independent decoders computed from the same pixel rule.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "platform/platform_error.h"
#include "platform/image/png_loader.h"
#include "tests/support/sha256.h"

namespace {

struct ManifestRow {
    std::string set;  // folder under the test data: "pngsuite" or "hostile"
    std::string file;
    bool ok = false;
    int width = 0;
    int height = 0;
    bool sourceAlpha = false;
    std::string rgbaSha256;

    std::string Path() const { return std::string(SPRITEBENCH_TESTDATA_DIR) + "/" + set + "/" + file; }
};

// Failure messages name the file instead of dumping the struct's bytes.
void PrintTo(const ManifestRow& row, std::ostream* out) {
    *out << row.set << "/" << row.file;
}

std::vector<ManifestRow> ReadManifest(const std::string& set) {
    std::vector<ManifestRow> rows;
    std::ifstream in(std::string(SPRITEBENCH_TESTDATA_DIR) + "/" + set + "/manifest.tsv");
    std::string line;
    std::getline(in, line);  // column names
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        std::istringstream fields(line);
        ManifestRow row;
        row.set = set;
        std::string status, width, height, alpha;
        std::getline(fields, row.file, '\t');
        std::getline(fields, status, '\t');
        std::getline(fields, width, '\t');
        std::getline(fields, height, '\t');
        std::getline(fields, alpha, '\t');
        std::getline(fields, row.rgbaSha256, '\t');
        row.ok = status == "ok";
        if (row.ok) {
            row.width = std::stoi(width);
            row.height = std::stoi(height);
            row.sourceAlpha = alpha == "yes";
        }
        rows.push_back(row);
    }
    return rows;
}

std::vector<ManifestRow> AllRows() {
    std::vector<ManifestRow> rows = ReadManifest("pngsuite");
    std::vector<ManifestRow> hostile = ReadManifest("hostile");
    rows.insert(rows.end(), hostile.begin(), hostile.end());
    return rows;
}

std::string CaseName(const testing::TestParamInfo<ManifestRow>& info) {
    std::string name = info.param.set + "_" + info.param.file.substr(0, info.param.file.rfind('.'));
    std::replace_if(
        name.begin(), name.end(), [](unsigned char c) { return std::isalnum(c) == 0; }, '_');
    return name;
}

class ManifestTest : public testing::TestWithParam<ManifestRow> {};

TEST_P(ManifestTest, MaskedDecodeMatchesManifest) {
    const ManifestRow& row = GetParam();
    if (!row.ok) {
        try {
            LoadPngImage(row.Path(), IMAGE_MASKED);
            FAIL() << row.file << " was accepted";
        } catch (const PlatformError& error) {
            EXPECT_STRNE(error.what(), "");
        }
        return;
    }
    const RgbaImage image = LoadPngImage(row.Path(), IMAGE_MASKED);
    EXPECT_EQ(image.width, row.width);
    EXPECT_EQ(image.height, row.height);
    ASSERT_EQ(image.pixels.size(), static_cast<std::size_t>(row.width) * row.height * 4);
    EXPECT_EQ(Sha256::HexOf(image.pixels.data(), image.pixels.size()), row.rgbaSha256);
}

// Without IMAGE_MASKED an image with its own alpha decodes the same, and one without gets alpha 255
// everywhere over the same colours.
TEST_P(ManifestTest, UnmaskedDecodeOnlyDropsTheBlackKey) {
    const ManifestRow& row = GetParam();
    if (!row.ok) {
        EXPECT_THROW(LoadPngImage(row.Path(), 0), PlatformError);
        return;
    }
    RgbaImage expected = LoadPngImage(row.Path(), IMAGE_MASKED);
    if (!row.sourceAlpha) {
        for (std::size_t i = 3; i < expected.pixels.size(); i += 4) expected.pixels[i] = 255;
    }
    const RgbaImage image = LoadPngImage(row.Path(), 0);
    EXPECT_EQ(image.width, expected.width);
    EXPECT_EQ(image.height, expected.height);
    EXPECT_TRUE(image.pixels == expected.pixels);
}

INSTANTIATE_TEST_SUITE_P(Manifests, ManifestTest, testing::ValuesIn(AllRows()), CaseName);

// Guards the table above: a missing or shortened manifest would otherwise just mean fewer cases.
TEST(ManifestFiles, EveryPngOfBothSetsHasARow) {
    for (const char* set : {"pngsuite", "hostile"}) {
        SCOPED_TRACE(set);
        std::vector<std::string> listed;
        for (const ManifestRow& row : ReadManifest(set)) listed.push_back(row.file);
        std::vector<std::string> present;
        for (const auto& entry :
             std::filesystem::directory_iterator(std::string(SPRITEBENCH_TESTDATA_DIR) + "/" + set)) {
            if (entry.path().extension() == ".png") present.push_back(entry.path().filename().string());
        }
        std::sort(listed.begin(), listed.end());
        std::sort(present.begin(), present.end());
        EXPECT_EQ(listed, present);
    }
    EXPECT_EQ(ReadManifest("pngsuite").size(), 159u);
    EXPECT_EQ(ReadManifest("hostile").size(), 9u);
}

}  // namespace

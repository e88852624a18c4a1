// The loader's reasons for refusing a file, its handling of forged defects and limits, and pixel
// values worked out by hand for small images written byte by byte.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "platform/platform_error.h"
#include "platform/image/png_loader.h"
#include "tests/image/test_png_writer.h"

namespace {

// Drives LoadPngImage with files from the test-data folder, with files forged in memory and
// written to a temporary folder, and with the sprite from the assets folder. A refusal arrives as
// a PlatformError, which ReasonFor turns into its text, so a table of inputs and expected reasons
// needs one comparison per row. The forged cases go through TempFile because the loader takes a
// path, and each such file lives only as long as the test or loop turn that uses it. The pixel
// tests call LoadPngImage directly, so an unexpected refusal escapes as an exception and fails
// them.
const std::string TEST_DATA = SPRITEBENCH_TESTDATA_DIR;

// The reason LoadPngImage gives, or "" when it loads the file.
std::string ReasonFor(const std::string& path, int flags = IMAGE_MASKED) {
    // Only PlatformError is caught. Another exception leaves the helper and fails the calling test
    // instead of passing for a refusal.
    try {
        LoadPngImage(path, flags);
    } catch (const PlatformError& error) {
        return error.what();
    }
    return "";
}

// The file is relative to the folder each test puts before it. The reason is compared as a whole
// string, so a changed word in a message fails the row.
struct ReasonCase {
    const char* file;
    const char* reason;
};

TEST(PngLoaderReasons, HostileFiles) {
    const ReasonCase cases[] = {
        {"bad_crc_ihdr.png", "IHDR: CRC error"},
        {"empty.png", "file is empty"},
        {"huge_header_truncated_idat.png",
         "image of 100000 x 100000 pixels is larger than the 16384 x 16384 limit"},
        {"random_bytes.png", "not a PNG file"},
        {"truncated_in_idat.png", "file is truncated"},
        {"zero_width.png", "image width is 0"},
    };
    for (const ReasonCase& c : cases) {
        EXPECT_EQ(ReasonFor(TEST_DATA + "/hostile/" + c.file), c.reason) << c.file;
    }
}

// The corrupt PngSuite files, with the defects its README lists.
TEST(PngLoaderReasons, CorruptPngSuiteFiles) {
    // The PNG signature contains CR LF and a lone LF, so a file with such bytes added or dropped
    // in a text-mode transfer no longer matches it and is reported as foreign, not as corrupt.
    const ReasonCase cases[] = {
        {"xc1n0g08.png", "invalid color type in IHDR"},
        {"xd0n2c08.png", "invalid bit depth in IHDR"},
        {"xd9n2c08.png", "invalid bit depth in IHDR"},
        {"xhdn0g08.png", "IHDR: CRC error"},
        {"xcrn0g04.png", "not a PNG file"},
        {"xlfn0g04.png", "not a PNG file"},
        {"xs1n0g01.png", "not a PNG file"},
        {"xs2n0g01.png", "not a PNG file"},
        {"xs7n0g01.png", "not a PNG file"},
    };
    for (const ReasonCase& c : cases) {
        EXPECT_EQ(ReasonFor(TEST_DATA + "/pngsuite/" + c.file), c.reason) << c.file;
    }
}

// A missing file and a missing parent folder share one reason. A directory gets its own, with or
// without the trailing slash, because some systems let a directory be opened and fail only when it
// is read.
TEST(PngLoaderReasons, PathsThatAreNotFiles) {
    EXPECT_EQ(ReasonFor(TEST_DATA + "/hostile/no_such_image.png"), "no such file");
    EXPECT_EQ(ReasonFor(TEST_DATA + "/no_such_folder/sprite.png"), "no such file");
    EXPECT_EQ(ReasonFor(TEST_DATA + "/hostile"), "is a directory");
    EXPECT_EQ(ReasonFor(TEST_DATA + "/hostile/"), "is a directory");
}

// A 4 x 4 grey image whose rows are 4 bytes each, as raw scanlines with filter bytes.
Bytes GreyScanlines(int rows) {
    Bytes raw;
    // The leading 0 is the row's filter type, None. Four rows make the 20 bytes a 4 x 4 image
    // needs; two rows make only 10.
    for (int y = 0; y < rows; ++y) raw.insert(raw.end(), {0, 10, 20, 30, 40});
    return raw;
}

// The name labels a failure and also goes into the temporary file's name, so it must stay usable
// as one.
struct DefectCase {
    const char* name;
    Bytes bytes;
    const char* reason;
};

TEST(PngLoaderReasons, ForgedDefects) {
    // Joined in this order the four pieces form a complete 4 x 4 grey PNG. The rows built with
    // Concat leave out, cut short or replace a piece.
    const Bytes signature = PngSignature();
    const Bytes ihdr = PngIhdr(4, 4, 8, 0);
    const Bytes idat = PngChunk("IDAT", StoredZlib(GreyScanlines(4)));
    const Bytes iend = PngChunk("IEND", {});
    // The IHDR cut keeps 12 bytes: length, type and width, but no height. 4294967295 is 2^32 - 1,
    // which a signed 32-bit width would print as -1. 16384 x 4097 is 67,125,248 pixels, one row
    // over the limit of 67,108,864 although each side is within its own. Colour type 2 and depth 4
    // are each valid alone, but RGB allows only 8 or 16 bits.
    const DefectCase cases[] = {
        {"signature_only", signature, "file is truncated"},
        {"signature_prefix", Bytes(signature.begin(), signature.begin() + 5), "file is truncated"},
        {"gif_header", {'G', 'I', 'F', '8', '9', 'a'}, "not a PNG file"},
        {"cut_in_ihdr", Concat({signature, Bytes(ihdr.begin(), ihdr.begin() + 12)}), "file is truncated"},
        {"cut_before_idat", Concat({signature, ihdr}), "file is truncated"},
        {"missing_iend", Concat({signature, ihdr, idat}), "file is truncated"},
        {"stream_ends_early", Concat({signature, ihdr, PngChunk("IDAT", StoredZlib(GreyScanlines(2))), iend}),
         "not enough image data"},
        {"idat_crc", Concat({signature, ihdr, PngChunk("IDAT", StoredZlib(GreyScanlines(4)), 0x100), iend}),
         "IDAT: CRC error"},
        {"zero_height", Concat({signature, PngIhdr(4, 0, 8, 0), idat, iend}), "image height is 0"},
        {"too_tall", Concat({signature, PngIhdr(1, 16385, 8, 0), idat, iend}),
         "image of 1 x 16385 pixels is larger than the 16384 x 16384 limit"},
        {"too_wide", Concat({signature, PngIhdr(4294967295u, 1, 8, 0), idat, iend}),
         "image of 4294967295 x 1 pixels is larger than the 16384 x 16384 limit"},
        {"too_many_pixels", Concat({signature, PngIhdr(16384, 4097, 8, 0), idat, iend}),
         "image of 16384 x 4097 pixels is larger than the limit of 67108864 pixels"},
        {"rgb_of_4_bits", Concat({signature, PngIhdr(4, 4, 4, 2), idat, iend}),
         "invalid color type/bit depth combination in IHDR"},
    };
    for (const DefectCase& c : cases) {
        // The file has to exist until ReasonFor returns; the end of the loop turn then removes it.
        const TempFile file(c.name, c.bytes);
        EXPECT_EQ(ReasonFor(file.Path()), c.reason) << c.name;
    }
}

// Largest side accepted: 16384 x 1 is 2^14 pixels, well under the pixel cap.
TEST(PngLoader, AcceptsTheLargestSide) {
    const TempFile file("wide_row", SimplePng(16384, 1, 0, {Bytes(16384, 7)}));
    const RgbaImage image = LoadPngImage(file.Path(), IMAGE_MASKED);
    ASSERT_EQ(image.width, 16384);
    ASSERT_EQ(image.height, 1);
    // ASSERT stops at the first wrong sample instead of reporting thousands. Grey 7 is not black,
    // so the key leaves alpha at 255.
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        ASSERT_EQ(image.pixels[i], 7);
        ASSERT_EQ(image.pixels[i + 1], 7);
        ASSERT_EQ(image.pixels[i + 2], 7);
        ASSERT_EQ(image.pixels[i + 3], 255);
    }
}

// Colour types 0, 2, 4 and 6 have 1, 3, 2 and 4 samples per pixel, so a row holds 3, 9, 6 or 12
// bytes. The expected side is 12 bytes in each case.
struct PixelCase {
    const char* name;
    int colourType;
    int flags;
    Bytes row;       // one row of 3 pixels, file samples
    Bytes expected;  // 3 RGBA pixels
};

// The black key applies only with IMAGE_MASKED and only to images without alpha; hand-written values.
TEST(PngLoader, BlackKeyFollowsFlagAndSourceAlpha) {
    // In rgb_masked the pixel 0,0,0 gets alpha 0 while 1,0,0 keeps 255, so the key takes exact
    // black only. In rgba_masked the black pixels keep their own alpha of 200 and 255.
    const PixelCase cases[] = {
        {"rgb_masked",
         2,
         IMAGE_MASKED,
         {0, 0, 0, 1, 0, 0, 9, 8, 7},
         {0, 0, 0, 0, 1, 0, 0, 255, 9, 8, 7, 255}},
        {"rgb_plain", 2, 0, {0, 0, 0, 1, 0, 0, 9, 8, 7}, {0, 0, 0, 255, 1, 0, 0, 255, 9, 8, 7, 255}},
        {"grey_masked", 0, IMAGE_MASKED, {0, 1, 200}, {0, 0, 0, 0, 1, 1, 1, 255, 200, 200, 200, 255}},
        {"rgba_masked",
         6,
         IMAGE_MASKED,
         {0, 0, 0, 200, 0, 0, 0, 255, 5, 6, 7, 0},
         {0, 0, 0, 200, 0, 0, 0, 255, 5, 6, 7, 0}},
        {"grey_alpha_masked",
         4,
         IMAGE_MASKED,
         {0, 255, 0, 17, 90, 128},
         {0, 0, 0, 255, 0, 0, 0, 17, 90, 90, 90, 128}},
    };
    for (const PixelCase& c : cases) {
        // The table rows hold samples only; SimplePng adds the filter byte.
        const TempFile file(c.name, SimplePng(3, 1, c.colourType, {c.row}));
        const RgbaImage image = LoadPngImage(file.Path(), c.flags);
        EXPECT_EQ(image.width, 3) << c.name;
        EXPECT_EQ(image.height, 1) << c.name;
        EXPECT_EQ(image.pixels, c.expected) << c.name;
    }
}

// A damaged ancillary chunk is skipped (libpng's default) without a word on stderr, and no refusal
// prints anything either: the program's one line of output is the caller's.
TEST(PngLoader, WritesNothingToStderr) {
    const Bytes text = PngChunk("tEXt", {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'h', 'i'}, 0x1);
    const Bytes damaged =
        Concat({PngSignature(), PngIhdr(3, 1, 8, 2), text,
                PngChunk("IDAT", StoredZlib({0, 1, 2, 3, 4, 5, 6, 7, 8, 9})), PngChunk("IEND", {})});
    const TempFile file("damaged_text", damaged);

    // The capture starts before the first decode, so it covers a load that meets a damaged chunk
    // as well as the refusals that follow.
    testing::internal::CaptureStderr();
    const RgbaImage image = LoadPngImage(file.Path(), IMAGE_MASKED);
    for (const char* name : {"bad_crc_ihdr.png", "empty.png", "huge_header_truncated_idat.png",
                             "random_bytes.png", "truncated_in_idat.png", "zero_width.png"}) {
        // The reason is ignored here. ReasonFor serves to swallow the exception, so the loop
        // reaches the next file with the capture still running.
        ReasonFor(TEST_DATA + "/hostile/" + name);
    }
    for (const char* name :
         {"xc1n0g08.png", "xd0n2c08.png", "xhdn0g08.png", "ccwn2c08.png", "cdun2c08.png"}) {
        ReasonFor(TEST_DATA + "/pngsuite/" + name);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(image.pixels, (Bytes{1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255}));
}

// Our own sprite: 32 x 32 with a transparent surround, an opaque body and semi-transparent pixels
// on both sides of the mask mode's 128 threshold.
TEST(SpriteImage, HasOpaqueTransparentAndPartialPixels) {
    const RgbaImage image =
        LoadPngImage(std::string(SPRITEBENCH_ASSETS_DIR) + "/QPlatTrans.png", IMAGE_MASKED);
    ASSERT_EQ(image.width, 32);
    ASSERT_EQ(image.height, 32);
    // The four bands 0, 1 to 127, 128 to 254 and 255 cover each alpha value once; a true
    // comparison adds 1.
    int transparent = 0, low = 0, high = 0, opaque = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const int alpha = image.Alpha(x, y);
            transparent += alpha == 0;
            low += alpha >= 1 && alpha <= 127;
            high += alpha >= 128 && alpha <= 254;
            opaque += alpha == 255;
        }
    }
    EXPECT_GT(transparent, 0);
    // The black key yields only alpha 0 or 255, so a partial value also shows that the file's own
    // alpha was used.
    EXPECT_GT(low, 0);
    EXPECT_GT(high, 0);
    EXPECT_GT(opaque, 0);
    for (auto [x, y] : {std::pair{0, 0}, std::pair{31, 0}, std::pair{0, 31}, std::pair{31, 31}}) {
        EXPECT_EQ(image.Alpha(x, y), 0) << x << "," << y;
    }
    EXPECT_EQ(image.Alpha(16, 16), 255);
}

}  // namespace

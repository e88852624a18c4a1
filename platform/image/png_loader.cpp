// PNG decoding with libpng (portable 1.6 API, plain C stdio) into 8-bit RGBA, and the masking rule.
// libpng reports errors by longjmp; see the note above ReadHeader for how this file stays safe.
#include "platform/image/png_loader.h"

#include <cerrno>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include <png.h>

#include "platform/platform.h"
#include "platform/platform_error.h"

namespace {

constexpr std::size_t SIGNATURE_SIZE = 8;
// Signature, then the IHDR chunk's length, type, width and height.
constexpr std::size_t HEADER_PEEK_SIZE = SIGNATURE_SIZE + 16;
constexpr std::size_t MESSAGE_SIZE = 160;
// Each block handed to libpng carries its size in front, in a header that keeps malloc's alignment:
// at least 16, since libpng's struct holds a jmp_buf, which Windows x64 aligns to 16 while MSVC's
// max_align_t says 8.
constexpr std::size_t BLOCK_HEADER_SIZE = alignof(std::max_align_t) > 16 ? alignof(std::max_align_t) : 16;

// Where the read callback takes its bytes from: an open file, or a block of memory with a cursor.
struct PngSource {
    std::FILE* file = nullptr;
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t offset = 0;
};

// Everything libpng's callbacks touch. Plain data only: the error callback jumps over the frames
// that use it, so nothing in here may need a destructor.
struct PngSession {
    PngSource source;
    png_rw_ptr reader = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::size_t libpngBytes = 0;  // live allocations of libpng's, headers not counted
    bool overBudget = false;      // libpng asked for more than PNG_MAX_DECODER_BYTES
    char error[MESSAGE_SIZE] = {};
    char firstWarning[MESSAGE_SIZE] = {};
};

void CopyMessage(char (&target)[MESSAGE_SIZE], const char* message) {
    std::size_t length = message != nullptr ? std::strlen(message) : 0;
    if (length >= MESSAGE_SIZE) length = MESSAGE_SIZE - 1;
    if (length > 0) std::memcpy(target, message, length);
    target[length] = '\0';
}

// libpng must not return from its error callback; the jump lands in the setjmp of the running phase.
[[noreturn]] void OnPngError(png_structp png, png_const_charp message) {
    auto* session = static_cast<PngSession*>(png_get_error_ptr(png));
    CopyMessage(session->error, message);
    png_longjmp(png, 1);
}

// libpng's default handler prints warnings (bad ancillary CRCs, odd profiles) to stderr; the
// program prints nothing of its own. The first one is kept because libpng explains an invalid
// IHDR only in warnings before its generic error.
void OnPngWarning(png_structp png, png_const_charp message) {
    auto* session = static_cast<PngSession*>(png_get_error_ptr(png));
    if (session->firstWarning[0] == '\0') CopyMessage(session->firstWarning, message);
}

// libpng sizes its chunk buffers from the chunk's length field, and its own 8,000,000-byte chunk
// limit only warns on reading, so a 50-byte file can ask for 2 GB (and libpng zero-fills what it gets).
// All of libpng's memory therefore comes from here, within PNG_MAX_DECODER_BYTES. A refusal returns null,
// which libpng turns into an error or skips the chunk; either way the image is then refused.
png_voidp AllocateForPng(png_structp png, png_alloc_size_t size) {
    auto* session = static_cast<PngSession*>(png_get_mem_ptr(png));
    if (size > PNG_MAX_DECODER_BYTES - session->libpngBytes) {
        session->overBudget = true;
        return nullptr;
    }
    auto* block = static_cast<unsigned char*>(std::malloc(BLOCK_HEADER_SIZE + size));
    if (block == nullptr) return nullptr;
    const std::size_t blockSize = size;
    std::memcpy(block, &blockSize, sizeof blockSize);
    session->libpngBytes += size;
    return block + BLOCK_HEADER_SIZE;
}

void FreeForPng(png_structp png, png_voidp pointer) {
    if (pointer == nullptr) return;
    unsigned char* block = static_cast<unsigned char*>(pointer) - BLOCK_HEADER_SIZE;
    std::size_t blockSize = 0;
    std::memcpy(&blockSize, block, sizeof blockSize);
    static_cast<PngSession*>(png_get_mem_ptr(png))->libpngBytes -= blockSize;
    std::free(block);
}

// Our own reader instead of png_init_io: a FILE* must not cross into a libpng built against
// another C runtime (Windows), and a short read should say what happened.
void ReadFromFile(png_structp png, png_bytep data, std::size_t length) {
    std::FILE* file = static_cast<PngSession*>(png_get_io_ptr(png))->source.file;
    if (std::fread(data, 1, length, file) != length) {
        png_error(png, std::ferror(file) != 0 ? "read error" : "file is truncated");
    }
}

void ReadFromMemory(png_structp png, png_bytep data, std::size_t length) {
    PngSource& source = static_cast<PngSession*>(png_get_io_ptr(png))->source;
    if (length > source.size - source.offset) png_error(png, "file is truncated");
    std::memcpy(data, source.data + source.offset, length);
    source.offset += length;
}

// Each libpng phase below runs under its own setjmp, and the only locals live across it are plain
// pointers and integers, so the longjmp from libpng's error path skips no destructor. The C++ objects
// (the file guard, the pixel buffer) live in the frames of Decode and its callers, which the jump
// never crosses.
// A phase returns false when libpng reported an error; session.error says which.
bool ReadHeader(PngSession& session) {
    if (setjmp(png_jmpbuf(session.png))) return false;
    png_set_read_fn(session.png, &session, session.reader);
    png_set_sig_bytes(session.png, static_cast<int>(SIGNATURE_SIZE));
    png_set_user_limits(session.png, PNG_MAX_SIDE, PNG_MAX_SIDE);
    png_read_info(session.png, session.info);
    return true;
}

// Order inside libpng: tRNS is expanded to alpha before 16-bit samples are stripped, so a 16-bit
// tRNS colour is compared in all 16 bits; the filler comes last, after grey has become RGB.
bool SetUpConversion(PngSession& session, bool addOpaqueAlpha) {
    if (setjmp(png_jmpbuf(session.png))) return false;
    png_set_expand(session.png);  // palette to RGB, 1/2/4-bit grey to 8 bits, tRNS to alpha
    png_set_strip_16(session.png);
    png_set_gray_to_rgb(session.png);
    if (addOpaqueAlpha) png_set_add_alpha(session.png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(session.png);
    png_read_update_info(session.png, session.info);
    return true;
}

bool ReadRows(PngSession& session, png_bytepp rows) {
    if (setjmp(png_jmpbuf(session.png))) return false;
    png_read_image(session.png, rows);
    png_read_end(session.png, nullptr);
    return true;
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

class PngStructGuard {
public:
    explicit PngStructGuard(PngSession& session) : session_(session) {}
    ~PngStructGuard() { png_destroy_read_struct(&session_.png, &session_.info, nullptr); }
    PngStructGuard(const PngStructGuard&) = delete;
    PngStructGuard& operator=(const PngStructGuard&) = delete;

private:
    PngSession& session_;
};

std::string LowerFirst(std::string text) {
    // "Not enough image data" reads as a reason; "IHDR: CRC error" keeps its chunk name.
    if (text.size() >= 2 && text[0] >= 'A' && text[0] <= 'Z' && text[1] >= 'a' && text[1] <= 'z') {
        text[0] = static_cast<char>(text[0] - 'A' + 'a');
    }
    return text;
}

std::string LibpngReason(const PngSession& session) {
    // Whatever libpng made of a refused allocation, the refusal is the cause.
    if (session.overBudget) {
        return "decoding needs more than the " + std::to_string(PNG_MAX_DECODER_BYTES) + "-byte memory limit";
    }
    if (std::strcmp(session.error, "Invalid IHDR data") == 0 && session.firstWarning[0] != '\0') {
        return LowerFirst(session.firstWarning);  // e.g. "invalid bit depth in IHDR"
    }
    if (session.error[0] == '\0') return "cannot decode the image";
    return LowerFirst(session.error);
}

std::string OpenFailureReason(int error) {
    switch (error) {
        case ENOENT:
            return "no such file";
        case EACCES:
            return "permission denied";
        case EISDIR:
            return "is a directory";
        default:
            return LowerFirst(std::generic_category().message(error));
    }
}

std::uint32_t ReadBigEndian32(const unsigned char* bytes) {
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
           (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
}

void CheckImageSize(std::uint32_t width, std::uint32_t height) {
    if (width == 0) throw PlatformError("image width is 0");
    if (height == 0) throw PlatformError("image height is 0");
    const std::string size = "image of " + std::to_string(width) + " x " + std::to_string(height) + " pixels";
    if (width > static_cast<std::uint32_t>(PNG_MAX_SIDE) ||
        height > static_cast<std::uint32_t>(PNG_MAX_SIDE)) {
        throw PlatformError(size + " is larger than the " + std::to_string(PNG_MAX_SIDE) + " x " +
                            std::to_string(PNG_MAX_SIDE) + " limit");
    }
    if (static_cast<long long>(width) * height > PNG_MAX_PIXELS) {
        throw PlatformError(size + " is larger than the limit of " + std::to_string(PNG_MAX_PIXELS) +
                            " pixels");
    }
}

// Judges the signature and the start of the IHDR chunk ourselves (`got` of the first
// HEADER_PEEK_SIZE bytes): libpng only says "Invalid IHDR data" for an oversized image, and cannot
// tell an empty file from a truncated one.
void CheckStart(const unsigned char* head, std::size_t got) {
    if (got == 0) throw PlatformError("file is empty");
    if (got < SIGNATURE_SIZE) {
        // A proper prefix of the signature is a cut-off PNG file; anything else is not one at all.
        if (png_sig_cmp(head, 0, got) == 0) throw PlatformError("file is truncated");
        throw PlatformError("not a PNG file");
    }
    if (png_sig_cmp(head, 0, SIGNATURE_SIZE) != 0) throw PlatformError("not a PNG file");
    if (got == HEADER_PEEK_SIZE && ReadBigEndian32(head + 8) == 13 &&
        std::memcmp(head + 12, "IHDR", 4) == 0) {
        CheckImageSize(ReadBigEndian32(head + 16), ReadBigEndian32(head + 20));
    }
}

void CheckFileStart(std::FILE* file) {
    unsigned char head[HEADER_PEEK_SIZE];
    const std::size_t got = std::fread(head, 1, sizeof head, file);
    if (std::ferror(file) != 0) throw PlatformError("read error");
    CheckStart(head, got);
    // libpng reads on from the first chunk; anything malformed from there on is its to judge.
    if (std::fseek(file, static_cast<long>(SIGNATURE_SIZE), SEEK_SET) != 0) throw PlatformError("read error");
}

void ApplyBlackMask(RgbaImage& image) {
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        if (image.pixels[i] == 0 && image.pixels[i + 1] == 0 && image.pixels[i + 2] == 0)
            image.pixels[i + 3] = 0;
    }
}

// Everything after the signature check, shared by both sources: `session` has its source and
// reader set, positioned just past the signature.
RgbaImage Decode(PngSession& session, int flags) {
    session.png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &session, OnPngError, OnPngWarning,
                                           &session, AllocateForPng, FreeForPng);
    if (session.png == nullptr) throw PlatformError("out of memory");
    PngStructGuard guard(session);
    session.info = png_create_info_struct(session.png);
    if (session.info == nullptr) throw PlatformError("out of memory");

    // libpng skips an ancillary chunk it got no memory for and carries on; the image is refused all
    // the same, so the limit does not depend on which chunk asked.
    if (!ReadHeader(session) || session.overBudget) throw PlatformError(LibpngReason(session));
    const png_uint_32 width = png_get_image_width(session.png, session.info);
    const png_uint_32 height = png_get_image_height(session.png, session.info);
    CheckImageSize(width, height);

    const int colourType = png_get_color_type(session.png, session.info);
    const bool sourceAlpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 ||
                             png_get_valid(session.png, session.info, PNG_INFO_tRNS) != 0;
    if (!SetUpConversion(session, !sourceAlpha) || session.overBudget) {
        throw PlatformError(LibpngReason(session));
    }

    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    if (png_get_bit_depth(session.png, session.info) != 8 ||
        png_get_channels(session.png, session.info) != 4 ||
        png_get_rowbytes(session.png, session.info) != rowBytes) {
        throw PlatformError("unsupported pixel format");
    }

    RgbaImage image;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.pixels.resize(rowBytes * height);
    std::vector<png_bytep> rows(height);
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = image.pixels.data() + rowBytes * y;
    // On failure the partly decoded image goes with the exception: no half image is ever returned.
    if (!ReadRows(session, rows.data()) || session.overBudget) throw PlatformError(LibpngReason(session));

    if (!sourceAlpha && (flags & IMAGE_MASKED) != 0) ApplyBlackMask(image);
    return image;
}

}  // namespace

RgbaImage LoadPngImage(const std::string& path, int flags) {
    // Windows refuses to open a folder with a bare "permission denied", and Linux opens it and fails
    // only at the first read, so ask first.
    std::error_code statusError;
    if (std::filesystem::is_directory(std::filesystem::path(path), statusError)) {
        throw PlatformError("is a directory");
    }
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) throw PlatformError(OpenFailureReason(errno));
    CheckFileStart(file.get());

    // The file is read as libpng asks, never whole: peak memory stays the decoded image.
    PngSession session;
    session.source.file = file.get();
    session.reader = ReadFromFile;
    return Decode(session, flags);
}

RgbaImage DecodePngBytes(const std::uint8_t* data, std::size_t size, int flags) {
    CheckStart(data, size < HEADER_PEEK_SIZE ? size : HEADER_PEEK_SIZE);

    PngSession session;
    session.source.data = data;
    session.source.size = size;
    session.source.offset = SIGNATURE_SIZE;
    session.reader = ReadFromMemory;
    return Decode(session, flags);
}

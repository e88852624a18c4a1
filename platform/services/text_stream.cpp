/*
 * Writes the report through a C FILE opened in the constructor, one flushed line at a time. A
 * failed write does not interrupt the caller: its reason is kept in error_ and thrown by Close. A
 * caller that must know whether the report is whole therefore has to call Close, as the destructor
 * only closes the file and reports nothing.
 */
#include "platform/services/text_stream.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/platform_error.h"

namespace {

std::string Describe(int error_number) {
    return error_number != 0 ? std::strerror(error_number) : "unknown error";
}

}  // namespace

TStream::TStream(std::string path) : path_(std::move(path)) {
    // Cleared first, so a failure that sets no errno reads "unknown error" and not the reason of
    // some earlier call.
    errno = 0;
    file_ = std::fopen(path_.c_str(), "wb");
    if (file_ == nullptr) {
        // Saved before is_directory runs, which may change errno.
        const int error = errno;
        // Windows' C runtime calls a directory in the way EACCES; say what it is on every system.
        std::error_code ignored;
        const std::string reason = std::filesystem::is_directory(path_, ignored) ? Describe(EISDIR) : Describe(error);
        throw PlatformError("cannot create report \"" + path_ + "\": " + reason);
    }
}

TStream::~TStream() {
    if (file_ != nullptr) std::fclose(file_);
}

void TStream::RecordFailure(int error_number) {
    // The first failure is kept, as later ones may only follow from it.
    if (error_.empty()) error_ = Describe(error_number);
}

void TStream::WriteLine(std::string_view line) {
    // Null only after Close; such a write surfaces at the next Close.
    if (file_ == nullptr) {
        RecordFailure(EBADF);
        return;
    }
    std::string bytes;
    bytes.reserve(line.size() + LINE_END.size());
    // One byte per character: the low byte of its code.
    for (char c : line) bytes.push_back(static_cast<char>(static_cast<unsigned char>(c) & 0xFF));
    bytes += LINE_END;
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size() || std::fflush(file_) != 0)
        RecordFailure(errno);
}

void TStream::Close() {
    if (file_ != nullptr) {
        errno = 0;
        if (std::fflush(file_) != 0) RecordFailure(errno);
        errno = 0;
        if (std::fclose(file_) != 0) RecordFailure(errno);
        file_ = nullptr;
    }
    if (!error_.empty()) throw PlatformError("cannot write report \"" + path_ + "\": " + error_);
}

// TStream: the report file. Binary output (no newline translation); WriteLine adds CR LF. Every line
// is flushed to the operating system at once, so whatever was written survives a crash of the
// process. A failed open throws; a failed write is remembered and reported by Close, which throws.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

class TStream {
public:
    static constexpr const char* KIND_NAME = "stream";
    // What ends every line; the report's layout (bench/report_layout.h) and its reader take it from here.
    static constexpr std::string_view LINE_END = "\r\n";

    // Creates or truncates the file. Throws PlatformError naming the file and the reason.
    explicit TStream(std::string path);
    ~TStream();
    TStream(const TStream&) = delete;
    TStream& operator=(const TStream&) = delete;

    void WriteLine(std::string_view line);
    // Flushes and closes; throws PlatformError if this or any earlier write failed.
    void Close();

private:
    void RecordFailure(int error_number);

    std::string path_;
    std::FILE* file_ = nullptr;
    std::string error_;
};

// The frames file: written by a traced run, read back strictly by show and compare.
#include "results/core/frames_file.h"

#include <charconv>
#include <limits>

#include "results/core/report_reader.h"

namespace {

// 256 shifted by 20 is 268,435,456 bytes. A file of exactly this size is still accepted.
constexpr std::size_t FRAMES_BYTE_LIMIT = std::size_t{256} << 20;
constexpr int FIELD_COUNT = 10;

// One is made for each line, so that every failure names the file and the line, counted from 1
// with the header included. It holds the file name by reference and must not outlive it.
struct FieldReader {
    const std::string& file;
    int line;

    [[noreturn]] void Fail(const std::string& what) const {
        throw InputError(file + ": line " + std::to_string(line) + ": " + what);
    }

    // Reads the whole field as a decimal integer with both bounds inclusive. std::from_chars skips
    // no blanks and takes no plus sign, and it reports a value too large for 64 bits as an error.
    std::int64_t Integer(std::string_view text, const char* name, std::int64_t lo, std::int64_t hi) const {
        std::int64_t value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // from_chars stops at the first character that does not belong to the number and still
        // reports success, so the end is compared too: "12x" would otherwise read as 12. The
        // message quotes at most 24 characters of a bad field.
        if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < lo ||
            value > hi)
            Fail(std::string(name) + " \"" + std::string(text.substr(0, 24)) + "\" is not an integer from " +
                 std::to_string(lo) + " to " + std::to_string(hi));
        return value;
    }
};

}  // namespace

// Writes the newer header whatever the frames hold, so what it writes has ten fields a line.
std::string FramesFileText(const std::vector<TracedFrame>& frames) {
    std::string text = std::string(FRAMES_FILE_HEADER) + "\n";
    text.reserve(frames.size() * 64 + text.size());
    for (const TracedFrame& f : frames) {
        // The four 32-bit fields are widened because the braced list needs one element type. Each
        // value brings its own comma, so a frame without a device time ends in two commas and the
        // flag: "...,900,,1".
        for (const std::int64_t value :
             {std::int64_t{f.sequence}, std::int64_t{f.stage}, std::int64_t{f.sprites},
              std::int64_t{f.frameRate}, f.startedNs, f.submittedNs, f.presentCalledNs, f.presentReturnedNs})
            text += std::to_string(value) + ",";
        if (f.deviceNs) text += std::to_string(*f.deviceNs);
        text += f.shown ? ",1\n" : ",0\n";
    }
    return text;
}

// The first line settles how many fields the later ones must have, and the first bad line ends the
// parse by throwing. A file with a header and no frames gives an empty vector.
std::vector<TracedFrame> ParseFramesFile(std::string_view text, const std::string& file) {
    // A quarter of the 64-bit range: the sum of up to four stamps still fits.
    constexpr std::int64_t STAMP_LIMIT = std::numeric_limits<std::int64_t>::max() / 4;
    std::vector<TracedFrame> frames;
    std::size_t at = 0;
    int line = 0;
    int fieldCount = FIELD_COUNT;
    while (at < text.size()) {
        ++line;
        const std::size_t end = text.find('\n', at);
        // A last line cut off in the middle of a number could still look whole, 1234 becoming 12,
        // so the missing line feed is refused.
        if (end == std::string_view::npos)
            FieldReader{file, line}.Fail("the line is not ended by a line feed");
        const std::string_view row = text.substr(at, end - at);
        at = end + 1;
        const FieldReader r{file, line};
        // A carriage return stays part of the row, so a file with CRLF line ends fails here.
        if (line == 1) {
            if (row == FRAMES_FILE_HEADER_WITHOUT_SHOWN)
                fieldCount = FIELD_COUNT - 1;
            else if (row != FRAMES_FILE_HEADER)
                r.Fail(std::string("not a frames file: the first line is not \"") + FRAMES_FILE_HEADER +
                       "\"");
            continue;
        }
        std::string_view fields[FIELD_COUNT];
        std::size_t from = 0;
        for (int k = 0; k < fieldCount; ++k) {
            const std::size_t comma = row.find(',', from);
            const bool last = k == fieldCount - 1;
            // A comma must be missing at the last field and present at each one before it. This
            // one test catches both too few and too many fields.
            if (last != (comma == std::string_view::npos))
                r.Fail("not " + std::to_string(fieldCount) + " comma-separated fields");
            fields[k] = row.substr(from, last ? std::string_view::npos : comma - from);
            from = comma + 1;
        }
        TracedFrame f;
        f.sequence = static_cast<std::int32_t>(r.Integer(fields[0], "sequence", 1, 2));
        f.stage = static_cast<std::int32_t>(r.Integer(fields[1], "stage", 0, 47));
        f.sprites = static_cast<std::int32_t>(
            r.Integer(fields[2], "sprites", 0, std::numeric_limits<std::int32_t>::max()));
        f.frameRate = static_cast<std::int32_t>(r.Integer(fields[3], "frame_rate", 0, 1000));
        f.startedNs = r.Integer(fields[4], "started_ns", 0, STAMP_LIMIT);
        // From here on each stamp's lower bound is the stamp before it, so the range check also
        // keeps them in order. Equal stamps pass.
        f.submittedNs = r.Integer(fields[5], "submitted_ns", f.startedNs, STAMP_LIMIT);
        f.presentCalledNs = r.Integer(fields[6], "present_called_ns", f.submittedNs, STAMP_LIMIT);
        f.presentReturnedNs = r.Integer(fields[7], "present_returned_ns", f.presentCalledNs, STAMP_LIMIT);
        // An empty field leaves deviceNs unset, which is not the same as a measured 0.
        if (!fields[8].empty()) f.deviceNs = r.Integer(fields[8], "device_ns", 0, STAMP_LIMIT);
        // Under the older header fields[9] is never filled, and shown keeps its default of true.
        if (fieldCount == FIELD_COUNT) f.shown = r.Integer(fields[9], "shown", 0, 1) == 1;
        // Comparing with the last accepted frame is enough to keep the whole vector in order. A
        // frame may start at the very nanosecond the one above returned.
        if (!frames.empty()) {
            const TracedFrame& before = frames.back();
            if (f.startedNs < before.presentReturnedNs)
                r.Fail("the frame starts before the one above it returned from its present");
            if (f.sequence < before.sequence) r.Fail("sequence 2 followed by sequence 1");
        }
        frames.push_back(f);
    }
    // Only text of no bytes at all leaves the count at 0, as the loop never ran.
    if (line == 0) FieldReader{file, 1}.Fail("empty: not a frames file");
    return frames;
}

std::vector<TracedFrame> ReadFramesFile(const std::string& path) {
    // The one byte beyond the limit is what tells a file that is too large from one that just
    // fits.
    const std::string text = ReadFilePrefix(path, FRAMES_BYTE_LIMIT + 1);
    if (text.size() > FRAMES_BYTE_LIMIT)
        throw InputError(path + ": too large for a frames file (more than " +
                         std::to_string(FRAMES_BYTE_LIMIT) + " bytes)");
    return ParseFramesFile(text, path);
}

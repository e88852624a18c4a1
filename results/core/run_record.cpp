// The run record as JSON: written from a RunRecord, and read back with every field checked.
#include "results/core/run_record.h"

#include <nlohmann/json.hpp>

#include "bench/report_layout.h"
#include "results/core/atomic_file.h"
#include "results/core/run_reach.h"

using nlohmann::json;

namespace {

// 1,048,576 bytes. ReadRunRecordFile asks for one byte more than this, which is how it tells a
// file that is too large from one that just fits.
constexpr std::size_t RECORD_BYTE_LIMIT = 1 << 20;

// The flat counts hold the size groups one after another, each with MODE_COUNT cells, so a group's
// row starts at group * MODE_COUNT. Reader::Cells undoes this layout with the same arithmetic and
// the same row names; a change to one needs the other.
json CellsJson(const CellCounts& counts) {
    json table = json::object();
    for (int group = 0; group < report_layout::SIZE_GROUP_COUNT; ++group) {
        json row = json::array();
        for (int mode = 0; mode < report_layout::MODE_COUNT; ++mode)
            row.push_back(counts[static_cast<std::size_t>(group * report_layout::MODE_COUNT + mode)]);
        table[std::string(report_layout::SIZE_GROUP_NAMES[static_cast<std::size_t>(group)])] = row;
    }
    // The collision cells lie behind all the size cells in the flat array, one per size group, and
    // so make a row as long as there are groups.
    json collision = json::array();
    for (int group = 0; group < report_layout::SIZE_GROUP_COUNT; ++group)
        collision.push_back(counts[static_cast<std::size_t>(SIZE_CELL_COUNT + group)]);
    table["collision"] = collision;
    return table;
}

// Reading: every fault names the field.
struct Reader {
    // A reference, so the string must outlive the Reader; RunRecordFromJson builds one over its
    // own parameter and drops it on return.
    const std::string& file;

    // Never returns, so the checks below can go on after a failed condition without an else:
    // Field, for one, dereferences its iterator straight after the missing-field test.
    [[noreturn]] void Fail(const std::string& what) const { throw InputError(file + ": " + what); }

    // `where` is the dotted path of `object`, empty for the document itself, and serves the
    // message alone: "machine" and "cpu" give "machine.cpu". The result refers into the parsed
    // document and lives no longer than that.
    const json& Field(const json& object, const char* name, const std::string& where) const {
        if (!object.is_object()) Fail(where + " is not an object");
        const auto found = object.find(name);
        if (found == object.end())
            Fail("field \"" + where + (where.empty() ? "" : ".") + name + "\" missing");
        return *found;
    }
    std::string String(const json& object, const char* name, const std::string& where = "") const {
        const json& value = Field(object, name, where);
        if (!value.is_string())
            Fail("field \"" + where + (where.empty() ? "" : ".") + name + "\" is not a string");
        return value.get<std::string>();
    }
    // A text field that records written before it existed leave out: empty when absent.
    std::string OptionalString(const json& object, const char* name, const std::string& where) const {
        // Absence is the one thing forgiven: a field that is present but not a string, null
        // included, still fails in String.
        if (!object.is_object() || !object.contains(name)) return {};
        return String(object, name, where);
    }
    // Both bounds are inclusive. They are tested before the value is handed out, so a caller that
    // passes the limits of a narrower type can cast the result without losing anything. A number
    // written as 7.0 is refused, since the parser keeps it as floating point.
    std::int64_t Integer(const json& object, const char* name, std::int64_t lo, std::int64_t hi,
                         const std::string& where = "") const {
        const json& value = Field(object, name, where);
        if (!value.is_number_integer() || value.get<std::int64_t>() < lo || value.get<std::int64_t>() > hi)
            Fail("field \"" + where + (where.empty() ? "" : ".") + name + "\" is not an integer from " +
                 std::to_string(lo) + " to " + std::to_string(hi));
        return value.get<std::int64_t>();
    }
    // For values that may need all 64 bits, which the signed bounds of Integer cannot express. It
    // relies on the parser storing integers without a minus sign as unsigned; -1 is stored as
    // signed and fails here.
    std::uint64_t Unsigned(const json& object, const char* name, const std::string& where) const {
        const json& value = Field(object, name, where);
        if (!value.is_number_unsigned())
            Fail("field \"" + where + "." + name + "\" is not a non-negative integer");
        return value.get<std::uint64_t>();
    }
    // Takes whole numbers as well as fractions, so 12 and 12.5 both pass, and zero does too.
    double Number(const json& object, const char* name) const {
        const json& value = Field(object, name, "");
        if (!value.is_number() || value.get<double>() < 0)
            Fail(std::string("field \"") + name + "\" is not a non-negative number");
        return value.get<double>();
    }
    bool Bool(const json& object, const char* name) const {
        const json& value = Field(object, name, "");
        if (!value.is_boolean()) Fail(std::string("field \"") + name + "\" is not true or false");
        return value.get<bool>();
    }

    // Fills counts[first] to counts[first + length - 1]. Nothing here compares that range with the
    // size of `counts`, so the caller must pass a start and length that fit.
    void Row(const json& table, const std::string& where, const std::string& name, std::size_t length,
             CellCounts& counts, int first) const {
        const json& row = Field(table, name.c_str(), where);
        if (!row.is_array() || row.size() != length)
            Fail("field \"" + where + "." + name + "\" is not a list of " + std::to_string(length) +
                 " counts");
        // The message counts items from 1, so a fault in row[0] is reported as item 1.
        for (std::size_t i = 0; i < length; ++i) {
            if (!row[i].is_number_integer() || row[i].get<std::int64_t>() < 0 ||
                row[i].get<std::int64_t>() > 99999999)
                Fail("field \"" + where + "." + name + "\" item " + std::to_string(i + 1) +
                     " is not a count from 0 to 99999999");
            // The upper limit of 99999999 fits in 32 bits, so the narrowing keeps the value.
            counts[static_cast<std::size_t>(first) + i] =
                static_cast<std::int32_t>(row[i].get<std::int64_t>());
        }
    }

    void Cells(const json& table, const std::string& where, CellCounts& counts) const {
        if (!table.is_object()) Fail("field \"" + where + "\" is not an object");
        for (int group = 0; group < report_layout::SIZE_GROUP_COUNT; ++group)
            Row(table, where, std::string(report_layout::SIZE_GROUP_NAMES[static_cast<std::size_t>(group)]),
                report_layout::MODE_COUNT, counts, group * report_layout::MODE_COUNT);
        Row(table, where, "collision", report_layout::SIZE_GROUP_COUNT, counts, SIZE_CELL_COUNT);
        // The named rows have all been found by now, so a different size means the table holds
        // names beyond them. Document fields, by contrast, may be unknown and are passed over.
        if (table.size() != report_layout::SIZE_GROUP_COUNT + 1)
            Fail("field \"" + where + "\" has unknown rows");
    }
};

}  // namespace

// "browser" is left out when empty, and the reader takes its absence as empty, so both forms come
// back as the same MachineInfo.
json MachineJson(const MachineInfo& machine) {
    json fields = {{"os", machine.osName},
                   {"osVersion", machine.osVersion},
                   {"cpu", machine.cpuModel},
                   {"logicalCores", machine.logicalCores},
                   {"memoryBytes", machine.memoryBytes},
                   {"wineVersion", machine.wineVersion}};
    if (!machine.browser.empty()) fields["browser"] = machine.browser;
    return fields;
}

// `software` is worked out by the caller and is not part of RendererInfo. RunRecordFromJson does
// not read it back; it is derived afresh whenever a record is written.
json RendererJson(const RendererInfo& renderer, bool software) {
    return {{"api", renderer.api},
            {"vendor", renderer.vendor},
            {"renderer", renderer.renderer},
            {"version", renderer.version},
            {"driver", renderer.driver},
            {"vendorId", renderer.vendorId},
            {"deviceId", renderer.deviceId},
            {"deviceType", renderer.deviceType},
            {"presentation", renderer.presentation},
            {"software", software}};
}

// `sequences` must not exceed the number of sequences the tables hold. Numbering starts at 1 and
// follows the list order, which the reader insists on.
json TablesJson(const ReportTables& tables, int sequences) {
    json list = json::array();
    for (int s = 0; s < sequences; ++s) {
        const SequenceTables& sequence = tables.sequences[static_cast<std::size_t>(s)];
        list.push_back({{"sequence", s + 1},
                        {"fps50", CellsJson(sequence.fps50)},
                        {"fps30", CellsJson(sequence.fps30)}});
    }
    return list;
}

// The keys must match those RunRecordFromJson asks for. An unknown renderer is written as null and
// not left out, because the reader treats a missing "renderer" or "wineOpenGL" as a fault. The
// main renderer's software flag takes the Wine host's renderer into account too; the host's own
// flag looks at itself alone.
json RunRecordJson(const RunRecord& record) {
    json out = {
        {"format", RUN_RECORD_FORMAT},
        {"version", RUN_RECORD_VERSION},
        {"program", record.program},
        {"programPath", record.programPath},
        {"driver", record.driver},
        {"run", record.runIndex},
        {"runCount", record.runCount},
        {"startedUtc", record.startedUtc},
        {"durationSeconds", record.durationSeconds},
        {"exitCode", record.exitCode},
        {"failed", record.failed},
        {"failure", record.failure},
        {"report", record.report},
        {"machine", MachineJson(record.machine)},
        {"renderer",
         record.renderer
             ? RendererJson(*record.renderer, !SoftwareRasteriser(record.renderer, record.wineOpenGL).empty())
             : json(nullptr)},
        {"wineOpenGL", record.wineOpenGL
                           ? RendererJson(*record.wineOpenGL, IsSoftwareRenderer(*record.wineOpenGL))
                           : json(nullptr)},
        {"rendererError", record.rendererError},
        {"sequences", TablesJson(record.tables, record.completeSequences)},
        {"cutShort", record.cutShort},
    };
    // Only traced records carry these: a reader of older records meets nothing new.
    if (record.traced) {
        // "frames" goes out only together with "traced", since the reader refuses a record that
        // names frames without being marked traced. It may be empty here: a traced run need not
        // have kept any.
        out["traced"] = true;
        out["frames"] = record.frames;
    }
    return out;
}

// The checks run from the outside in: syntax, an object at the top, format, version, then the
// fields. A foreign document is thus called "not a run record" before any missing field is
// mentioned. The first fault throws, so no half-filled record gets out.
RunRecord RunRecordFromJson(std::string_view text, const std::string& file) {
    json document;
    try {
        document = json::parse(text.begin(), text.end());
    } catch (const json::exception& error) {
        // A syntax fault (parse_error) or a number beyond a double (out_of_range); nlohmann's message
        // names the place.
        std::string what = error.what();
        // The library's messages open with a bracketed identifier such as
        // "[json.exception.parse_error.101] ". The text after it is kept, or the whole message if
        // there is no such bracket.
        const std::size_t at = what.find("] ");
        throw InputError(file +
                         ": not a run record: " + (at == std::string::npos ? what : what.substr(at + 2)));
    }
    const Reader r{file};
    // Tested here because Field would report this with an empty path, naming nothing.
    if (!document.is_object()) r.Fail("not a run record: the document is not a JSON object");
    const json& format = r.Field(document, "format", "");
    // Compared as JSON values, so a format that is a number or null is simply unequal and gets the
    // same message.
    if (format != RUN_RECORD_FORMAT)
        r.Fail(std::string("not a run record: \"format\" is not \"") + RUN_RECORD_FORMAT + "\"");
    // The wide range catches values that are no version at all; a plausible one such as 2 passes
    // it and then gets the message saying which version is read.
    const std::int64_t version = r.Integer(document, "version", 1, 1000000);
    if (version != RUN_RECORD_VERSION)
        r.Fail("run record version " + std::to_string(version) + "; this tool reads version " +
               std::to_string(RUN_RECORD_VERSION));

    RunRecord record;
    record.program = r.String(document, "program");
    record.programPath = r.String(document, "programPath");
    record.driver = r.String(document, "driver");
    // Read before "run" because it is that field's upper bound: with a runCount of 5, run 6 is
    // refused.
    record.runCount = static_cast<int>(r.Integer(document, "runCount", 1, 1000000));
    record.runIndex = static_cast<int>(r.Integer(document, "run", 1, record.runCount));
    record.startedUtc = r.String(document, "startedUtc");
    record.durationSeconds = r.Number(document, "durationSeconds");
    record.exitCode = static_cast<int>(r.Integer(document, "exitCode", INT32_MIN, INT32_MAX));
    record.failed = r.Bool(document, "failed");
    record.failure = r.String(document, "failure");
    record.report = r.String(document, "report");

    const json& machine = r.Field(document, "machine", "");
    record.machine.osName = r.String(machine, "os", "machine");
    record.machine.osVersion = r.String(machine, "osVersion", "machine");
    record.machine.cpuModel = r.String(machine, "cpu", "machine");
    record.machine.logicalCores = static_cast<int>(r.Integer(machine, "logicalCores", 0, 1 << 20, "machine"));
    record.machine.memoryBytes = r.Unsigned(machine, "memoryBytes", "machine");
    record.machine.wineVersion = r.String(machine, "wineVersion", "machine");
    record.machine.browser = r.OptionalString(machine, "browser", "machine");

    // `name` serves both as the key in the document and as the path in messages, as in
    // "wineOpenGL.vendorId". Null gives an empty optional; a missing key is a fault. "deviceType"
    // and "presentation" may be absent and then stay empty.
    auto readRenderer = [&](const char* name) -> std::optional<RendererInfo> {
        const json& renderer = r.Field(document, name, "");
        if (renderer.is_null()) return std::nullopt;
        RendererInfo info;
        info.api = r.String(renderer, "api", name);
        info.vendor = r.String(renderer, "vendor", name);
        info.renderer = r.String(renderer, "renderer", name);
        info.version = r.String(renderer, "version", name);
        info.driver = r.String(renderer, "driver", name);
        info.vendorId = static_cast<std::uint32_t>(r.Integer(renderer, "vendorId", 0, UINT32_MAX, name));
        info.deviceType = r.OptionalString(renderer, "deviceType", name);
        info.presentation = r.OptionalString(renderer, "presentation", name);
        info.deviceId = static_cast<std::uint32_t>(r.Integer(renderer, "deviceId", 0, UINT32_MAX, name));
        return info;
    };
    record.renderer = readRenderer("renderer");
    record.wineOpenGL = readRenderer("wineOpenGL");
    record.rendererError = r.String(document, "rendererError");

    const json& sequences = r.Field(document, "sequences", "");
    // An empty list passes here; whether so few sequences are acceptable depends on "failed" and
    // is settled further down.
    if (!sequences.is_array() || sequences.size() > 2)
        r.Fail("field \"sequences\" is not a list of at most 2 sequences");
    for (std::size_t s = 0; s < sequences.size(); ++s) {
        const std::string where = "sequences[" + std::to_string(s) + "]";
        // The position in the list picks the tables to fill, so the stated number has to agree
        // with it: the first entry must say 1 and the second 2. A list holding sequence 2 alone is
        // refused.
        if (r.Integer(sequences[s], "sequence", 1, 2, where) != static_cast<std::int64_t>(s + 1))
            r.Fail("field \"" + where + ".sequence\" is out of order");
        SequenceTables& tables = record.tables.sequences[s];
        r.Cells(r.Field(sequences[s], "fps50", where), where + ".fps50", tables.fps50);
        r.Cells(r.Field(sequences[s], "fps30", where), where + ".fps30", tables.fps30);
    }
    // The count has no field of its own in the document; the length of the list carries it.
    record.completeSequences = static_cast<int>(sequences.size());
    if (document.contains("traced")) record.traced = r.Bool(document, "traced");
    record.frames = r.OptionalString(document, "frames", "");
    if (!record.traced && !record.frames.empty()) r.Fail("field \"frames\" in a record not marked traced");
    // A failed run may hold none, one or both of the sequences' tables.
    if (!record.failed && record.completeSequences != 2)
        r.Fail("a run not marked failed must hold both sequences' tables");
    // Records written before the field: what their tables say (a traced run's frames may say more,
    // which show and compare read beside it).
    if (document.contains("cutShort"))
        record.cutShort = r.Bool(document, "cutShort");
    else
        record.cutShort = !record.failed && ReachOfTables(record.tables).CutShort();
    // The two states exclude each other. The fallback above yields false for a failed run, so this
    // can be reached only by a record that states both itself.
    if (record.failed && record.cutShort) r.Fail("field \"cutShort\" is true in a record marked failed");
    return record;
}

// A text of exactly RECORD_BYTE_LIMIT bytes is accepted; the extra byte asked for is what shows
// that there is more. Without it a longer file would be parsed as its first part and reported as
// broken JSON.
RunRecord ReadRunRecordFile(const std::string& path) {
    const std::string text = ReadFilePrefix(path, RECORD_BYTE_LIMIT + 1);
    if (text.size() > RECORD_BYTE_LIMIT)
        throw InputError(path + ": too large for a run record (more than " +
                         std::to_string(RECORD_BYTE_LIMIT) + " bytes)");
    return RunRecordFromJson(text, path);
}

// Looks at no more than the first 64 bytes, for an opening brace after JSON's four whitespace
// characters. An empty file, or one with nothing but whitespace there, gives false. True promises
// nothing about the rest, which RunRecordFromJson has to check.
bool LooksLikeRunRecord(const std::string& path) {
    const std::string head = ReadFilePrefix(path, 64);
    const std::size_t first = head.find_first_not_of(" \t\r\n");
    return first != std::string::npos && head[first] == '{';
}

std::string JsonText(const json& document) {
    return document.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

// The whole text is built before the write begins, so a failure while building it leaves a file
// already at `path` untouched.
void WriteRunRecordFile(const RunRecord& record, const std::string& path) {
    WriteFileAtomically(path, JsonText(RunRecordJson(record)));
}

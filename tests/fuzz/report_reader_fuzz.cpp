// libFuzzer target for the results companion's strict report reader. Besides the sanitizers it checks
// what the reader promises: a report it accepts has exactly the layout's size and its tables survive a
// rewrite; a refusal names a line within the report (or none, for the whole file).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "bench/report_layout.h"
#include "results/core/report_reader.h"

namespace {

[[noreturn]] void Broken(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

// The layout written out from tables, cells right-aligned as the benchmark writes them.
std::string Render(const ReportTables& tables) {
    using namespace report_layout;
    std::string out;
    auto line = [&](std::string_view text) {
        out += text;
        out += LINE_END;
    };
    for (std::size_t s = 0; s < 2; ++s) {
        if (s == 0)
            for (std::string_view text : HEADER_ONE) line(text);
        else
            for (std::string_view text : HEADER_TWO) line(text);
        for (const TableLine& layout : TABLE_LINES) {
            std::string text = std::string(TABLE_INDENT) + std::string(layout.text);
            const CellCounts& counts =
                layout.threshold == Threshold::Fps50 ? tables.sequences[s].fps50 : tables.sequences[s].fps30;
            for (int cell = 0; cell < layout.cellCount; ++cell) {
                char digits[16];
                std::snprintf(digits, sizeof digits, "%8d",
                              counts[static_cast<std::size_t>(layout.firstStage / 2 + cell)]);
                if (cell > 0) text += CELL_SEPARATOR;
                text += digits;
            }
            if (layout.cellCount > 0) text += layout.suffix;
            line(text);
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const ReportParse parse = ParseReport(bytes);
    if (parse.Valid()) {
        if (size != report_layout::ReportByteCount() || parse.completeSequences != 2 || parse.errorLine != 0)
            Broken("accepted a report of the wrong size");
        for (const SequenceTables& sequence : parse.tables.sequences)
            for (const CellCounts* counts : {&sequence.fps50, &sequence.fps30})
                for (std::int32_t count : *counts)
                    if (count < 0 || count > 99999999) Broken("accepted a cell outside 0..99999999");
        const ReportParse again = ParseReport(Render(parse.tables));
        if (!again.Valid() || !(again.tables == parse.tables))
            Broken("accepted tables do not survive a rewrite");
    } else if (parse.errorLine < 0 || parse.errorLine > report_layout::REPORT_LINE_COUNT + 1) {
        Broken("a refusal names no line of the report");
    } else if (parse.completeSequences == 2 ? parse.errorLine != report_layout::REPORT_LINE_COUNT + 1
                                            : parse.completeSequences < 0 || parse.completeSequences > 2) {
        // Both sequences read means every line was right: only text after the last one is left to refuse.
        Broken("a refusal after both sequences' tables names a line other than the one after the report");
    }

    return 0;
}

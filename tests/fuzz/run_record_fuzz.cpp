// libFuzzer target for the run-record reader: nothing but InputError escapes it, and a record it
// accepts reads back the same after being written again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string_view>

#include "results/core/run_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const RunRecord record = RunRecordFromJson(text, "input");
        const RunRecord again = RunRecordFromJson(RunRecordJson(record).dump(), "again");
        if (!(RunRecordJson(again) == RunRecordJson(record))) {
            std::fprintf(stderr, "invariant broken: an accepted record does not read back the same\n");
            std::abort();
        }
    } catch (const InputError&) {
    }
    return 0;
}

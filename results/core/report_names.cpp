// Names of the report's sequences and cells, built from the layout's own column and row names.
#include "results/core/report_names.h"

#include "bench/report_layout.h"
#include "results/core/report_reader.h"

using namespace report_layout;

std::string SequenceTitle(int sequence) {
    static const char* const TITLES[2] = {"Sequence 1: Graphics",
                                          "Sequence 2: Graphics with the per-sprite loop"};
    return TITLES[sequence];
}

std::string CellName(int cell) {
    if (cell < SIZE_CELL_COUNT)
        return std::string(SIZE_GROUP_NAMES[static_cast<std::size_t>(cell / MODE_COUNT)]) + " " +
               std::string(MODE_NAMES[static_cast<std::size_t>(cell % MODE_COUNT)]);
    return "collision " + std::string(SIZE_GROUP_NAMES[static_cast<std::size_t>(cell - SIZE_CELL_COUNT)]);
}

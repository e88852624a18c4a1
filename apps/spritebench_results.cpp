// spritebench-results: the readers' companion to the benchmark programs, one per graphics back end.
#include "results/commands/commands.h"

int main(int argc, char** argv) {
    return ResultsMain(argc, argv);
}

// spritebench-results: the readers' companion to the two benchmark programs.
#include "results/commands/commands.h"

int main(int argc, char** argv) {
    return ResultsMain(argc, argv);
}

// spritebench-d3d9: the benchmark on the Direct3D 9 driver.
#include "apps/run_program.h"

int main() {
    return RunProgram(GraphicsDriver::Direct3D9);
}

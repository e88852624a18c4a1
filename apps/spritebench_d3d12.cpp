// spritebench-d3d12: the benchmark on the Direct3D 12 driver.
#include "apps/run_program.h"

int main() {
    return RunProgram(GraphicsDriver::Direct3D12);
}

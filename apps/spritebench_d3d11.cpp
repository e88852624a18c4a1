// spritebench-d3d11: the benchmark on the Direct3D 11 driver.
#include "apps/run_program.h"

int main() {
    return RunProgram(GraphicsDriver::Direct3D11);
}

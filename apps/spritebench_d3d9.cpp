// spritebench-d3d9: the benchmark on the Direct3D 9 driver.
#include "apps/run_program.h"

int main() { return RunProgram("spritebench-d3d9", GraphicsDriver::Direct3D9, "TestData_DirectX9.txt"); }

// spritebench-gl: the benchmark on the OpenGL driver.
#include "apps/run_program.h"

int main() {
    return RunProgram(GraphicsDriver::OpenGL);
}

// spritebench-vulkan: the benchmark on the Vulkan driver.
#include "apps/run_program.h"

int main() {
    return RunProgram(GraphicsDriver::Vulkan);
}

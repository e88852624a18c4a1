// spritebench-gl as the program is, but for its presents, held to 60 Hz (paced_60hz_backend.cpp).
#include "apps/run_program.h"

int main() {
    return RunProgram(GraphicsDriver::OpenGL);
}

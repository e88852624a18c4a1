// Linked into every spritebench program: the exports by which the NVIDIA and AMD drivers of a laptop
// with two GPUs put a program on the discrete, high-performance one. They decide for OpenGL, which
// has no way to pick an adapter; the other APIs choose that adapter themselves (DXGI by GPU
// preference, Direct3D 9 and Vulkan by its LUID). The drivers read them from the program's own
// export table, not from a DLL's.
// NVIDIA, "Enabling High Performance Graphics Rendering on Optimus Systems" (TB-05942-003): a
// DWORD NvOptimusEnablement, bit 0 set. AMD GPUOpen, "Selecting the Best Graphics Device to Run a
// 3D Intensive Application": AmdPowerXpressRequestHighPerformance, non-zero.
#include "platform/win32/windows_include.h"

extern "C" {
__declspec(dllexport) DWORD NvOptimusEnablement = 0x00000001;
__declspec(dllexport) int AmdPowerXpressRequestHighPerformance = 1;
}

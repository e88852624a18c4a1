// A DLL named vulkan-1.dll that is not the Vulkan loader (it has no vkGetInstanceProcAddr), for the
// fault row that puts it beside the Vulkan program: the program must take the system's loader.
extern "C" __declspec(dllexport) int spritebench_not_a_vulkan_loader = 1;

/*
 * Prints the machine and the renderer of the chosen graphics driver, as JSON or as aligned text.
 * The machine is queried first, and a PlatformError from the renderer query is kept as text
 * instead of ending the command. That text then steers the rest: while it is empty the renderer's
 * details are shown, otherwise the reason is. A renderer fault still lets the machine part
 * through, but also goes to stderr and makes the exit code 1.
 */
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>

#include "platform/platform_error.h"
#include "results/commands.h"
#include "results/run_record.h"

namespace {

// Pads to at least four digits without cutting longer values: 26 gives 0x001a. Eight digits, the
// prefix and the end mark need 11 of the 16 bytes.
std::string Hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04x", value);
    return text;
}

void Field(const char* name, const std::string& value) {
    std::printf("  %-18s%s\n", name, value.empty() ? "(unknown)" : value.c_str());
}

}  // namespace

int InfoCommand(GraphicsDriver driver, bool json) {
    const MachineInfo machine = QueryMachineInfo();
    RendererInfo renderer;
    std::string rendererError;
    try {
        renderer = QueryRendererInfo(driver);
    } catch (const PlatformError& error) {
        rendererError = error.what();
    }
    if (json) {
        nlohmann::json out = {{"machine", MachineJson(machine)},
                              {"renderer", rendererError.empty() ? RendererJson(renderer) : nlohmann::json(nullptr)},
                              {"rendererError", rendererError}};
        std::cout << out.dump(2) << "\n";
    } else {
        std::printf("Machine\n");
        Field("operating system", machine.osName + " " + machine.osVersion);
        if (!machine.wineVersion.empty()) Field("under Wine", machine.wineVersion);
        Field("processor", machine.cpuModel);
        // A zero count is passed on as empty text, which Field prints as "(unknown)". Memory below
        // works the same way.
        Field("logical cores", machine.logicalCores ? std::to_string(machine.logicalCores) : "");
        char memory[32] = "";
        // Dividing by 2^30 turns 17,179,869,184 bytes into "16.0 GiB".
        if (machine.memoryBytes)
            std::snprintf(memory, sizeof memory, "%.1f GiB", static_cast<double>(machine.memoryBytes) / (1 << 30));
        Field("memory", memory);
        std::printf("Renderer (%s)\n", driver == GraphicsDriver::OpenGL ? "OpenGL" : "Direct3D 9");
        if (rendererError.empty()) {
            if (driver == GraphicsDriver::OpenGL) {
                Field("vendor", renderer.vendor);
                Field("renderer", renderer.renderer);
                Field("version", renderer.version);
            } else {
                Field("adapter", renderer.renderer);
                Field("driver", renderer.driver);
                Field("driver version", renderer.version);
                Field("vendor id", Hex(renderer.vendorId));
                Field("device id", Hex(renderer.deviceId));
            }
            if (IsSoftwareRenderer(renderer))
                std::printf("warning: %s is a software renderer: the counts measure the processor, not a GPU.\n",
                            renderer.renderer.c_str());
        } else {
            std::printf("  not available: %s\n", rendererError.c_str());
        }
        // Empties the stdout buffer before the error line goes to stderr, so the two keep their
        // order on a shared terminal.
        std::fflush(stdout);
    }
    if (!rendererError.empty()) {
        std::fprintf(stderr, "spritebench-results: %s\n", rendererError.c_str());
        return 1;
    }
    return 0;
}

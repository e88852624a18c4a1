// info: the machine and the renderer a benchmark run would draw on, as text or JSON.
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>

#include "platform/platform_error.h"
#include "results/commands/commands.h"
#include "results/core/run_record.h"

namespace {

std::string Hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04x", value);
    return text;
}

void Field(const char* name, const std::string& value) {
    std::printf("  %-18s%s\n", name, value.empty() ? "(unknown)" : value.c_str());
}

}  // namespace

RendererFacts AskRenderer(GraphicsDriver driver, const MachineInfo& machine) {
    RendererFacts facts;
    try {
        facts.renderer = QueryRendererInfo(driver);
    } catch (const PlatformError& error) {
        facts.error = error.what();
        return facts;
    }
    if (driver == GraphicsDriver::Direct3D9 && !machine.wineVersion.empty()) {
        try {
            facts.wineOpenGL = QueryRendererInfo(GraphicsDriver::OpenGL);
        } catch (const PlatformError&) {
            // Direct3D 9 was had; without the layer underneath the facts are only less complete.
        }
    }
    return facts;
}

int InfoCommand(GraphicsDriver driver, bool json) {
    const MachineInfo machine = QueryMachineInfo();
    const RendererFacts facts = AskRenderer(driver, machine);
    const std::string& rendererError = facts.error;
    const RendererInfo renderer = facts.renderer.value_or(RendererInfo{});
    const bool software = !SoftwareRasteriser(facts.renderer, facts.wineOpenGL).empty();
    if (json) {
        nlohmann::json out = {
            {"machine", MachineJson(machine)},
            {"renderer", facts.renderer ? RendererJson(renderer, software) : nlohmann::json(nullptr)},
            {"wineOpenGL", facts.wineOpenGL ? RendererJson(*facts.wineOpenGL, IsSoftwareRenderer(*facts.wineOpenGL))
                                            : nlohmann::json(nullptr)},
            {"rendererError", rendererError}};
        std::cout << out.dump(2) << "\n";
    } else {
        std::printf("Machine\n");
        Field("operating system", machine.osName + " " + machine.osVersion);
        if (!machine.wineVersion.empty()) Field("under Wine", machine.wineVersion);
        Field("processor", machine.cpuModel);
        Field("logical cores", machine.logicalCores ? std::to_string(machine.logicalCores) : "");
        char memory[32] = "";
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
                if (facts.wineOpenGL)
                    Field("drawn by Wine on", facts.wineOpenGL->renderer + " (OpenGL " + facts.wineOpenGL->version + ")");
            }
            const std::string warning = SoftwareWarning(facts);
            if (!warning.empty()) std::printf("%s\n", warning.c_str());
        } else {
            std::printf("  not available: %s\n", rendererError.c_str());
        }
        std::fflush(stdout);
    }
    if (!rendererError.empty()) {
        std::fprintf(stderr, "spritebench-results: %s\n", rendererError.c_str());
        return 1;
    }
    return 0;
}

// info: the machine and the renderer a benchmark run would draw on, as text or JSON.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <nlohmann/json.hpp>

#include "platform/backend_table.h"
#include "platform/services/utf8_text.h"
#include "results/commands/commands.h"
#include "results/commands/output.h"
#include "results/core/printable_text.h"
#include "results/core/run_record.h"

namespace {

std::string Hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04x", value);
    return text;
}

void Field(const char* name, const std::string& value) {
    std::printf("  %-18s%s\n", name, value.empty() ? "(unknown)" : PrintableText(value).c_str());
}

// How to give the tool a display, for the fault of a renderer that could not be had with no DISPLAY:
// the window it asks through needs an X server, natively and under Wine alike, and a machine without
// one gets it from Xvfb (xvfb-run needs xauth, which Debian's xvfb only recommends).
std::string DisplayAdvice([[maybe_unused]] const MachineInfo& machine) {
#ifdef _WIN32
    if (machine.wineVersion.empty()) return "";
    const char* example = "xvfb-run -a wine spritebench-results.exe info";
#else
    const char* example = "xvfb-run -a spritebench-results info";
#endif
    const char* display = std::getenv("DISPLAY");
    if (display != nullptr && *display != '\0') return "";
    return std::string("; without a display, run it on a virtual one: ") + example +
           " (Debian: apt-get install xvfb xauth)";
}

RendererInfo ValidText(RendererInfo info) {
    for (std::string* text : {&info.api, &info.vendor, &info.renderer, &info.version, &info.driver,
                              &info.deviceType, &info.presentation})
        *text = ValidUtf8(*text);
    return info;
}

void PrintRenderer(GraphicsDriver driver, const RendererInfo& renderer, const RendererFacts& facts) {
    switch (driver) {
        case GraphicsDriver::OpenGL:
            Field("vendor", renderer.vendor);
            Field("renderer", renderer.renderer);
            Field("version", renderer.version);
            return;
        case GraphicsDriver::Direct3D9:
            Field("adapter", renderer.renderer);
            Field("driver", renderer.driver);
            Field("driver version", renderer.version);
            Field("vendor id", Hex(renderer.vendorId));
            Field("device id", Hex(renderer.deviceId));
            if (facts.wineOpenGL)
                Field("drawn by Wine on",
                      facts.wineOpenGL->renderer + " (OpenGL " + facts.wineOpenGL->version + ")");
            return;
        case GraphicsDriver::Vulkan:
            Field("device", renderer.renderer);
            Field("vendor", renderer.vendor);
            Field("device type", renderer.deviceType);
            Field("driver", renderer.driver);
            Field("API version", renderer.version);
            Field("vendor id", Hex(renderer.vendorId));
            Field("device id", Hex(renderer.deviceId));
            Field("presentation", renderer.presentation);
            return;
        case GraphicsDriver::Direct3D11:
            Field("adapter", renderer.renderer);
            Field("vendor", renderer.vendor);
            Field("device type", renderer.deviceType);
            Field("memory", renderer.driver);
            Field("feature level", renderer.version.substr(renderer.version.find_last_of(' ') + 1));
            Field("vendor id", Hex(renderer.vendorId));
            Field("device id", Hex(renderer.deviceId));
            Field("presentation", renderer.presentation);
            if (facts.wineOpenGL)
                Field("drawn by Wine on",
                      facts.wineOpenGL->renderer + " (OpenGL " + facts.wineOpenGL->version + ")");
            return;
        case GraphicsDriver::Direct3D12:
            Field("adapter", renderer.renderer);
            Field("vendor", renderer.vendor);
            Field("vendor id", Hex(renderer.vendorId));
            Field("device id", Hex(renderer.deviceId));
            if (!renderer.deviceType.empty()) Field("device type", renderer.deviceType);
            Field("feature level", renderer.version);
            Field("presentation", renderer.presentation);
            if (facts.wineOpenGL)
                Field("drawn by Wine on", facts.wineOpenGL->renderer + " (" + facts.wineOpenGL->api + " " +
                                              facts.wineOpenGL->version + ", " + facts.wineOpenGL->driver +
                                              ")");
            return;
    }
}

// Under Wine, Direct3D 9 and 11 are translated to the host's OpenGL (wined3d) and Direct3D 12 (Wine's
// vkd3d) to its Vulkan; OpenGL and Vulkan reach the host's own. The record keeps that renderer in its
// wineOpenGL field, whose api names which of the two it is.
std::optional<GraphicsDriver> DrawnThroughWine(GraphicsDriver driver) {
    switch (driver) {
        case GraphicsDriver::Direct3D9:
        case GraphicsDriver::Direct3D11:
            return GraphicsDriver::OpenGL;
        case GraphicsDriver::Direct3D12:
            return GraphicsDriver::Vulkan;
        case GraphicsDriver::OpenGL:
        case GraphicsDriver::Vulkan:
            return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

FactSources PlatformFactSources() {
    return {QueryMachineInfo, QueryRendererInfo};
}

MachineInfo AskMachine(const FactSources& sources) {
    MachineInfo machine = sources.machine();
    for (std::string* text : {&machine.osName, &machine.osVersion, &machine.cpuModel, &machine.wineVersion})
        *text = ValidUtf8(*text);
    return machine;
}

RendererFacts AskRenderer(const FactSources& sources, GraphicsDriver driver, const MachineInfo& machine) {
    RendererFacts facts;
    // Whatever stops the query (no display, no driver, a fault in it), the renderer stays unknown and
    // the commands carry on without it.
    try {
        facts.renderer = ValidText(sources.renderer(driver));
    } catch (const std::exception& error) {
        facts.error = ValidUtf8(error.what());
        return facts;
    }
    const std::optional<GraphicsDriver> beneath = DrawnThroughWine(driver);
    if (beneath && !machine.wineVersion.empty()) {
        try {
            facts.wineOpenGL = ValidText(sources.renderer(*beneath));
        } catch (const std::exception&) {
            // The driver itself was had; without the layer underneath the facts are only less complete.
        }
    }
    return facts;
}

int InfoCommand(GraphicsDriver driver, bool json, const FactSources& sources) {
    const MachineInfo machine = AskMachine(sources);
    const RendererFacts facts = AskRenderer(sources, driver, machine);
    const std::string& rendererError = facts.error;
    const RendererInfo renderer = facts.renderer.value_or(RendererInfo{});
    const bool software = !SoftwareRasteriser(facts.renderer, facts.wineOpenGL).empty();
    if (json) {
        nlohmann::json out = {
            {"machine", MachineJson(machine)},
            {"renderer", facts.renderer ? RendererJson(renderer, software) : nlohmann::json(nullptr)},
            {"wineOpenGL", facts.wineOpenGL
                               ? RendererJson(*facts.wineOpenGL, IsSoftwareRenderer(*facts.wineOpenGL))
                               : nlohmann::json(nullptr)},
            {"rendererError", rendererError}};
        std::cout << JsonText(out);
    } else {
        std::printf("Machine\n");
        Field("operating system", machine.osName + " " + machine.osVersion);
        if (!machine.wineVersion.empty()) Field("under Wine", machine.wineVersion);
        Field("processor", machine.cpuModel);
        Field("logical cores", machine.logicalCores ? std::to_string(machine.logicalCores) : "");
        char memory[32] = "";
        if (machine.memoryBytes)
            std::snprintf(memory, sizeof memory, "%.1f GiB",
                          static_cast<double>(machine.memoryBytes) / (1 << 30));
        Field("memory", memory);
        std::printf("Renderer (%s)\n", GraphicsDriverName(driver));
        if (rendererError.empty()) {
            PrintRenderer(driver, renderer, facts);
            const std::string warning = SoftwareWarning(facts);
            if (!warning.empty()) std::printf("%s\n", PrintableText(warning).c_str());
        } else {
            std::printf("  not available: %s\n", PrintableText(rendererError).c_str());
        }
    }
    std::fflush(stdout);
    if (!rendererError.empty()) {
        PrintFault(rendererError + DisplayAdvice(machine));
        return 1;
    }
    return 0;
}

// info: the machine and the renderer a benchmark run would draw on, as text or JSON.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>
#include <nlohmann/json.hpp>

#include "platform/backend_table.h"
#include "platform/gfx2d/gpu_vendors.h"
#include "results/commands/commands.h"
#include "results/commands/output.h"
#include "results/core/adapter_match.h"
#include "results/core/printable_text.h"
#include "results/core/run_record.h"
#include "results/core/utf8_text.h"

namespace {

// Pads to at least four digits and grows beyond them: 5 gives "0x0005" and 0x12345 gives
// "0x12345". The widest 32-bit value takes 11 characters with the terminator, so the buffer holds
// it.
std::string Hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04x", value);
    return text;
}

// Values start in column 21: two spaces, then the name padded to 18. A longer name is not cut but
// pushes its value to the right. An empty value becomes "(unknown)", so callers pass "" for a fact
// they lack. Only the value goes through PrintableText; names are printed as given.
void Field(const char* name, const std::string& value) {
    std::printf("  %-18s%s\n", name, value.empty() ? "(unknown)" : PrintableText(value).c_str());
}

// How to give the tool a display, for the fault of a renderer that could not be had with no DISPLAY:
// the window it asks through needs an X server, natively and under Wine alike, and a machine without
// one gets it from Xvfb (xvfb-run needs xauth, which Debian's xvfb only recommends).
std::string DisplayAdvice([[maybe_unused]] const MachineInfo& machine) {
#ifdef _WIN32
    // Windows proper has no DISPLAY to speak of, so the advice is for Wine alone in this build.
    if (machine.wineVersion.empty()) return "";
    const char* example = "xvfb-run -a wine spritebench-results.exe info";
#else
    const char* example = "xvfb-run -a spritebench-results info";
#endif
    // A DISPLAY set to the empty string counts as unset. With a real value in it the renderer
    // failed for some other reason, and advice about a virtual display would mislead.
    const char* display = std::getenv("DISPLAY");
    if (display != nullptr && *display != '\0') return "";
    return std::string("; without a display, run it on a virtual one: ") + example +
           " (Debian: apt-get install xvfb xauth)";
}

// Works on its own copy, taken by value. The loop runs over pointers because a braced list of the
// strings themselves would hold copies, and the repaired text would never reach `info`.
RendererInfo ValidText(RendererInfo info) {
    for (std::string* text : {&info.api, &info.vendor, &info.renderer, &info.version, &info.driver,
                              &info.deviceType, &info.presentation})
        *text = ValidUtf8(*text);
    return info;
}

// The labels differ by driver because the same RendererInfo member carries different facts:
// `driver` is printed as the architecture for WebGPU and as the memory for Direct3D 11. Anyone
// adding a driver has to decide here what each member means for it. InfoCommand calls this only
// when the query left no error.
void PrintRenderer(GraphicsDriver driver, const RendererInfo& renderer, const RendererFacts& facts) {
    switch (driver) {
        case GraphicsDriver::OpenGL:
        case GraphicsDriver::WebGL2:
            Field("vendor", renderer.vendor);
            Field("renderer", renderer.renderer);
            Field("version", renderer.version);
            Field("presentation", renderer.presentation);
            return;
        case GraphicsDriver::WebGPU:
            Field("adapter", renderer.renderer);
            Field("vendor", renderer.vendor);
            Field("architecture", renderer.driver);
            Field("device type", renderer.deviceType);
            return;
        case GraphicsDriver::Direct3D9:
            Field("adapter", renderer.renderer);
            Field("driver", renderer.driver);
            Field("driver version", renderer.version);
            Field("vendor id", Hex(renderer.vendorId));
            Field("device id", Hex(renderer.deviceId));
            Field("presentation", renderer.presentation);
            // Set only by AskRenderer, and only when Wine runs below a Direct3D driver and the
            // second query succeeded, so the line is simply absent otherwise.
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
            // Keeps the last word of the version: "a b 11_0" prints as "11_0". Without a space
            // find_last_of gives npos, and npos + 1 wraps round to 0, so the whole string is
            // printed.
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
            // Left out when empty, where the other drivers print "(unknown)" for a missing device
            // type.
            if (!renderer.deviceType.empty()) Field("device type", renderer.deviceType);
            Field("feature level", renderer.version);
            Field("presentation", renderer.presentation);
            // Names the api as well, since the layer beneath Direct3D 12 is Vulkan although the
            // field is called wineOpenGL.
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
    // There is no default case, so that a compiler's switch warnings can point at a driver added
    // to the enum but not here. The return after the switch serves values outside the enumerators.
    switch (driver) {
        case GraphicsDriver::Direct3D9:
        case GraphicsDriver::Direct3D11:
            return GraphicsDriver::OpenGL;
        case GraphicsDriver::Direct3D12:
            return GraphicsDriver::Vulkan;
        case GraphicsDriver::OpenGL:
        case GraphicsDriver::Vulkan:
        case GraphicsDriver::WebGL2:
        case GraphicsDriver::WebGPU:
            return std::nullopt;
    }
    return std::nullopt;
}

// High half, colon, low half, each padded to eight digits: 0x0000000100002A3F becomes
// "0x00000001:00002a3f". The casts matter because %x reads an unsigned int, not 64 bits. The
// result takes 20 of the 24 characters with its terminator.
std::string LuidText(std::uint64_t luid) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%08x:%08x", static_cast<unsigned>(luid >> 32),
                  static_cast<unsigned>(luid & 0xFFFFFFFFu));
    return text;
}

// The adapters, or why there are none; a failing list leaves the rest of info standing.
struct AdapterList {
    // ApiAdapter::adapter is an index into this vector, so its order must not change once the APIs
    // have been matched.
    std::vector<GraphicsAdapter> adapters;
    std::string error;
};

AdapterList AskAdapters(const FactSources& sources) {
    AdapterList list;
    // Calling an empty std::function would throw, and a source that was never given would then be
    // reported as an error. Returning here leaves both members empty instead.
    if (!sources.adapters) return list;
    try {
        list.adapters = sources.adapters();
        for (GraphicsAdapter& adapter : list.adapters) adapter.description = ValidUtf8(adapter.description);
    } catch (const std::exception& error) {
        list.error = ValidUtf8(error.what());
    }
    return list;
}

// One API's renderer and the adapter it took.
struct ApiAdapter {
    GraphicsDriver driver;
    RendererFacts facts;
    // Zero-based, while the text output counts from 1. Empty when the renderer could not be had or
    // matched no listed adapter; an empty optional compares unequal to every index, so the loops
    // that look for takers need no separate test.
    std::optional<std::size_t> adapter;
};

// Expects a description already made valid UTF-8 by AskAdapters. The vendor's name follows its
// number only when GpuVendorName has one; an unknown vendor is shown by number alone.
std::string AdapterLine(const GraphicsAdapter& adapter) {
    std::string line = adapter.description + " (" + (adapter.software ? "software" : "hardware") +
                       ", vendor " + Hex(adapter.vendorId);
    if (const char* vendor = GpuVendorName(adapter.vendorId); *vendor != '\0')
        line += std::string(" ") + vendor;
    // The memory is divided by 1,048,576 in whole numbers, which drops the remainder:
    // 8,589,934,592 bytes print as 8192 MB, and anything below one such unit as 0 MB.
    line += ", device " + Hex(adapter.deviceId) + ", LUID " + LuidText(adapter.luid) + ", " +
            std::to_string(adapter.dedicatedVideoMemory / (1024 * 1024)) + " MB)";
    return line;
}

// "Adapters (...)": each adapter and the APIs that took it, then the APIs that took none of them.
void PrintAdapters(const AdapterList& list, const std::vector<ApiAdapter>& apis) {
    // Three things must hold to skip the heading: no adapters, no error and no order to name. An
    // empty list on a system that does have an order still gets its heading. InfoCommand calls
    // this only with adapters or an error, so it always takes the other branch.
    if (list.adapters.empty() && list.error.empty() && *GraphicsAdapterOrder() == '\0') {
        // No list here: each API's renderer is what there is to say.
        if (apis.size() > 1) std::printf("Renderer per API\n");
    } else {
        std::printf("Adapters (%s)\n", GraphicsAdapterOrder());
        if (!list.error.empty()) std::printf("  not available: %s\n", PrintableText(list.error).c_str());
        for (std::size_t i = 0; i < list.adapters.size(); ++i) {
            Field(("adapter " + std::to_string(i + 1)).c_str(), AdapterLine(list.adapters[i]));
            // Several APIs can share an adapter; their names are joined with ", " in the order of
            // `apis`. An adapter nobody took gets no second line.
            std::string takers;
            for (const ApiAdapter& api : apis)
                if (api.adapter == i)
                    takers += std::string(takers.empty() ? "" : ", ") + GraphicsDriverName(api.driver);
            // The two leading spaces are part of the padded name, so the label is indented while
            // the value stays in the common column.
            if (!takers.empty()) Field("  taken by", takers);
        }
    }
    // Second pass, for the APIs the adapter loop could not place. An error is reported first;
    // otherwise the renderer's own name is shown, with "none of these: " in front only if adapters
    // were listed to compare it with.
    for (const ApiAdapter& api : apis) {
        if (api.adapter) continue;
        const std::string what = !api.facts.error.empty() ? "not available: " + api.facts.error
                                                          : (list.adapters.empty() ? "" : "none of these: ") +
                                                                api.facts.renderer->renderer;
        Field((std::string(GraphicsDriverName(api.driver)) + ":").c_str(), what);
    }
}

nlohmann::json AdaptersJson(const AdapterList& list, const std::vector<ApiAdapter>& apis) {
    // Made an array explicitly, as is takenBy below: a default json value is null, and readers
    // should find [] when there are no adapters or no takers. The vendor and device ids stay
    // numbers, while the LUID is written in the same text form as in the printed report.
    nlohmann::json out = nlohmann::json::array();
    for (std::size_t i = 0; i < list.adapters.size(); ++i) {
        const GraphicsAdapter& adapter = list.adapters[i];
        nlohmann::json takenBy = nlohmann::json::array();
        for (const ApiAdapter& api : apis)
            if (api.adapter == i) takenBy.push_back(GraphicsDriverName(api.driver));
        out.push_back({{"description", adapter.description},
                       {"vendorId", adapter.vendorId},
                       {"deviceId", adapter.deviceId},
                       {"luid", LuidText(adapter.luid)},
                       {"software", adapter.software},
                       {"dedicatedVideoMemory", adapter.dedicatedVideoMemory},
                       {"takenBy", takenBy}});
    }
    return out;
}

// Asks for the renderer first, because matching needs its facts. `list` must be the one later
// handed to PrintAdapters or AdaptersJson, as the stored index means nothing in another.
ApiAdapter AskApi(const FactSources& sources, GraphicsDriver driver, const MachineInfo& machine,
                  const AdapterList& list) {
    ApiAdapter api{driver, AskRenderer(sources, driver, machine), std::nullopt};
    if (api.facts.renderer) api.adapter = AdapterOfRenderer(*api.facts.renderer, list.adapters);
    return api;
}

void PrintMachine(const MachineInfo& machine) {
    std::printf("Machine\n");
    Field("operating system", machine.osName + " " + machine.osVersion);
    if (!machine.wineVersion.empty()) Field("under Wine", machine.wineVersion);
    Field("processor", machine.cpuModel);
    // Zero cores or zero bytes stand for unknown: both are passed on as empty text, which Field
    // turns into "(unknown)".
    Field("logical cores", machine.logicalCores ? std::to_string(machine.logicalCores) : "");
    char memory[32] = "";
    // 1 << 30 is 1,073,741,824, so 17,179,869,184 bytes print as "16.0 GiB".
    if (machine.memoryBytes)
        std::snprintf(memory, sizeof memory, "%.1f GiB",
                      static_cast<double>(machine.memoryBytes) / (1 << 30));
    Field("memory", memory);
}

// Every API's renderer and adapter: exit code 0 whatever each API answers (each answer is a fact).
int EveryApiInfo(bool json, const FactSources& sources) {
    // The machine and the adapters are asked once and shared by all the APIs, which keeps their
    // adapter indices comparable.
    const MachineInfo machine = AskMachine(sources);
    const AdapterList list = AskAdapters(sources);
    std::vector<ApiAdapter> apis;
    // Rows marked as browser back ends are skipped. The table's order is the order of the text
    // output.
    for (const BackendRow& row : BACKEND_TABLE)
        if (!row.browser) apis.push_back(AskApi(sources, row.driver, machine, list));
    if (json) {
        // Keyed by driver name, which nlohmann::json sorts, so the table's order is not kept here.
        // Each value is either the renderer's facts or an object holding just "error".
        nlohmann::json renderers = nlohmann::json::object();
        for (const ApiAdapter& api : apis)
            renderers[GraphicsDriverName(api.driver)] =
                api.facts.renderer
                    ? RendererJson(*api.facts.renderer, IsSoftwareRenderer(*api.facts.renderer))
                    : nlohmann::json({{"error", api.facts.error}});
        std::cout << JsonText({{"machine", MachineJson(machine)},
                               {"adapters", AdaptersJson(list, apis)},
                               {"adapterError", list.error},
                               {"renderers", renderers}});
    } else {
        PrintMachine(machine);
        PrintAdapters(list, apis);
    }
    std::fflush(stdout);
    return 0;
}

}  // namespace

FactSources PlatformFactSources() {
    // Filled by position, so the order must follow the members of FactSources.
    return {QueryMachineInfo, QueryRendererInfo, QueryGraphicsAdapters,
            [] { return ReadMachineConditions(); }, ProbePresents};
}

std::optional<MachineConditions> AskConditions(const FactSources& sources) {
    // No source and a source that throws give the same answer, and the reason for the failure is
    // dropped, unlike in AskAdapters.
    if (!sources.conditions) return std::nullopt;
    try {
        MachineConditions conditions = sources.conditions();
        // Pointers to the optionals, so that the repair reaches `conditions`. A text that is unset
        // stays unset rather than turning into an empty string.
        for (std::optional<std::string>* text :
             {&conditions.powerSource, &conditions.powerPlan, &conditions.powerPlanGuid,
              &conditions.cpuGovernor, &conditions.cpuFrequencyDriver})
            if (*text) **text = ValidUtf8(**text);
        return conditions;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Unlike the other Ask functions this one catches nothing: the machine source is required, and its
// exception goes on to the caller.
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
        // Leaves before the layer beneath is asked, so wineOpenGL is never set without a renderer.
        return facts;
    }
    const std::optional<GraphicsDriver> beneath = DrawnThroughWine(driver);
    // For example, Direct3D 12 under Wine queries twice, first itself and then Vulkan, whose
    // answer lands in wineOpenGL. Outside Wine the version is empty and the second query is not
    // made.
    if (beneath && !machine.wineVersion.empty()) {
        try {
            facts.wineOpenGL = ValidText(sources.renderer(*beneath));
        } catch (const std::exception&) {
            // The driver itself was had; without the layer underneath the facts are only less complete.
        }
    }
    return facts;
}

int InfoCommand(GraphicsDriver driver, bool json, const FactSources& sources, bool everyApi) {
    // `driver` is ignored from here on, and the exit code follows that function's rule, not the
    // one at the end of this one.
    if (everyApi) return EveryApiInfo(json, sources);
    const MachineInfo machine = AskMachine(sources);
    const AdapterList adapters = AskAdapters(sources);
    const ApiAdapter api = AskApi(sources, driver, machine, adapters);
    const RendererFacts& facts = api.facts;
    const std::string& rendererError = facts.error;
    const RendererInfo renderer = facts.renderer.value_or(RendererInfo{});
    // Takes the layer under Wine into account too, as a Direct3D renderer there is drawn by the
    // host's driver.
    const bool software = !SoftwareRasteriser(facts.renderer, facts.wineOpenGL).empty();
    if (json) {
        // The keys are there in every case, with null for a renderer or Wine layer that is not
        // known, so a reader need not test for missing ones.
        nlohmann::json out = {
            {"machine", MachineJson(machine)},
            {"renderer", facts.renderer ? RendererJson(renderer, software) : nlohmann::json(nullptr)},
            {"wineOpenGL", facts.wineOpenGL
                               ? RendererJson(*facts.wineOpenGL, IsSoftwareRenderer(*facts.wineOpenGL))
                               : nlohmann::json(nullptr)},
            {"rendererError", rendererError},
            {"adapters", AdaptersJson(adapters, {api})}};
        std::cout << JsonText(out);
    } else {
        PrintMachine(machine);
        std::printf("Renderer (%s)\n", GraphicsDriverName(driver));
        if (rendererError.empty()) {
            PrintRenderer(driver, renderer, facts);
            const std::string warning = SoftwareWarning(facts);
            if (!warning.empty()) std::printf("%s\n", PrintableText(warning).c_str());
        } else {
            std::printf("  not available: %s\n", PrintableText(rendererError).c_str());
        }
        // The adapter list where the system has one, and which of them the renderer is on.
        if (!adapters.adapters.empty() || !adapters.error.empty()) PrintAdapters(adapters, {api});
    }
    // Flushed before PrintFault, so that the fault cannot overtake the report when both end up in
    // one terminal or log.
    std::fflush(stdout);
    // Applies to JSON output as well: the report is written in full and the exit code is still 1.
    // The display advice appears only in this fault line, not in the report. A failed adapter list
    // does not change the exit code.
    if (!rendererError.empty()) {
        PrintFault(rendererError + DisplayAdvice(machine));
        return 1;
    }
    return 0;
}

// The conditions on Linux: the power supplies and the processors' frequency governors from sysfs, the
// DRM cards, X's current mode and Xft.dpi, and the processor time from /proc/stat and getrusage. Every
// file is read under a root folder so that tests can hand in a fixture tree; a file that is missing
// or not what the kernel writes leaves its value unknown.
#include "results/system/machine_conditions.h"

#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <X11/extensions/Xrandr.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <cstddef>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A sysfs attribute: one short line. Empty when it cannot be read or holds anything but printable
// text (a file sysfs did not write, a folder).
std::optional<std::string> Attribute(const fs::path& file) {
    std::error_code error;
    if (!fs::is_regular_file(file, error)) return std::nullopt;
    std::ifstream in(file);
    std::string text(256, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (!in.eof() && in.gcount() == 256) return std::nullopt;  // longer than any attribute read here
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    if (text.empty()) return std::nullopt;
    for (const char c : text)
        if (c < 0x20 || c > 0x7e) return std::nullopt;
    return text;
}

std::vector<fs::path> Entries(const fs::path& folder) {
    std::vector<fs::path> entries;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        entries.push_back(it->path());
    std::sort(entries.begin(), entries.end());
    return entries;
}

// Mains or battery from the supplies' own words: an external supply (Mains, USB) online means mains;
// with none online, a system battery discharging, or batteries beside supplies that are all offline,
// mean battery. Batteries of devices (a mouse's: scope "Device") say nothing of the machine. A value
// that is not the kernel's makes the answer unknown rather than a guess.
std::optional<std::string> PowerSource(const fs::path& root) {
    bool externalOnline = false, externalSeen = false, discharging = false, batterySeen = false,
         charging = false;
    for (const fs::path& supply : Entries(root / "sys/class/power_supply")) {
        const std::optional<std::string> type = Attribute(supply / "type");
        if (!type) return std::nullopt;
        if (Attribute(supply / "scope") == "Device") continue;
        if (*type == "Mains" || *type == "USB") {
            const std::optional<std::string> online = Attribute(supply / "online");
            if (online != "0" && online != "1") return std::nullopt;
            externalSeen = true;
            externalOnline = externalOnline || online == "1";
        } else if (*type == "Battery") {
            static const std::set<std::string> known = {"Charging", "Discharging", "Full", "Not charging",
                                                        "Unknown"};
            const std::optional<std::string> status = Attribute(supply / "status");
            if (!status || known.count(*status) == 0) return std::nullopt;
            batterySeen = true;
            discharging = discharging || *status == "Discharging";
            charging = charging || *status == "Charging" || *status == "Full";
        }
    }
    if (externalOnline) return "mains";
    if (discharging || (externalSeen && batterySeen)) return "battery";
    if (charging) return "mains";
    return std::nullopt;
}

// "cpu12", "card0": the prefix and a number, as the kernel names its processors and DRM cards (not
// "cpufreq", "card0-HDMI-A-1").
bool NumberedName(const std::string& name, std::string_view prefix) {
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

// The processors' governors, every distinct one; and the driver of the first processor that has one.
void Governors(const fs::path& root, PowerConditions& power) {
    std::set<std::string> governors;
    std::optional<std::string> driver;
    for (const fs::path& cpu : Entries(root / "sys/devices/system/cpu")) {
        if (!NumberedName(cpu.filename().string(), "cpu")) continue;
        const fs::path cpufreq = cpu / "cpufreq";
        std::error_code error;
        if (!fs::exists(cpufreq, error)) continue;  // an offline processor, or none of it here
        const std::optional<std::string> governor = Attribute(cpufreq / "scaling_governor");
        if (!governor || governor->find_first_of(" ,") != std::string::npos) return;  // unknown
        governors.insert(*governor);
        if (!driver) driver = Attribute(cpufreq / "scaling_driver");
    }
    if (governors.empty()) return;
    std::string joined;
    for (const std::string& governor : governors) joined += (joined.empty() ? "" : ", ") + governor;
    power.cpuGovernor = joined;
    power.cpuFrequencyDriver = driver;
}

// The rate of a mode from its timings; unknown when the server gives none (Xvfb's modes).
std::optional<double> ModeRate(const XRRModeInfo& mode) {
    if (mode.dotClock == 0 || mode.hTotal == 0 || mode.vTotal == 0) return std::nullopt;
    double lines = mode.vTotal;
    if (mode.modeFlags & RR_DoubleScan) lines *= 2;
    if (mode.modeFlags & RR_Interlace) lines /= 2;
    return static_cast<double>(mode.dotClock) / (static_cast<double>(mode.hTotal) * lines);
}

// The primary output's mode, else the first output's that is lit.
std::optional<double> RefreshRate(Display* display) {
    // XRRGetScreenResourcesCurrent is RandR 1.3's.
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XRRQueryExtension(display, &event, &error) || !XRRQueryVersion(display, &major, &minor) ||
        (major == 1 && minor < 3) || major < 1)
        return std::nullopt;
    const Window root = DefaultRootWindow(display);
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
    if (resources == nullptr) return std::nullopt;
    std::optional<double> rate;
    const RROutput primary = XRRGetOutputPrimary(display, root);
    for (int pass = 0; pass < 2 && !rate; ++pass) {
        for (int o = 0; o < resources->noutput && !rate; ++o) {
            if (pass == 0 && resources->outputs[o] != primary) continue;
            XRROutputInfo* output = XRRGetOutputInfo(display, resources, resources->outputs[o]);
            if (output == nullptr) continue;
            if (output->crtc != 0) {
                if (XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, output->crtc)) {
                    for (int m = 0; m < resources->nmode; ++m)
                        if (resources->modes[m].id == crtc->mode) rate = ModeRate(resources->modes[m]);
                    XRRFreeCrtcInfo(crtc);
                }
            }
            XRRFreeOutputInfo(output);
        }
    }
    XRRFreeScreenResources(resources);
    return rate;
}

// Xft.dpi, the scale desktops set for X programs; without it X draws every window at its own pixel
// size, as at 96 dpi.
std::optional<int> DpiScale(Display* display) {
    const char* resources = XResourceManagerString(display);
    if (resources == nullptr) return 100;
    std::istringstream lines(resources);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("Xft.dpi:", 0) != 0) continue;
        char* end = nullptr;
        const double dpi = std::strtod(line.c_str() + 8, &end);
        if (end == line.c_str() + 8 || !(dpi > 0) || dpi > 10000) return std::nullopt;
        return static_cast<int>(std::lround(dpi * 100 / 96));
    }
    return 100;
}

}  // namespace

PowerConditions ReadPowerConditions(const std::string& root) {
    PowerConditions power;
    power.powerSource = PowerSource(root);
    Governors(root, power);
    return power;
}

std::optional<int> ReadHardwareAdapterCount(const std::string& root) {
    const fs::path drm = fs::path(root) / "sys/class/drm";
    std::error_code error;
    if (!fs::is_directory(drm, error)) return std::nullopt;
    int cards = 0;
    for (const fs::path& entry : Entries(drm))
        if (NumberedName(entry.filename().string(), "card")) ++cards;
    return cards;
}

namespace {

// Xlib's own handler ends the process on any error: a server that refuses a query only leaves the
// value unknown.
int IgnoreXError(Display*, XErrorEvent*) {
    return 0;
}

}  // namespace

DisplayConditions ReadDisplayConditions() {
    DisplayConditions conditions;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return conditions;
    const auto previous = XSetErrorHandler(IgnoreXError);
    conditions.refreshHz = RefreshRate(display);
    conditions.dpiScalePercent = DpiScale(display);
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return conditions;
}

std::optional<double> ReadMachineBusySeconds(const std::string& root) {
    // "cpu  user nice system idle iowait irq softirq steal guest guest_nice": guest time is counted in
    // user already, idle and iowait are not busy.
    std::ifstream stat(fs::path(root) / "proc/stat");
    std::string line;
    if (!std::getline(stat, line) || line.rfind("cpu ", 0) != 0) return std::nullopt;
    std::istringstream fields(line.substr(4));
    std::vector<unsigned long long> ticks;
    for (std::string field; fields >> field;) {
        if (field.find_first_not_of("0123456789") != std::string::npos || field.size() > 19)
            return std::nullopt;
        ticks.push_back(std::stoull(field));
    }
    if (ticks.size() < 4) return std::nullopt;
    ticks.resize(10, 0);
    const unsigned long long busy = ticks[0] + ticks[1] + ticks[2] + ticks[5] + ticks[6] + ticks[7];
    const long perSecond = sysconf(_SC_CLK_TCK);
    if (perSecond <= 0) return std::nullopt;
    return static_cast<double>(busy) / static_cast<double>(perSecond);
}

std::optional<double> OwnProcessorSeconds() {
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0) return std::nullopt;
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

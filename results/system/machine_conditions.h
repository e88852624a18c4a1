// The machine's state while the runs ran, for the run record's conditions: what could bend the counts
// without showing in them (machine_conditions_posix.cpp, machine_conditions_win32.cpp). Every value
// the system does not give stays unknown (empty), never a guess that reads as fine.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>

struct MachineConditions {
    std::optional<std::string> powerSource;    // "mains" or "battery"
    std::optional<bool> batterySaver;          // Windows 10 and later
    std::optional<std::string> powerPlan;      // Windows: the active power scheme's name
    std::optional<std::string> powerPlanGuid;  // its GUID, lower case without braces
    // Linux: the processors' frequency governors, "powersave", or every distinct one sorted and
    // joined by ", "; and the cpufreq driver they run on ("intel_pstate", "acpi-cpufreq").
    std::optional<std::string> cpuGovernor;
    std::optional<std::string> cpuFrequencyDriver;
    std::optional<double> refreshHz;      // the display's current mode
    std::optional<int> dpiScalePercent;   // 100 at 96 dpi
    std::optional<int> hardwareAdapters;  // graphics adapters that are not software ones
    // Processor time other programs took during one run, in cores on average; set per run.
    std::optional<double> otherProgramsCores;
    bool operator==(const MachineConditions&) const = default;
};

// Everything but the load, read once. `root` stands for the file system's root on Linux, where the
// power supplies, governors and graphics cards are read under root/sys (tests hand in a fixture
// tree); Windows asks its APIs and ignores it. Never throws.
MachineConditions ReadMachineConditions(const std::string& root = "/");

// The parts, each on its own so that tests can point them at a fixture tree (Linux) or ask the API
// (Windows; `root` ignored there).
struct PowerConditions {
    std::optional<std::string> powerSource;
    std::optional<bool> batterySaver;
    std::optional<std::string> powerPlan, powerPlanGuid;
    std::optional<std::string> cpuGovernor, cpuFrequencyDriver;
};
PowerConditions ReadPowerConditions(const std::string& root);
// Linux: the DRM cards under root/sys/class/drm (card0, card1, ...; not their connectors or render
// nodes); unknown without that folder. Windows: DXGI's adapters less the software ones.
std::optional<int> ReadHardwareAdapterCount(const std::string& root);
// The display the benchmark's window would open on: X's (DISPLAY) on Linux, the primary one on
// Windows. Both unknown without a display.
struct DisplayConditions {
    std::optional<double> refreshHz;
    std::optional<int> dpiScalePercent;
};
DisplayConditions ReadDisplayConditions();

// Processor time every program of the machine took since it started, all processors added up, in
// seconds: Linux root/proc/stat's busy jiffies, Windows GetSystemTimes (kernel and user less idle).
// Unknown when it cannot be read.
std::optional<double> ReadMachineBusySeconds(const std::string& root);
// This process's own processor time (user and system), in seconds.
std::optional<double> OwnProcessorSeconds();

// How much processor time other programs took while one run ran: the machine's busy time over the run
// less this tool's own and the run's child's, over the run's wall time.
class ProcessorLoadMeter {
public:
    explicit ProcessorLoadMeter(std::string root = "/") : root_(std::move(root)) {}
    void Start();
    // After the run's child has ended: `childSeconds` is its processor time (unknown leaves the figure
    // unknown). Cores on average, 0 or more; unknown when a sample could not be read.
    std::optional<double> OtherProgramsCores(std::optional<double> childSeconds) const;
    // The same figure in processor seconds, beside the machine's busy seconds over the run.
    struct Seconds {
        double machineBusy = 0, own = 0, child = 0, wall = 0;
        double Other() const;
    };
    std::optional<Seconds> Measure(std::optional<double> childSeconds) const;

private:
    std::string root_;
    std::chrono::steady_clock::time_point start_;
    std::optional<double> busyAtStart_, ownAtStart_;
};

// What both systems share of the conditions: the parts put together, and the load figure's
// subtraction.
#include "results/system/machine_conditions.h"

#include <algorithm>

MachineConditions ReadMachineConditions(const std::string& root) {
    MachineConditions conditions;
    const PowerConditions power = ReadPowerConditions(root);
    conditions.powerSource = power.powerSource;
    conditions.batterySaver = power.batterySaver;
    conditions.powerPlan = power.powerPlan;
    conditions.powerPlanGuid = power.powerPlanGuid;
    conditions.cpuGovernor = power.cpuGovernor;
    conditions.cpuFrequencyDriver = power.cpuFrequencyDriver;
    const DisplayConditions display = ReadDisplayConditions();
    conditions.refreshHz = display.refreshHz;
    conditions.dpiScalePercent = display.dpiScalePercent;
    conditions.hardwareAdapters = ReadHardwareAdapterCount(root);
    return conditions;
}

void ProcessorLoadMeter::Start() {
    busyAtStart_ = ReadMachineBusySeconds(root_);
    ownAtStart_ = OwnProcessorSeconds();
    start_ = std::chrono::steady_clock::now();
}

double ProcessorLoadMeter::Seconds::Other() const {
    // The samples are read a moment apart and in ticks of 10 ms: a quiet machine can come out a
    // little below its own share.
    return std::max(0.0, machineBusy - own - child);
}

std::optional<ProcessorLoadMeter::Seconds> ProcessorLoadMeter::Measure(
    std::optional<double> childSeconds) const {
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    const std::optional<double> busy = ReadMachineBusySeconds(root_);
    const std::optional<double> own = OwnProcessorSeconds();
    if (!busyAtStart_ || !ownAtStart_ || !busy || !own || !childSeconds || wall <= 0) return std::nullopt;
    return Seconds{std::max(0.0, *busy - *busyAtStart_), std::max(0.0, *own - *ownAtStart_), *childSeconds,
                   wall};
}

std::optional<double> ProcessorLoadMeter::OtherProgramsCores(std::optional<double> childSeconds) const {
    const std::optional<Seconds> seconds = Measure(childSeconds);
    if (!seconds) return std::nullopt;
    return seconds->Other() / seconds->wall;
}

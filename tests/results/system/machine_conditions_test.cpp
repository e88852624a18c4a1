// The conditions readers: on Linux against fixture trees of /sys and /proc (conditions/: a laptop on
// battery with powersave, one on mains with performance, a desktop whose only battery is its mouse's,
// a container with none of it, and files that are not what the kernel writes); on Windows (under Wine
// in the build's test run) what the APIs answer. And the load figure against a real busy process.
#include "results/system/machine_conditions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "results/system/process.h"
#include "tests/results/system/process_probe_path.h"

#ifdef _WIN32
#include "platform/win32/windows_include.h"
#else
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

std::string ProbePath() {
    return ProcessProbePath().string();
}

#ifndef _WIN32
std::string Fixture(const char* machine) {
    return std::string(CONDITIONS_FIXTURES) + "/" + machine;
}

TEST(ConditionsReaders, PowerAndGovernorsFromTheFixtureMachines) {
    using S = std::optional<std::string>;
    const struct {
        const char* machine;
        S source, governor, driver;
    } cases[] = {
        {"battery_powersave", "battery", "powersave", "acpi-cpufreq"},
        // A charging battery beside mains online; the mouse's discharging battery says nothing.
        {"mains_performance", "mains", "performance", "intel_pstate"},
        // No supply of the machine's own: unknown, not mains. cpu10 sorts after cpu1, its governor
        // is still counted once.
        {"desktop_mixed", std::nullopt, "powersave, schedutil", "amd-pstate"},
        {"container", std::nullopt, std::nullopt, std::nullopt},
        // An online of 2, a governor of control bytes, another that is a folder: unknown, no guess.
        {"malformed", std::nullopt, std::nullopt, std::nullopt},
        // A supply without its type, an empty governor.
        {"malformed_type", std::nullopt, std::nullopt, std::nullopt},
        {"no such machine", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const PowerConditions power = ReadPowerConditions(Fixture(c.machine));
        EXPECT_EQ(power.powerSource, c.source) << c.machine;
        EXPECT_EQ(power.cpuGovernor, c.governor) << c.machine;
        EXPECT_EQ(power.cpuFrequencyDriver, c.driver) << c.machine;
        // Windows' alone.
        EXPECT_FALSE(power.batterySaver) << c.machine;
        EXPECT_FALSE(power.powerPlan) << c.machine;
        EXPECT_FALSE(power.powerPlanGuid) << c.machine;
    }
}

TEST(ConditionsReaders, CardsAndBusyTimeFromTheFixtureMachines) {
    const double tick = 1.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
    const struct {
        const char* machine;
        std::optional<int> cards;
        std::optional<double> busyTicks;  // user + nice + system + irq + softirq + steal, by hand
    } cases[] = {
        // card0 and card1; not card0-eDP-1 (a connector), renderD128 or version.
        {"battery_powersave", 2, 100 + 20 + 30 + 6 + 7 + 8},
        {"mains_performance", 1, 2000 + 500},
        // A drm folder without cards: none. A kernel of four columns.
        {"desktop_mixed", 0, 1 + 2 + 3},
        {"container", std::nullopt, std::nullopt},
        // card0x is no card; a field that is not a number.
        {"malformed", 0, std::nullopt},
        // A first line that is not the total.
        {"malformed_type", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadHardwareAdapterCount(Fixture(c.machine)), c.cards) << c.machine;
        const std::optional<double> busy = ReadMachineBusySeconds(Fixture(c.machine));
        ASSERT_EQ(busy.has_value(), c.busyTicks.has_value()) << c.machine;
        if (busy) {
            EXPECT_NEAR(*busy, *c.busyTicks * tick, 1e-9) << c.machine;
        }
    }
}

TEST(ConditionsReaders, ALoadMeterOnAFixtureWithoutProcIsUnknown) {
    ProcessorLoadMeter meter(Fixture("container"));
    meter.Start();
    EXPECT_FALSE(meter.OtherProgramsCores(0.0));
}
#endif

// What this machine says, read through the platform's own doors: whatever is known is of the kinds
// the record documents.
TEST(ConditionsReaders, ThisMachinesAnswersAreOfTheDocumentedKinds) {
    const MachineConditions conditions = ReadMachineConditions();
    if (conditions.powerSource) {
        EXPECT_TRUE(*conditions.powerSource == "mains" || *conditions.powerSource == "battery");
    }
    if (conditions.powerPlanGuid) {
        EXPECT_EQ(conditions.powerPlanGuid->size(), 36u) << *conditions.powerPlanGuid;
    }
    if (conditions.refreshHz) {
        EXPECT_GT(*conditions.refreshHz, 1);
    }
    if (conditions.dpiScalePercent) {
        EXPECT_GE(*conditions.dpiScalePercent, 25);
    }
    if (conditions.hardwareAdapters) {
        EXPECT_GE(*conditions.hardwareAdapters, 0);
    }
    EXPECT_FALSE(conditions.otherProgramsCores);  // a run's, not the machine's
#ifdef _WIN32
    // Every Windows (and Wine) answers these; Wine says mains or battery from the host's supplies.
    EXPECT_TRUE(conditions.hardwareAdapters);
    const char* expectWine = std::getenv("SPRITEBENCH_EXPECT_WINE");
    if (expectWine != nullptr && std::string(expectWine) == "1") {
        EXPECT_TRUE(conditions.powerSource);
    }
#endif
    ASSERT_TRUE(ReadMachineBusySeconds("/"));
    EXPECT_GT(*ReadMachineBusySeconds("/"), 0);
    ASSERT_TRUE(OwnProcessorSeconds());
}

// Waits for probes to end, each in the short waits `run` watches its run with (under Wine a child's time
// is what was last seen at a wait); their processor times.
std::vector<std::optional<double>> RunProbes(const std::vector<ChildProcess*>& children) {
    std::vector<bool> ended(children.size(), false);
    for (int waited = 0; waited < 120000 && std::find(ended.begin(), ended.end(), false) != ended.end();
         waited += 50) {
        for (std::size_t i = 0; i < children.size(); ++i) {
            int code = -1;
            if (!ended[i] && children[i]->Wait(25, code)) {
                ended[i] = true;
                EXPECT_EQ(code, 0);
            }
        }
    }
    std::vector<std::optional<double>> seconds;
    for (std::size_t i = 0; i < children.size(); ++i) {
        EXPECT_TRUE(ended[i]) << "probe " << i << " did not end";
        seconds.push_back(children[i]->ProcessorSeconds());
    }
    return seconds;
}

// Another program spins one core for a second of its own processor time while the measured run idles,
// then while the run spins a second of its own beside it. The figure counts the other program and
// leaves the run's own out. The machine is shared, so the bounds hold whatever else runs: the other
// program's second is a floor, and the run's second must be missing from what the figure counts. (Under
// Wine a child's time is sampled while it runs, and its last wait's worth may be missing.)
TEST(ProcessorLoad, AnotherProgramsTimeCountsAndTheRunsOwnDoesNot) {
    for (const char* runMode : {"sleep", "spin"}) {
        const bool runSpins = std::string(runMode) == "spin";
        ProcessorLoadMeter meter;
        meter.Start();
        auto other = ChildProcess::Start(ProbePath(), {"spin", "1000"}, {});
        auto run = ChildProcess::Start(ProbePath(), {runMode, runSpins ? "1000" : "300"}, {});
        EXPECT_FALSE(run->ProcessorSeconds()) << "known before the process ended";
        const std::vector<std::optional<double>> probes = RunProbes({run.get(), other.get()});
        const std::optional<double> runSeconds = probes[0], otherSeconds = probes[1];
        ASSERT_TRUE(runSeconds && otherSeconds) << runMode;
        const std::optional<ProcessorLoadMeter::Seconds> seconds = meter.Measure(runSeconds);
        ASSERT_TRUE(seconds) << runMode;
        EXPECT_GE(*otherSeconds, 0.9) << runMode;
        if (runSpins) {
            EXPECT_GE(*runSeconds, 0.9);
        } else {
            EXPECT_LT(*runSeconds, 0.5);  // starting a program under Wine takes a little
        }
        // The machine saw both; the figure keeps the other program's second and not the run's.
        EXPECT_GE(seconds->machineBusy, 0.9 + (runSpins ? 0.9 : 0)) << runMode;
        EXPECT_GE(seconds->Other(), 0.9) << runMode;
        EXPECT_LE(seconds->Other(), seconds->machineBusy - *runSeconds + 0.05) << runMode;
        // One core spun for about as long as the measurement took: about one core, or more on a busy
        // machine, never below half.
        const std::optional<double> cores = meter.OtherProgramsCores(runSeconds);
        ASSERT_TRUE(cores) << runMode;
        EXPECT_GE(*cores, 0.5) << runMode;
        EXPECT_FALSE(meter.OtherProgramsCores(std::nullopt)) << "a run of unknown time leaves it unknown";
    }
}

}  // namespace

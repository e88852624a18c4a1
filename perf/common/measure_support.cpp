// Median and load average for the perf tools' summaries.
#include "perf/common/measure_support.h"

#include <algorithm>
#include <fstream>

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string LoadAverage() {
    std::ifstream file("/proc/loadavg");  // Wine reads it too, through its Z: drive
    std::string one, five;
    if (!(file >> one >> five)) return "unknown";
    return one + " (1 min), " + five + " (5 min)";
}

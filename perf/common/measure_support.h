// What the perf tools' summaries share: the median of a set of timings and the machine's load
// average, which every figure from a shared machine is quoted with.
#pragma once

#include <string>
#include <vector>

double Median(std::vector<double> values);

// "1.23 (1 min), 0.98 (5 min)" from /proc/loadavg, or "unknown" where there is none.
std::string LoadAverage();

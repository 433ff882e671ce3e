#pragma once
// Figures of the benchmarks: milliseconds of a steady-clock span and the
// median of the runs.
#include <chrono>
#include <vector>

namespace velmora::bench {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration duration);
// The middle value (the upper one of an even count); `values` must not be empty.
double Median(std::vector<double> values);

}  // namespace velmora::bench

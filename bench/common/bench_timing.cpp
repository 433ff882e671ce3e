/*
 * Turns a steady-clock span into fractional milliseconds and finds a median by sorting its own
 * copy of the runs.
 */
#include "bench_timing.h"

#include <algorithm>

namespace velmora::bench {

double Ms(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace velmora::bench

#pragma once
// CPU time and resident memory of another process, from /proc.
#include <sys/types.h>

#include <chrono>

struct ProcessFigures {
    std::chrono::steady_clock::time_point at;
    double cpuSeconds = 0;  // user + system
    long residentKiB = 0;
};

ProcessFigures ReadProcessFigures(pid_t pid);
// CPU use between two readings, in percent of one core.
double CpuPercent(const ProcessFigures& from, const ProcessFigures& to);

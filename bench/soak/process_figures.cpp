/*
 * Takes a timestamped snapshot of the CPU time a process has used so far and of its resident
 * memory, and turns two snapshots into a load figure. Values that cannot be found in the proc
 * files stay zero.
 */
#include "process_figures.h"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

ProcessFigures ReadProcessFigures(pid_t pid) {
    ProcessFigures figures;
    figures.at = std::chrono::steady_clock::now();
    const std::string folder = "/proc/" + std::to_string(pid);
    std::ifstream stat(folder + "/stat");
    std::string line;
    std::getline(stat, line);
    // Fields after the command name, which may hold blanks: state is field 3,
    // utime 14 and stime 15.
    const size_t close = line.rfind(')');
    if (close != std::string::npos) {
        // Skipping the bracket and the blank after it makes the first word field 3, where the
        // count below starts.
        std::istringstream rest(line.substr(close + 2));
        std::string field;
        unsigned long long utime = 0, stime = 0;
        for (int index = 3; rest >> field; ++index) {
            if (index == 14) utime = std::stoull(field);
            if (index == 15) {
                stime = std::stoull(field);
                break;
            }
        }
        // The kernel counts in clock ticks: at 100 ticks per second, 200 user and 50 system ticks
        // give 2.5 s.
        figures.cpuSeconds = static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
    std::ifstream status(folder + "/status");
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) figures.residentKiB = std::stol(line.substr(6));
    }
    return figures;
}

// With 0.5 s of CPU time used over 10 s the result is 5; several busy threads can take it above
// 100. Readings without time between them give 0.
double CpuPercent(const ProcessFigures& from, const ProcessFigures& to) {
    const double wall = std::chrono::duration<double>(to.at - from.at).count();
    return wall > 0 ? 100.0 * (to.cpuSeconds - from.cpuSeconds) / wall : 0;
}

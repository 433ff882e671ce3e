#pragma once
// The running processes as the /proc folder lists them.
#include <sys/types.h>

#include <filesystem>
#include <vector>

namespace velmora::tool {

struct ProcessEntry {
    pid_t pid = 0;
    uid_t realUid = 0;
    uid_t effectiveUid = 0;
    // The program file, as its /proc exe link names it; empty when it cannot
    // be read (another user's process, a kernel thread, a process that just ended).
    std::filesystem::path executable;
};

// Every numbered folder of the proc root whose status names its user ids.
std::vector<ProcessEntry> ListProcesses(const std::filesystem::path& procRoot = "/proc");

// True when one of the process's open files is `file` (the same file on the
// same device, whatever path names it).
bool HoldsFileOpen(pid_t pid, const std::filesystem::path& file, const std::filesystem::path& procRoot = "/proc");

}  // namespace velmora::tool

#pragma once
// Ending a process of this user by its program file, and starting a
// program without a shell.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "process/process_table.h"

namespace velmora::tool {

// How a process is asked to end, and how its end is seen.
class IProcessSignals {
public:
    virtual ~IProcessSignals() = default;
    // False when the signal could not be sent (the process is gone, or not ours).
    virtual bool Send(pid_t pid, int signal) = 0;
    // True once the process has ended; collects it when it is our child.
    virtual bool HasEnded(pid_t pid) = 0;
};

// Signals through kill(2); a process is ended when it is gone, a zombie, or
// our own child that waitpid collected.
IProcessSignals& SystemProcessSignals();

// Time a process has to end on SIGTERM before it gets SIGKILL.
inline constexpr std::chrono::milliseconds kEndGrace{5000};

// How ending a process went.
enum class EndResult {
    kNotFound,      // no process of that program and user in the list
    kEnded,         // it ended on SIGTERM
    kKilled,        // it outlasted the grace and ended on SIGKILL
    kStillRunning,  // not even SIGKILL ended it in time
};

// Ends the first process in the list that belongs to `user` (real and
// effective user id) and runs the program file `program` (a program of the
// same name elsewhere is not it): SIGTERM, then SIGKILL once `grace` has
// passed. A process of another user is never signalled.
EndResult KillProcessByProgram(const std::filesystem::path& program, std::span<const ProcessEntry> processes,
                               uid_t user, IProcessSignals& signals, std::chrono::milliseconds grace = kEndGrace);

// Starts the program file with the arguments (no shell) in a session of its
// own, with this process's environment and none of its open files beyond the
// standard three. Nothing happens when the file is missing or not executable.
// Returns the process id, or -1. Programs started here are collected once they end.
pid_t LaunchProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments = {});
// Collects the programs LaunchProgram started that have ended since, so none
// stays a zombie; cheap enough for every idle time.
void CollectEndedPrograms();

}  // namespace velmora::tool

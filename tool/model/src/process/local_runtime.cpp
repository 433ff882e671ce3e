#include "process/local_runtime.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "common/profile_store.h"
#include "log/event_log.h"
#include "process/process_control.h"
#include "text/tool_strings.h"

namespace velmora::tool {
namespace {

// A runtime holds its single-instance lock file in its profile folder.
bool RunTimeInstanceRunning() {
    const std::filesystem::path lock = RunTimeInstanceLockFile();
    const int fd = ::open(lock.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);  // gives back the lock when it was free
    return held;
}

}  // namespace

CLocalRunTime::ProcessLister CLocalRunTime::DefaultLister() {
    return [] { return ListProcesses(); };
}

CLocalRunTime::CLocalRunTime(std::filesystem::path toolFolder, ProcessLister listProcesses,
                             std::chrono::milliseconds stopGrace)
    : m_toolFolder(std::move(toolFolder)), m_listProcesses(std::move(listProcesses)), m_stopGrace(stopGrace) {}

void CLocalRunTime::EndOwnRunTime() {
    // Only the runtime of this profile: it holds the profile's instance lock.
    std::vector<ProcessEntry> processes = m_listProcesses();
    const std::filesystem::path lock = RunTimeInstanceLockFile();
    std::erase_if(processes, [&lock](const ProcessEntry& process) { return !HoldsFileOpen(process.pid, lock); });
    switch (KillProcessByProgram(Program(), processes, ::getuid(), SystemProcessSignals(), m_stopGrace)) {
    case EndResult::kKilled:
        LogEvent(kEventError, std::string(kRunTimeProgramName) + " did not stop within " +
                                  std::to_string(m_stopGrace.count()) + " ms and was killed");
        break;
    case EndResult::kStillRunning:
        LogEvent(kEventError, std::string(kRunTimeProgramName) + " did not end, even when killed");
        break;
    case EndResult::kNotFound:
    case EndResult::kEnded: break;
    }
}

pid_t CLocalRunTime::RestartProgram(const std::function<void()>& saveProject) {
    LogEvent(kEventInfo, kRunTimeProgramName);
    EndOwnRunTime();
    saveProject();
    LogEventId(kEventInfo, kStrRunTimeStopped);
    // The one started now would find it and end at once.
    if (RunTimeInstanceRunning()) LogEventId(kEventError, kStrRunTimeAlreadyRunning);
    const pid_t pid = LaunchProgram(Program());
    LogEventId(kEventInfo, kStrRunTimeRunning);
    return pid;
}

}  // namespace velmora::tool

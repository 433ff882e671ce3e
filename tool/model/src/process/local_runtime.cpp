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

int LocalRunTimeWebPort(int choicePort) {
    const uint32_t configured = ReadRunTimeDword("WebServer", "Port", 0);
    return configured > 0 && configured <= 65535 ? static_cast<int>(configured) : choicePort;
}

CLocalRunTime::ProcessLister CLocalRunTime::DefaultLister() {
    return [] { return ListProcesses(); };
}

CLocalRunTime::CLocalRunTime(std::filesystem::path toolFolder, ProcessLister listProcesses)
    : m_toolFolder(std::move(toolFolder)), m_listProcesses(std::move(listProcesses)) {}

pid_t CLocalRunTime::RestartProgram(const std::function<void()>& saveProject) {
    LogEvent(kEventInfo, kRunTimeProgramName);
    KillProcessByProgram(Program(), m_listProcesses(), ::getuid(), SystemProcessSignals());
    saveProject();
    LogEventId(kEventInfo, kStrRunTimeStopped);
    // The one started now would find it and end at once.
    if (RunTimeInstanceRunning()) LogEventId(kEventError, kStrRunTimeAlreadyRunning);
    const pid_t pid = LaunchProgram(Program());
    LogEventId(kEventInfo, kStrRunTimeRunning);
    return pid;
}

}  // namespace velmora::tool

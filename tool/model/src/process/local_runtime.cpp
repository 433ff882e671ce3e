#include "process/local_runtime.h"

#include <unistd.h>

#include "log/event_log.h"
#include "process/process_control.h"
#include "text/tool_strings.h"

namespace velmora::tool {

CLocalRunTime::ProcessLister CLocalRunTime::DefaultLister() {
    return [] { return ListProcesses(); };
}

CLocalRunTime::CLocalRunTime(std::filesystem::path toolFolder, ProcessLister listProcesses)
    : m_toolFolder(std::move(toolFolder)), m_listProcesses(std::move(listProcesses)) {}

pid_t CLocalRunTime::RestartProgram(const std::function<void()>& saveProject) {
    LogEvent(kEventInfo, kRunTimeProgramName);
    KillProcessByName(kRunTimeProgramName, m_listProcesses(), ::getuid(), SystemProcessSignals());
    saveProject();
    LogEventId(kEventInfo, kStrRunTimeStopped);
    const pid_t pid = LaunchProgram(Program());
    LogEventId(kEventInfo, kStrRunTimeRunning);
    return pid;
}

}  // namespace velmora::tool

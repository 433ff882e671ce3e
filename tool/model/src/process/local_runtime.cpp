#include "process/local_runtime.h"

#include <unistd.h>

#include <chrono>
#include <thread>

#include "log/event_log.h"
#include "process/process_control.h"
#include "text/tool_strings.h"

namespace velmora::tool {

CLocalRunTime::ProcessLister CLocalRunTime::DefaultLister() {
    return [] { return ListProcesses(); };
}

CLocalRunTime::CLocalRunTime(std::filesystem::path toolFolder, ProcessLister listProcesses)
    : m_toolFolder(std::move(toolFolder)), m_listProcesses(std::move(listProcesses)) {}

pid_t CLocalRunTime::Restart(const std::function<void()>& saveProject) {
    using namespace std::chrono_literals;
    LogEvent(kEventInfo, kRunTimeProgramName);
    KillProcessByName(kRunTimeProgramName, m_listProcesses(), ::getuid(), SystemProcessSignals());
    for (int save = 0; save < 2; ++save) {
        saveProject();
        std::this_thread::sleep_for(10ms);
    }
    LogEventId(kEventInfo, kStrRunTimeStopped);
    const pid_t pid = LaunchProgram(Program());
    LogEventId(kEventInfo, kStrRunTimeRunning);
    return pid;
}

}  // namespace velmora::tool

#pragma once
// The runtime program on this PC, restarted when local monitoring starts.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <functional>
#include <vector>

#include "document/doc_services.h"
#include "process/process_table.h"

namespace velmora::tool {

inline constexpr const char* kRunTimeProgramName = "VelmoraRunTime";
// How long a runtime may take to stop (history and databases closing) before
// it is killed.
inline constexpr std::chrono::milliseconds kRunTimeStopGrace{60000};

class CLocalRunTime : public ILocalRunTime {
public:
    using ProcessLister = std::function<std::vector<ProcessEntry>()>;

    // The runtime program lies in the tool's folder; the running processes
    // are those the lister gives (the system's, unless a test narrows them).
    explicit CLocalRunTime(std::filesystem::path toolFolder, ProcessLister listProcesses = DefaultLister(),
                           std::chrono::milliseconds stopGrace = kRunTimeStopGrace);

    // Logs the program name, ends this user's runtime that runs the tool
    // folder's program and holds the instance lock of this profile (no
    // other), waiting `stopGrace` for its clean stop before it is killed (then
    // logged), lets the document save the project
    // (`saveProject`), then starts the runtime from the tool's folder without
    // arguments (it takes the project from the recent-file list); each step is
    // logged, and so is another runtime still holding the single-instance
    // lock. Returns the new runtime's process id, or -1 when the folder holds
    // no runtime program.
    pid_t RestartProgram(const std::function<void()>& saveProject);
    void Restart(const std::function<void()>& saveProject) override { RestartProgram(saveProject); }

    std::filesystem::path Program() const { return m_toolFolder / kRunTimeProgramName; }

private:
    static ProcessLister DefaultLister();
    void EndOwnRunTime();

    std::filesystem::path m_toolFolder;
    ProcessLister m_listProcesses;
    std::chrono::milliseconds m_stopGrace;
};

}  // namespace velmora::tool

// Monitoring a runtime: the channels' flags, the local runtime's restart and
// its stop command.
#include <chrono>
#include <thread>

#include "common/web_port.h"
#include "document/doc.h"

namespace velmora::tool {
namespace {

// Starts and stops the monitoring of a runtime. StartMonitor starts the drivers under the model
// lock and raises the flag last; StopMonitor lowers the flag first, waits, and only then stops the
// drivers. In local mode, starting also restarts the runtime on this PC and stopping sends it the
// stop command.
constexpr auto kMonitorDrain = std::chrono::milliseconds(500);
constexpr auto kBetweenSaves = std::chrono::milliseconds(10);
constexpr int kSavesBeforeStart = 2;
constexpr const char* kLoopback = "127.0.0.1";

}  // namespace

void CDoc::StartMonitor() {
    if (m_localMode) RestartLocalRunTime();
    {
        auto lock = LockModel();
        for (CDriverNode* driver : m_model.Drivers()) driver->StartMonitoring();
    }
    m_monitoring = true;
    Update(kHintMonitoringChanged);
}

void CDoc::StopMonitor() {
    m_monitoring = false;
    // Slept without the lock, which the monitor thread needs to finish a lookup in progress.
    std::this_thread::sleep_for(kMonitorDrain);
    {
        auto lock = LockModel();
        for (CDriverNode* driver : m_model.Drivers()) driver->StopMonitoring();
    }
    if (m_localMode) SendStopCommand();
    Update(kHintMonitoringChanged);
}

void CDoc::RestartLocalRunTime() {
    if (!m_services.localRunTime) return;
    m_services.localRunTime->Restart([this] {
        for (int i = 0; i < kSavesBeforeStart; ++i) {
            SetModified(true);
            // Goes through DoSave, which also writes the recent-file entry the runtime reads.
            DoFileSave();
            SetModified(false);
            std::this_thread::sleep_for(kBetweenSaves);
        }
    });
}

bool CDoc::SendStopCommand() {
    if (!m_services.stopCommand) return false;
    const int whichPort = m_model.Servers.WhichPort;
    // Local mode replaces both the host and the rule that turns the port choice into a number.
    if (m_localMode) return m_services.stopCommand->SendStopCommand(kLoopback, LocalRunTimeWebPort(whichPort));
    return m_services.stopCommand->SendStopCommand(m_model.Settings.GatewayIP, WebPortOfChoice(whichPort));
}

}  // namespace velmora::tool

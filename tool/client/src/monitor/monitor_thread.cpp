/*
 * Runs the monitoring loop on its own thread, checking the stop signal between steps so that no
 * further step begins once it is raised.
 */
#include "monitor/monitor_thread.h"

#include <algorithm>

namespace velmora::client {
namespace {

constexpr std::chrono::milliseconds kIdleStep{100};

}  // namespace

bool CMonitorThread::Start() {
    if (m_thread.joinable()) return false;
    // Must come before the thread starts: a signal still raised by an earlier Stop would end Run
    // at once.
    m_stop.Clear();
    m_thread = std::thread([this] { Run(); });
    return true;
}

void CMonitorThread::Stop() {
    m_stop.Raise();
    if (m_thread.joinable()) m_thread.join();
}

void CMonitorThread::Run() {
    while (!m_stop.Raised()) {
        if (!m_source.IsMonitoring()) {
            WaitFor(-1, 0, m_stop, kIdleStep);
            continue;
        }
        ReadTagValues(m_source, m_source.ShownTagNames(), m_stop);
        if (m_stop.Raised()) break;
        const std::vector<std::string> statusAndVariables = m_source.StatusAndVariableNames();
        // The whole list goes out as one batch, and the lower bound keeps the step from being 0.
        ReadTagValues(m_source, statusAndVariables, m_stop, std::max<std::size_t>(1, statusAndVariables.size()));
        if (m_stop.Raised()) break;
        m_frames.Poll(m_source, m_stop);
    }
}

}  // namespace velmora::client

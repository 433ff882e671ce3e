#include "monitor/monitor_session.h"

#include "document/doc.h"

namespace velmora::tool {

CMonitorSession::CMonitorSession(CDoc& doc, const CTagView* view) : m_doc(doc), m_source(doc, view) {
    m_queue.Start();
}

CMonitorSession::~CMonitorSession() {
    if (m_doc.IsMonitoring()) StopMonitor();
    m_thread.Stop();
    m_queue.Stop();
}

void CMonitorSession::StartMonitor() {
    if (m_doc.IsMonitoring()) return;
    m_thread.Stop();
    m_doc.StartMonitor();
    m_thread.ResetFrameIds();
    m_thread.Start();
}

void CMonitorSession::StopMonitor() {
    // The thread first: a value read after the tags were reset would show again.
    m_thread.Stop();
    if (m_doc.IsMonitoring()) m_doc.StopMonitor();
}

void CMonitorSession::PostWriteValue(const std::string& itemName, const std::string& valueText) {
    m_queue.PostWriteValue(itemName, valueText);
}

}  // namespace velmora::tool

#pragma once
// Monitoring a runtime from the tool: Start Monitor (with the local runtime's
// restart through the document) starts the monitor thread, Stop Monitor ends
// a call in progress at once, joins the thread and then resets the tags; the
// task queue carries the value writes, the newest first.
#include <optional>
#include <string>

#include "monitor/doc_monitor_source.h"
#include "monitor/monitor_polls.h"
#include "monitor/monitor_thread.h"
#include "monitor/task_queue.h"

namespace velmora::tool {

class CMonitorSession {
public:
    // Starts the task queue's worker.
    CMonitorSession(CDoc& doc, const CTagView* view);
    // Stops monitoring when it runs, then the queue.
    ~CMonitorSession();
    CMonitorSession(const CMonitorSession&) = delete;
    CMonitorSession& operator=(const CMonitorSession&) = delete;

    CDocMonitorSource& Source() { return m_source; }

    void StartMonitor();
    void StopMonitor();
    void PostWriteValue(const std::string& itemName, const std::string& valueText);

private:
    CDoc& m_doc;
    CDocMonitorSource m_source;
    client::CSourceValueWriter m_writer{m_source};
    client::CTaskQueue m_queue{m_writer};
    client::CMonitorThread m_thread{m_source};
};

}  // namespace velmora::tool

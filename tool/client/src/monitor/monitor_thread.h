#pragma once
// The monitor thread: while the document monitors, it reads the shown tags,
// then the status tags and internal variables, then fetches frames; while it
// does not, it idles in 100 ms steps. Stop ends a call in progress at once and
// joins the thread before anything it uses can go away.
#include <thread>

#include "common/wake_signal.h"
#include "monitor/monitor_polls.h"
#include "monitor/monitor_source.h"

namespace velmora::client {

class CMonitorThread {
public:
    explicit CMonitorThread(IMonitorSource& source) : m_source(source) {}
    ~CMonitorThread() { Stop(); }
    CMonitorThread(const CMonitorThread&) = delete;
    CMonitorThread& operator=(const CMonitorThread&) = delete;

    // False when it runs already.
    bool Start();
    void Stop();
    bool IsRunning() const { return m_thread.joinable(); }
    // Start Monitor: frames are fetched from id 0 again. Only while the thread is stopped.
    void ResetFrameIds() { m_frames.Reset(); }

private:
    void Run();

    IMonitorSource& m_source;
    CWakeSignal m_stop;
    CFramePoller m_frames;
    std::thread m_thread;
};

}  // namespace velmora::client

#pragma once
// The monitor's steps: tag values read in batches, frames fetched from the
// id after the last one received, value writes logged by what the reply says.
// Every call and pause ends at once when the stop signal is raised.
#include <chrono>
#include <string>
#include <vector>

#include "calls/soap_calls.h"
#include "common/wake_signal.h"
#include "monitor/monitor_source.h"
#include "monitor/queued_task.h"

namespace velmora::client {

inline constexpr std::size_t kMaxReadBatch = 51;
inline constexpr std::chrono::milliseconds kAnsweredPause{200};
inline constexpr std::chrono::milliseconds kUnansweredPause{100};

// Reads the tags in batches of at most `batch` and stores what comes back.
void ReadTagValues(IMonitorSource& source, const std::vector<std::string>& names, const CWakeSignal& stop,
                   std::size_t batch = kMaxReadBatch);

// Fetches driver or server frames and logs one line per record.
class CFramePoller {
public:
    // Start Monitor begins both lists from 0.
    void Reset();
    void Poll(IMonitorSource& source, const CWakeSignal& stop);
    int NextId(bool serverFrames) const { return serverFrames ? m_nextServerId : m_nextDriverId; }

private:
    int m_nextDriverId = 0;
    int m_nextServerId = 0;
};

// Writes one value; logs which items the reply names as written and which
// not. False when no reply came (the failure is logged too).
bool WriteTagValue(IMonitorSource& source, const std::string& itemName, const std::string& valueText,
                   const CWakeSignal& cancel);

// The task queue's writer for a monitored project.
class CSourceValueWriter final : public IValueWriter {
public:
    explicit CSourceValueWriter(IMonitorSource& source) : m_source(source) {}
    bool WriteValue(const std::string& itemName, const std::string& valueText, const CWakeSignal& cancel) override {
        return WriteTagValue(m_source, itemName, valueText, cancel);
    }

private:
    IMonitorSource& m_source;
};

}  // namespace velmora::client
